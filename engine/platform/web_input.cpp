/*
 * Maps browser key codes to Key and turns repeated gamepad snapshots into change events. The
 * browser reports a pad's full state each time, so GamepadFeed remembers what it last sent per
 * slot and forwards only the differences to Input. Connecting comes first, since Input ignores
 * button and axis changes for an id it does not know.
 */
#include "engine/platform/web_input.h"

#include <array>
#include <utility>

namespace engine::web {
namespace {

constexpr std::size_t kButtons = static_cast<std::size_t>(GamepadButton::Count);
constexpr std::size_t kAxes = static_cast<std::size_t>(GamepadAxis::Count);

// Our button for each button index of the standard layout; Count where an axis stands instead.
constexpr std::array<GamepadButton, 17> kStandardButtons = {
    GamepadButton::A,         GamepadButton::B,           GamepadButton::X,            GamepadButton::Y,
    GamepadButton::LeftShoulder, GamepadButton::RightShoulder, GamepadButton::Count, GamepadButton::Count,
    GamepadButton::Back,      GamepadButton::Start,       GamepadButton::LeftStick,    GamepadButton::RightStick,
    GamepadButton::DpadUp,    GamepadButton::DpadDown,    GamepadButton::DpadLeft,     GamepadButton::DpadRight,
    GamepadButton::Guide};
// The triggers are buttons in the browser's layout but axes here, so Sample reads their analogue
// values from these indices.
constexpr int kLeftTriggerButton = 6, kRightTriggerButton = 7;

// Pads may report fewer buttons or axes than the standard layout; missing entries read as false or
// 0.
template <class T>
T At(const std::vector<T>& v, std::size_t i) { return i < v.size() ? v[i] : T{}; }

} // namespace

// The length is tested first, so indexing the last character stays in range. "KeyC" is 2 past 'A'
// and gives Key::A + 2, which is Key::C; "Digit7" gives Key::Num0 + 7.
Key KeyFromCode(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<Key>(static_cast<int>(Key::A) + (code[3] - 'A'));
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Num0) + (code[5] - '0'));
    static const std::pair<std::string_view, Key> named[] = {
        {"Space", Key::Space},         {"Enter", Key::Return},          {"NumpadEnter", Key::Return},
        {"Escape", Key::Escape},       {"Tab", Key::Tab},               {"Backspace", Key::Backspace},
        {"ArrowLeft", Key::Left},      {"ArrowRight", Key::Right},      {"ArrowUp", Key::Up},
        {"ArrowDown", Key::Down},      {"ShiftLeft", Key::LeftShift},   {"ShiftRight", Key::RightShift},
        {"ControlLeft", Key::LeftCtrl}, {"ControlRight", Key::RightCtrl}, {"AltLeft", Key::LeftAlt},
        {"AltRight", Key::RightAlt},   {"F11", Key::F11}};
    for (const auto& [name, key] : named)
        if (code == name) return key;
    return Key::Unknown;
}

void GamepadFeed::Sample(int slot, const GamepadSample& sample) {
    auto it = pads_.find(slot);
    // An empty slot that was never connected is simply skipped, so it is fine to sample unused
    // slots each frame.
    if (!sample.connected) {
        if (it != pads_.end()) {
            Input::GamepadDisconnected(it->second.id);
            pads_.erase(it);
        }
        return;
    }
    if (it == pads_.end()) {
        Pad pad;
        // The id comes from a counter rather than the slot: a pad unplugged from slot 0 and
        // plugged in again goes from id 0 to id 1 if no other pad connected meanwhile.
        pad.id = nextId_++;
        // The cache starts released and centred, like a new pad in Input, so a button already held
        // at connection is sent as a press right below.
        pad.held.assign(kButtons, false);
        pad.axes.assign(kAxes, 0.0f);
        Input::GamepadConnected(pad.id, sample.name.empty() ? "gamepad" : sample.name);
        it = pads_.emplace(slot, std::move(pad)).first;
    }
    Pad& pad = it->second;

    for (std::size_t i = 0; i < kStandardButtons.size(); ++i) {
        const GamepadButton button = kStandardButtons[i];
        if (button == GamepadButton::Count) continue;
        const bool down = At(sample.pressed, i);
        const std::size_t b = static_cast<std::size_t>(button);
        // Unchanged buttons send nothing; holding one for 60 samples produces a single press.
        if (pad.held[b] == down) continue;
        pad.held[b] = down;
        Input::GamepadButtonChange(pad.id, button, down);
    }
    // The order has to match GamepadAxis, because the loop below casts the array index to that
    // enum.
    const float axes[kAxes] = {
        static_cast<float>(At(sample.axes, 0)),  static_cast<float>(At(sample.axes, 1)),
        static_cast<float>(At(sample.axes, 2)),  static_cast<float>(At(sample.axes, 3)),
        static_cast<float>(At(sample.values, kLeftTriggerButton)),
        static_cast<float>(At(sample.values, kRightTriggerButton))};
    for (std::size_t a = 0; a < kAxes; ++a) {
        if (pad.axes[a] == axes[a]) continue;
        pad.axes[a] = axes[a];
        Input::GamepadAxisChange(pad.id, static_cast<GamepadAxis>(a), axes[a]);
    }
}

void GamepadFeed::DisconnectAll() {
    for (const auto& [slot, pad] : pads_) Input::GamepadDisconnected(pad.id);
    // nextId_ keeps counting, so pads that connect afterwards still get unused ids.
    pads_.clear();
}

} // namespace engine::web
