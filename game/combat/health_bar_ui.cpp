#include "game/combat/health_bar_ui.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#if BRAWLORA_HAS_RENDER
#include "engine/render/camera.h"
#include "engine/render/text_label.h"
#endif
#include "game/combat/idamageable.h"

namespace game {

IDamageable* HealthBarUI::damageable() const { return m_Damageable.get(); }

void HealthBarUI::Awake() {
    engine::GameObject* owner = m_Owner.get();
    if (!owner) return;
    if (IDamageable* d = owner->GetComponent<IDamageable>())
        m_Damageable = engine::Handle<IDamageable>(d, dynamic_cast<engine::Object*>(d));
}

void HealthBarUI::OnEnable() {
    IDamageable* d = damageable();
    if (!d || m_SubscribedLifecycle) return;
    d->initialized.Add(this, &HealthBarUI::OnDamageableInitialized);
    d->willUninitialize.Add(this, &HealthBarUI::OnDamageableWillUninitialize);
    d->onDefeated.Add(this, &HealthBarUI::OnDamageableDefeated);
    m_SubscribedLifecycle = true;
    if (d->isInitialized()) OnDamageableInitialized();
}

void HealthBarUI::OnDisable() {
    // Withdraw everything, so a bar that is switched off or destroyed before its character is
    // never called again.
    WithdrawHealthSubscriptions();
    if (IDamageable* d = damageable(); d && m_SubscribedLifecycle) {
        d->initialized.Remove(this, &HealthBarUI::OnDamageableInitialized);
        d->willUninitialize.Remove(this, &HealthBarUI::OnDamageableWillUninitialize);
        d->onDefeated.Remove(this, &HealthBarUI::OnDamageableDefeated);
    }
    m_SubscribedLifecycle = false;
}

void HealthBarUI::Start() { Show(); }

void HealthBarUI::LateUpdate() {
    engine::GameObject* target = followTarget.get();
    if (!target) return;
    transform().SetPosition(target->transform().position() + offset);
    // Face the camera: turned like it, the bar and its text are read from the front whatever the
    // head does. Without a camera the fight is watched along +z.
    engine::Quat facing = engine::Identity();
#if BRAWLORA_HAS_RENDER
    if (engine::Camera* camera = engine::Camera::Active(scene())) facing = camera->transform().rotation();
#endif
    transform().SetRotation(facing);
}

void HealthBarUI::Show() {
    if (engine::GameObject* c = content.get()) c->SetActive(true);
}

void HealthBarUI::Hide() {
    if (engine::GameObject* c = content.get()) c->SetActive(false);
}

void HealthBarUI::UpdateUI(std::int32_t current, std::int32_t max) {
    // A bar without a maximum is empty (current / 0 is not a fraction of anything).
    const float fraction = max == 0 ? 0.0f : static_cast<float>(current) / static_cast<float>(max);
    m_FillAmount = fraction < 0 ? 0.0f : (fraction > 1 ? 1.0f : fraction);
    m_HealthText = std::to_string(current) + "/" + std::to_string(max);
    if (engine::GameObject* fill = bar.get()) {
        engine::Vec3 scale = fill->transform().localScale();
        scale.x = m_FillAmount;
        fill->transform().SetLocalScale(scale);
    }
#if BRAWLORA_HAS_RENDER
    if (engine::TextLabel* label = healthTextLabel.get()) label->text = m_HealthText;
#endif
}

void HealthBarUI::Refresh() {
    if (IDamageable* d = damageable()) UpdateUI(d->health(), d->maxHealth());
}

void HealthBarUI::OnDamageableInitialized() {
    Refresh();
    IDamageable* d = damageable();
    if (!d || m_SubscribedHealth) return;
    d->maxHealthChanged.Add(this, &HealthBarUI::Refresh);
    d->healthChanged.Add(this, &HealthBarUI::Refresh);
    m_SubscribedHealth = true;
}

void HealthBarUI::OnDamageableWillUninitialize() { WithdrawHealthSubscriptions(); }

void HealthBarUI::WithdrawHealthSubscriptions() {
    if (IDamageable* d = damageable(); d && m_SubscribedHealth) {
        d->maxHealthChanged.Remove(this, &HealthBarUI::Refresh);
        d->healthChanged.Remove(this, &HealthBarUI::Refresh);
    }
    m_SubscribedHealth = false;
}

void HealthBarUI::OnDamageableDefeated(IDamageable&) { Hide(); }

} // namespace game
