#pragma once
// Components that sit on map templates: Map on the root of every map, Tree on decoration.
#include <optional>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/material.h"

namespace engine {
class GameObject;
}

namespace game {

class Map : public engine::Component {
public:
    // The sky applied when the map is built; none keeps the current sky.
    std::optional<engine::SkyMaterial> skyboxMaterial;
    // Authored; nothing reads them (fighters and zombies start at fixed coordinates).
    engine::Handle<engine::GameObject> spawnPointLeft, spawnPointRight, spawnPointCenter;
};

// Gives each tree its own look at start: a random turn about the vertical axis (whole degrees,
// 0 to 179) and a uniform scale drawn from [x, x + deltaScale], x the current local scale's x.
class Tree : public engine::Component {
public:
    float deltaScale = 0.5f;

protected:
    void Start() override;
};

} // namespace game
