#pragma once
// Fire on a fighter: attached to the burning fighter's chest, it deals `damagePerSecond` at
// ignition and every second after, and removes itself once `duration` has passed (the end comes
// before a tick due in the same frame, so 5 s at 5 per tick is 5 ticks, 25 in all).
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class Player;

class Flame : public engine::Component {
public:
    enum class FlameSize : std::int32_t { SMALL = 0, MEDIUM = 1, BIG = 2 };

    FlameSize flameSize = FlameSize::SMALL;  // recorded; nothing depends on it
    std::int32_t damagePerSecond = 5;        // damage of one tick
    bool isActived() const { return _IsActived; }
    float duration = 5;                      // seconds of burning
    engine::Handle<Player> burningPlayer;
    engine::Handle<Player> owner;
    engine::Handle<engine::ParticleSystem> particle;
    float lifeTimer = 0;

    // Without a target the flame stays inert.
    void SetUp(Player* targetPlayer, Player* ownerPlayer, FlameSize size, float burnSeconds);
    void Deactivate();

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Routine DamageCorountine();

    bool _IsActived = false;
};

} // namespace game
