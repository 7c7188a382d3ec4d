#pragma once
// The damage event: what a weapon, projectile, explosion or flame hands to TakeDamage.
#include <cstdint>

#include "engine/core/object.h"

namespace engine {
class GameObject;
}

namespace game {

class IDamage {
public:
    virtual ~IDamage() = default;
    virtual bool isCriticalHit() const = 0;
    // Negative for damage.
    virtual std::int32_t magnitude() const = 0;
    // The attacking fighter's scene object (may read none).
    virtual engine::GameObject* instigator() const = 0;
    // What dealt it: the weapon, arrow, pellet or flame component (may read none).
    virtual engine::Object* source() const = 0;
};

} // namespace game
