#pragma once
// Anything that can be damaged: its health, the notifications around it, and the single entry of
// damage. Every hit reaches it as an IDamage (a HealthModifier whose magnitude is minus the damage).
#include <cstdint>

#include "engine/core/event.h"
#include "game/combat/idamage.h"

namespace game {

class IDamageable {
public:
    virtual ~IDamageable() = default;

    // Current and maximum health (0 while health is not available).
    virtual std::int32_t health() const = 0;
    virtual std::int32_t maxHealth() const = 0;
    // Health is available (wired to its stat).
    virtual bool isInitialized() const = 0;
    // Applies damage.
    virtual void TakeDamage(const IDamage& rawDamage) = 0;

    engine::Event<> healthChanged;     // current health changed
    engine::Event<> maxHealthChanged;  // maximum health changed
    engine::Event<> initialized;       // health became available
    engine::Event<> willUninitialize;  // health is about to become unavailable
    // The character was defeated; the argument is the defeated one.
    engine::Event<IDamageable&> onDefeated;
    // Damage notification (amount, critical hit) for subscribers; nothing raises it yet.
    engine::Event<std::int32_t, bool> onDamaged;
};

} // namespace game
