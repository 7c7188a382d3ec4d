#pragma once
// The bar and text that follow a character's health, floating above its head and facing the
// camera. The fill is current / max clamped to 0..1 (an empty bar for a maximum of 0); the text
// reads "75/100". Hidden at defeat. Every subscription it makes is withdrawn when it is disabled
// or destroyed.
#include <cstdint>
#include <string>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
class MeshRenderer;
class TextLabel;
class Transform;
}

namespace game {

class IDamageable;

class HealthBarUI : public engine::Component {
public:
    // The visible part of the bar, shown and hidden as a whole (may be none).
    engine::Handle<engine::GameObject> content;
    // The character whose health is shown; set before the bar is created (authored).
    engine::Handle<engine::GameObject> m_Owner;
    // Where the bar floats: this transform's position plus `offset` (none: the bar stays put).
    engine::Handle<engine::GameObject> followTarget;
    engine::Vec3 offset{0, 0.6f, 0};
    // What the bar covers (width, height in world units, text included), so that bars of
    // characters close together are stacked instead of overlapping: a bar moves up above every
    // bar placed before it this frame that it would cover. Both grow with the bar's screen scale.
    engine::Vec2 footprint{0.9f, 0.45f};
    // The visual: the filled part of the bar, scaled along x by the fill (its pivot at the bar's
    // left end), and the text label (either may be none).
    engine::Handle<engine::GameObject> bar;
    engine::Handle<engine::TextLabel> healthTextLabel;
    // The text's least line height as a share of the screen's height, whatever the zoom: 12 CSS
    // px type on a phone held in landscape (360 CSS px tall).
    float minScreenShare = 42.0f / 1080.0f;
    // The fill runs from `lowColor` (empty) through `halfColor` to `fullColor`; the frame around
    // it is the team's colour, so each player finds their own bar.
    engine::Color fullColor{0.3f, 0.85f, 0.3f}, halfColor{0.98f, 0.8f, 0.2f}, lowColor{0.92f, 0.2f, 0.15f};
    engine::Color teamColors[2] = {{0.25f, 0.55f, 1.0f}, {1.0f, 0.5f, 0.12f}};

    // The bar's fill amount, 0..1, and the text label's content.
    float fillAmount() const { return fillAmount_; }
    const std::string& healthText() const { return healthText_; }

    void Show();
    void Hide();
    void UpdateUI(std::int32_t current, std::int32_t max);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

    // The bar's scale this frame: above 1 when the text label would otherwise be drawn below its
    // readable pixel height (a far camera or a small screen).
    float screenScale() const { return screenScale_; }

private:
    IDamageable* damageable() const;
    void OnDamageableInitialized();
    void OnDamageableWillUninitialize();
    void OnDamageableDefeated(IDamageable& defeated);
    void Refresh();
    void WithdrawHealthSubscriptions();
    float ReadableScale(const engine::Vec3& position) const;
    void Colour();
    engine::Vec3 Stacked(engine::Vec3 position, const engine::Quat& facing);

    engine::Handle<IDamageable> m_Damageable;
    engine::Handle<engine::MeshRenderer> fill_, frame_;
    bool subscribedLifecycle_ = false;
    bool subscribedHealth_ = false;
    float fillAmount_ = 0;
    std::string healthText_;
    float screenScale_ = 1;
};

} // namespace game
