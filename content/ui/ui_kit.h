#pragma once
// The look of the game's screens in one place: colours, type sizes, and builders for the pieces
// every screen uses (labels, buttons, panels, dimmed backdrops, balance badges).
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace content::ui {

namespace palette {
inline constexpr engine::Color kOrange{1.0f, 0.6f, 0.12f};
inline constexpr engine::Color kBlue{0.2f, 0.52f, 0.95f};
inline constexpr engine::Color kGreen{0.24f, 0.74f, 0.36f};
inline constexpr engine::Color kRed{0.9f, 0.28f, 0.28f};
inline constexpr engine::Color kPurple{0.55f, 0.35f, 0.9f};
inline constexpr engine::Color kGrey{0.42f, 0.45f, 0.52f};
inline constexpr engine::Color kPanel{0.09f, 0.11f, 0.2f, 0.94f};
inline constexpr engine::Color kPanelLight{0.17f, 0.2f, 0.32f, 1.0f};
inline constexpr engine::Color kDim{0.0f, 0.0f, 0.05f, 0.6f};
inline constexpr engine::Color kGold{1.0f, 0.82f, 0.2f};
inline constexpr engine::Color kCard{0.95f, 0.95f, 0.98f};
inline constexpr engine::Color kInk{0.12f, 0.13f, 0.2f};
} // namespace palette

// Corner radius of buttons and panels, reference units.
inline constexpr float kRadius = 26;
// The least touch area of a control, reference units: 44 CSS px on the narrowest phone in
// landscape (780×360 CSS px), whose 360 px of height are the canvas's 1080 units.
inline constexpr float kMinTouch = 132;
// The least line height of text a player must read, reference units: 12 CSS px type (DejaVu's
// line is 1.164 of its size) on that phone.
inline constexpr float kMinReadable = 42;

template <class W>
W* Add(engine::Scene& scene, engine::Transform& parent, const std::string& name) {
    return scene.CreateGameObject(name, &parent)->AddComponent<W>();
}
// A plain widget (a group) filling its parent.
engine::Widget* Group(engine::Scene& scene, engine::Transform& parent, const std::string& name);
// A label filling its parent, with a soft shadow.
engine::Text* Label(engine::Scene& scene, engine::Transform& parent, const std::string& text, float size,
                    const engine::Color& color = engine::Color::White());
// A rounded button with a centred label, taking fingers over at least kMinTouch square.
engine::Button* MakeButton(engine::Scene& scene, engine::Transform& parent, const std::string& name,
                           const std::string& label, const engine::Color& color, float fontSize = 48);
// A rounded panel.
engine::Image* Panel(engine::Scene& scene, engine::Transform& parent, const std::string& name,
                     const engine::Color& color = palette::kPanel, float radius = 36);
// A full-screen dimmer that takes every tap and keeps the focus keys inside what follows it.
engine::Image* Backdrop(engine::Scene& scene, engine::Transform& parent);
// The text label of a button built by MakeButton.
engine::Text* LabelOf(engine::Button& button);
// A picture filling its parent.
engine::Image* Picture(engine::Scene& scene, engine::Transform& parent, const std::string& name,
                       const engine::TexturePtr& texture);

// Pictures drawn in code, made once.
namespace icons {
const engine::TexturePtr& Coin();
const engine::TexturePtr& Gem();
const engine::TexturePtr& Lock();
const engine::TexturePtr& Pause();
const engine::TexturePtr& Check();
const engine::TexturePtr& Play();
} // namespace icons

} // namespace content::ui
