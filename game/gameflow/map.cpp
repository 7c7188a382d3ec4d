/*
 * Randomises a tree's turn and size once, at start; the x scale drawn replaces y and z as well.
 */
#include "game/gameflow/map.h"

#include "engine/core/random.h"
#include "engine/core/transform.h"

namespace game {

void Tree::Start() {
    transform().SetRotation(engine::Euler(0, static_cast<float>(engine::Random::Range(0, 180)), 0));
    const float x = transform().localScale().x;
    const float s = engine::Random::Range(x, x + deltaScale);
    transform().SetLocalScale(engine::Vec3(s));
}

} // namespace game
