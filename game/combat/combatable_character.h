#pragma once
// The damageable side of a fighter: it belongs to a team, turns incoming damage into a modifier
// on its "Health" stat, republishes health changes, and is defeated when health reaches 0 or when
// it falls into the abyss below the map. Defeat is final.
//
// Needs a StatController on the same scene object whose database defines "Health". Without one
// (or without that stat) the character logs an error with its name and never becomes initialised;
// damage is then refused with an error instead of crashing.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/combat/idamageable.h"

namespace game {

class Health;
class StatController;
class StatModifier;

// Who a fighter is: the two human seats, two spare seats and OTHER for every zombie.
enum class PlayerId : std::int32_t { PLAYER_1 = 0, PLAYER_2 = 1, PLAYER_3 = 2, PLAYER_4 = 3, OTHER = 4 };
// TEAM_1 is player 1; TEAM_2 is player 2, the computer opponent and every zombie.
enum class TeamId : std::int32_t { TEAM_1 = 0, TEAM_2 = 1 };

// The enumerator name, e.g. "PLAYER_2".
const char* ToString(PlayerId id);
const char* ToString(TeamId id);

class CombatableCharacter : public engine::Component, public IDamageable {
public:
    enum class State : std::int32_t { PREPARE = 0, PLAYING = 1, DEAD = 2 };

    // Key of the health stat.
    static constexpr const char* k_Health = "Health";

    TeamId team() const { return _Team; }
    State state() const { return _State; }
    // The "Health" stat's current value and value, looked up on every read (0 without the stat).
    std::int32_t health() const override;
    std::int32_t maxHealth() const override;
    bool isInitialized() const override { return m_IsInitialized; }
    bool isDefeated() const { return isDefeated_; }

    // A positive modifier of this magnitude was applied.
    engine::Event<std::int32_t> healed;

    // Applies the damage as an additive health modifier. No state check: a defeated character
    // still takes modifiers (its health stays at 0 and it is not defeated twice).
    void TakeDamage(const IDamage& rawDamage) override;
    // Called by the fall volume under the map: defeats the character with its health unchanged.
    virtual void FallIntoTheAbyss();
    // Hook for switching a defeated character off; does nothing here (the fighter overrides it).
    virtual void Deactive();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    TeamId _Team = TeamId::TEAM_1;

private:
    Health* FindHealth() const;
    void OnStatControllerInitialized();
    void OnStatControllerWillUninitialize();
    void OnAppliedModifier(const StatModifier& modifier);
    void OnHealthCurrentValueChanged();
    void OnHealthValueChanged();
    void Defeat(const char* cause);

    State _State = State::PREPARE;
    bool m_IsInitialized = false;
    bool isDefeated_ = false;
    engine::Handle<StatController> m_StatController;
    // The stat we subscribed to (owned by the stat controller; valid while it lives).
    Health* subscribedHealth_ = nullptr;
    bool subscribedToController_ = false;
};

} // namespace game
