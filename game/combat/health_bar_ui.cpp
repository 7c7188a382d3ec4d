#include "game/combat/health_bar_ui.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#if BRAWLORA_HAS_RENDER
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/screen.h"
#include "engine/render/text_label.h"
#endif
#include "game/combat/combatable_character.h"
#include "game/combat/idamageable.h"

namespace game {

IDamageable* HealthBarUI::damageable() const { return m_Damageable.get(); }

void HealthBarUI::Awake() {
    engine::GameObject* owner = m_Owner.get();
    if (!owner) return;
    if (IDamageable* d = owner->GetComponent<IDamageable>())
        m_Damageable = engine::Handle<IDamageable>(d, dynamic_cast<engine::Object*>(d));
#if BRAWLORA_HAS_RENDER
    // The fill's mesh is under `bar`; the frame is the other mesh of the content.
    if (engine::GameObject* fill = bar.get()) fill_ = fill->GetComponentInChildren<engine::MeshRenderer>();
    if (engine::GameObject* c = content.get())
        for (engine::Transform* child : c->transform().children())
            if (auto* r = child->gameObject().GetComponent<engine::MeshRenderer>(); r && r != fill_.get()) frame_ = r;
#endif
}

void HealthBarUI::OnEnable() {
    scene().Registered<HealthBarUI>().push_back(this);
    IDamageable* d = damageable();
    if (!d || subscribedLifecycle_) return;
    d->initialized.Add(this, &HealthBarUI::OnDamageableInitialized);
    d->willUninitialize.Add(this, &HealthBarUI::OnDamageableWillUninitialize);
    d->onDefeated.Add(this, &HealthBarUI::OnDamageableDefeated);
    subscribedLifecycle_ = true;
    if (d->isInitialized()) OnDamageableInitialized();
}

void HealthBarUI::OnDisable() {
    auto& bars = scene().Registered<HealthBarUI>();
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
    // Withdraw everything, so a bar that is switched off or destroyed before its character is
    // never called again.
    WithdrawHealthSubscriptions();
    if (IDamageable* d = damageable(); d && subscribedLifecycle_) {
        d->initialized.Remove(this, &HealthBarUI::OnDamageableInitialized);
        d->willUninitialize.Remove(this, &HealthBarUI::OnDamageableWillUninitialize);
        d->onDefeated.Remove(this, &HealthBarUI::OnDamageableDefeated);
    }
    subscribedLifecycle_ = false;
}

void HealthBarUI::Start() { Show(); }

void HealthBarUI::LateUpdate() {
    engine::GameObject* target = followTarget.get();
    if (!target) return;
    // Face the camera: turned like it, the bar and its text are read from the front whatever the
    // head does. Without a camera the fight is watched along +z.
    engine::Quat facing = engine::Identity();
#if BRAWLORA_HAS_RENDER
    if (engine::Camera* camera = engine::Camera::Active(scene())) facing = camera->transform().rotation();
#endif
    const engine::Vec3 position = target->transform().position() + offset;
    screenScale_ = ReadableScale(position);
    Colour();
    if (engine::GameObject* c = content.get()) c->transform().SetLocalScale(engine::Vec3(screenScale_));
    transform().SetPositionAndRotation(Stacked(position, facing), facing);
}

float HealthBarUI::ReadableScale(const engine::Vec3& position) const {
#if BRAWLORA_HAS_RENDER
    const engine::TextLabel* label = healthTextLabel.get();
    const engine::Camera* camera = engine::Camera::Active(const_cast<engine::Scene&>(scene()));
    if (!label || !camera) return 1;
    const float pixels = label->characterSize * camera->PixelsPerUnitAt(position, engine::Screen::height());
    const float least = std::max(label->minPixelHeight, minScreenShare * static_cast<float>(engine::Screen::height()));
    if (pixels > 0 && pixels < least) return least / pixels;
#else
    (void)position;
#endif
    return 1;
}

void HealthBarUI::Colour() {
#if BRAWLORA_HAS_RENDER
    const float f = fillAmount_;
    if (engine::MeshRenderer* fill = fill_.get())
        fill->SetColor(f >= 0.5f ? engine::Color::Lerp(halfColor, fullColor, (f - 0.5f) * 2)
                                 : engine::Color::Lerp(lowColor, halfColor, f * 2));
    // The team is known once the character is set up, after the bar was created.
    const auto* character = dynamic_cast<const CombatableCharacter*>(damageable());
    if (engine::MeshRenderer* frame = frame_.get(); frame && character)
        frame->SetColor(teamColors[character->team() == TeamId::TEAM_1 ? 0 : 1]);
#endif
}

namespace {

// The bars placed so far this frame, as they are seen: centre along the camera's right and up,
// half width and half height; kept sorted by the first, so that a bar only looks at the bars
// beside it instead of at every bar in the scene.
struct PlacedBars {
    struct Placed {
        float x, y, halfWidth, halfHeight;
    };
    unsigned long long frame = ~0ull;
    std::vector<Placed> byX;
    float widest = 0;   // the largest half width among them
};

} // namespace

engine::Vec3 HealthBarUI::Stacked(engine::Vec3 position, const engine::Quat& facing) {
    PlacedBars& placed = scene().Shared<PlacedBars>();
    if (placed.frame != scene().time().frameCount) {
        placed.frame = scene().time().frameCount;
        placed.byX.clear();
        placed.widest = 0;
    }
    // In the plane the camera sees: right and up of the facing.
    const engine::Vec3 right = facing * engine::Vec3(1, 0, 0), up = facing * engine::Vec3(0, 1, 0);
    const PlacedBars::Placed self{glm::dot(position, right), glm::dot(position, up), 0.5f * footprint.x * screenScale_,
                                  0.5f * footprint.y * screenScale_};
    float y = self.y;
    const auto before = [](const PlacedBars::Placed& p, float x) { return p.x < x; };
    const auto from =
        std::lower_bound(placed.byX.begin(), placed.byX.end(), self.x - self.halfWidth - placed.widest, before);
    const auto to = std::lower_bound(from, placed.byX.end(), self.x + self.halfWidth + placed.widest, before);
    // Each pass moves the bar above one bar it covers, until it covers none.
    for (std::size_t pass = 0, passes = static_cast<std::size_t>(to - from); pass < passes; ++pass) {
        bool moved = false;
        for (auto it = from; it != to; ++it) {
            const float width = self.halfWidth + it->halfWidth, height = self.halfHeight + it->halfHeight;
            const float dy = y - it->y;
            if (std::abs(self.x - it->x) >= width || std::abs(dy) >= height) continue;
            y += height - dy;
            moved = true;
        }
        if (!moved) break;
    }
    if (content && content->activeInHierarchy()) {
        const auto at =
            std::upper_bound(from, to, self.x, [](float x, const PlacedBars::Placed& p) { return x < p.x; });
        placed.byX.insert(at, PlacedBars::Placed{self.x, y, self.halfWidth, self.halfHeight});
        placed.widest = std::max(placed.widest, self.halfWidth);
    }
    return position + up * (y - self.y);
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
    fillAmount_ = fraction < 0 ? 0.0f : (fraction > 1 ? 1.0f : fraction);
    healthText_ = std::to_string(current) + "/" + std::to_string(max);
    if (engine::GameObject* fill = bar.get()) {
        engine::Vec3 scale = fill->transform().localScale();
        scale.x = fillAmount_;
        fill->transform().SetLocalScale(scale);
    }
#if BRAWLORA_HAS_RENDER
    if (engine::TextLabel* label = healthTextLabel.get()) label->text = healthText_;
#endif
    Colour();
}

void HealthBarUI::Refresh() {
    if (IDamageable* d = damageable()) UpdateUI(d->health(), d->maxHealth());
}

void HealthBarUI::OnDamageableInitialized() {
    Refresh();
    IDamageable* d = damageable();
    if (!d || subscribedHealth_) return;
    d->maxHealthChanged.Add(this, &HealthBarUI::Refresh);
    d->healthChanged.Add(this, &HealthBarUI::Refresh);
    subscribedHealth_ = true;
}

void HealthBarUI::OnDamageableWillUninitialize() { WithdrawHealthSubscriptions(); }

void HealthBarUI::WithdrawHealthSubscriptions() {
    if (IDamageable* d = damageable(); d && subscribedHealth_) {
        d->maxHealthChanged.Remove(this, &HealthBarUI::Refresh);
        d->healthChanged.Remove(this, &HealthBarUI::Refresh);
    }
    subscribedHealth_ = false;
}

void HealthBarUI::OnDamageableDefeated(IDamageable&) { Hide(); }

} // namespace game
