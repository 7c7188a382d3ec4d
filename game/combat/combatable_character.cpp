/*
 * Connects a fighter to the health stat of its StatController and turns changes of that stat into
 * events for listeners. Enabling it follows the controller's lifecycle; once the controller is
 * initialised, the health stat is found and subscribed to. Damage goes out as a modifier on the
 * stat and comes back through the stat's applied-modifier event, where healing and defeat are told
 * apart. A fall skips the stat and goes straight to the shared defeat step, which is guarded by
 * one flag.
 */
#include "game/combat/combatable_character.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/base/utils.h"
#include "game/combat/stats.h"
#if BRAWLORA_HAS_AUDIO_MANAGER
#include "game/presentation/audio_manager.h"
#endif

namespace game {

const char* ToString(PlayerId id) {
    switch (id) {
    case PlayerId::PLAYER_1: return "PLAYER_1";
    case PlayerId::PLAYER_2: return "PLAYER_2";
    case PlayerId::PLAYER_3: return "PLAYER_3";
    case PlayerId::PLAYER_4: return "PLAYER_4";
    case PlayerId::OTHER: return "OTHER";
    }
    // Reached only by a value outside the enumerators, such as 7 cast to PlayerId.
    return "UNKNOWN";
}

const char* ToString(TeamId id) {
    switch (id) {
    case TeamId::TEAM_1: return "TEAM_1";
    case TeamId::TEAM_2: return "TEAM_2";
    }
    return "UNKNOWN";
}

namespace {
// Defeat sounds; skipped without an audio manager. The pitch is drawn either way, so the random
// sequence of a seeded match does not depend on whether sound is present.
void PlaySound(const char* soundName, float pitch) {
#if BRAWLORA_HAS_AUDIO_MANAGER
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(soundName, pitch);
#else
    (void)soundName;
    (void)pitch;
#endif
}
} // namespace

void CombatableCharacter::Awake() { m_StatController = GetComponent<StatController>(); }

void CombatableCharacter::OnEnable() {
    StatController* controller = m_StatController.get();
    if (!controller) {
        engine::Log::Error(name() + " has no StatController: it cannot take damage");
        return;
    }
    if (!subscribedToController_) {
        controller->initialized.Add(this, &CombatableCharacter::OnStatControllerInitialized);
        controller->willUninitialize.Add(this, &CombatableCharacter::OnStatControllerWillUninitialize);
        subscribedToController_ = true;
    }
    // A controller that was ready before this component was enabled has already raised its event,
    // so the handler is run by hand.
    if (controller->isInitialized()) OnStatControllerInitialized();
}

void CombatableCharacter::OnDisable() {
    StatController* controller = m_StatController.get();
    if (controller && subscribedToController_) {
        controller->initialized.Remove(this, &CombatableCharacter::OnStatControllerInitialized);
        controller->willUninitialize.Remove(this, &CombatableCharacter::OnStatControllerWillUninitialize);
    }
    subscribedToController_ = false;
    // The controller's events are already dropped here, so the teardown is called directly; it
    // clears subscribedHealth_, which lets a later OnEnable subscribe afresh.
    if (controller && controller->isInitialized()) OnStatControllerWillUninitialize();
}

Health* CombatableCharacter::FindHealth() const {
    StatController* controller = m_StatController.get();
    if (!controller) return nullptr;
    // The cast also gives null when the stat under this key is not a Health, so callers treat a
    // wrong type like a missing stat.
    return dynamic_cast<Health*>(controller->GetStat(k_Health));
}

std::int32_t CombatableCharacter::health() const {
    const Health* h = FindHealth();
    return h ? h->currentValue() : 0;
}

std::int32_t CombatableCharacter::maxHealth() const {
    const Health* h = FindHealth();
    return h ? h->value() : 0;
}

void CombatableCharacter::OnStatControllerInitialized() {
    Health* h = FindHealth();
    if (!h) {
        engine::Log::Error(name() + " has no \"Health\" stat: it cannot take damage");
        return;
    }
    // Being told twice about the same stat adds no second set of handlers; a different stat first
    // releases the old one.
    if (subscribedHealth_ != h) {
        if (subscribedHealth_) OnStatControllerWillUninitialize();
        h->valueChanged.Add(this, &CombatableCharacter::OnHealthValueChanged);
        h->currentValueChanged.Add(this, &CombatableCharacter::OnHealthCurrentValueChanged);
        h->appliedModifier.Add(this, &CombatableCharacter::OnAppliedModifier);
        subscribedHealth_ = h;
    }
    m_IsInitialized = true;
    initialized.Invoke();
}

void CombatableCharacter::OnStatControllerWillUninitialize() {
    // Listeners hear this before the health handlers are removed.
    willUninitialize.Invoke();
    // The stat lives as long as its controller; without the controller there is nothing to leave.
    if (subscribedHealth_ && m_StatController) {
        subscribedHealth_->valueChanged.Remove(this, &CombatableCharacter::OnHealthValueChanged);
        subscribedHealth_->currentValueChanged.Remove(this, &CombatableCharacter::OnHealthCurrentValueChanged);
        subscribedHealth_->appliedModifier.Remove(this, &CombatableCharacter::OnAppliedModifier);
    }
    subscribedHealth_ = nullptr;
}

void CombatableCharacter::OnHealthCurrentValueChanged() { healthChanged.Invoke(); }
void CombatableCharacter::OnHealthValueChanged() { maxHealthChanged.Invoke(); }

void CombatableCharacter::TakeDamage(const IDamage& rawDamage) {
    Health* h = FindHealth();
    if (!h) {
        engine::Log::Error(name() + " has no \"Health\" stat: damage ignored");
        return;
    }
    engine::Handle<engine::Object> source;
    if (engine::Object* s = rawDamage.source()) source = engine::Handle<engine::Object>(s);
    engine::Handle<engine::GameObject> instigator;
    if (engine::GameObject* i = rawDamage.instigator()) instigator = engine::Handle<engine::GameObject>(i);
    // The magnitude is passed on with its sign: a hit of 30 arrives as -30 and is added to health.
    const HealthModifier modifier(rawDamage.magnitude(), ModifierOperationType::Additive, source,
                                  rawDamage.isCriticalHit(), instigator);
    h->ApplyModifier(modifier);
}

void CombatableCharacter::OnAppliedModifier(const StatModifier& modifier) {
    if (modifier.magnitude() > 0) {
        healed.Invoke(modifier.magnitude());
        return;
    }
    // Zero and negative magnitudes get here. Health is read again from the stat, so a hit that
    // leaves 5 ends here, while one that leaves 0 goes on to defeat, once.
    if (health() != 0 || isDefeated_) return;
    // Scheduled before Defeat runs its listeners; the pitch is drawn when the delay ends, so a
    // fighter deactivated within 0.2 seconds neither plays the sound nor uses up a random number.
    Utils::DelayedCall(this, 0.2f, [] { PlaySound("Uhaa", engine::Random::Range(0.8f, 1.2f)); });
    Defeat(" Defeated caused by Health = 0");
}

void CombatableCharacter::FallIntoTheAbyss() {
    if (isDefeated_) return;
    PlaySound("Falling", engine::Random::Range(0.8f, 1.2f));
    Defeat(" Defeated caused by FallIntoTheAbyss");
}

void CombatableCharacter::Defeat(const char* cause) {
    // State and flag are set before the event, so listeners already see DEAD, and damage or a fall
    // they cause cannot defeat the character again.
    _State = State::DEAD;
    isDefeated_ = true;
    onDefeated.Invoke(*this);
    engine::Log::Info(name() + cause);
}

void CombatableCharacter::Deactive() {}

} // namespace game
