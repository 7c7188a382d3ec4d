/*
 * Keeps one shared record of fingers, mouse, keys and gamepads, which the feeding functions write
 * and the query functions read. Finger events change `fingers`, and Publish then copies them to
 * `touches`, the list callers see. BeginFrame has to run before a frame's events, since it clears
 * the edges and drops finished fingers. With simulation on, the left mouse button goes through the
 * same touch functions as a real finger. Nothing is locked, so feeding and reading belong on one
 * thread.
 */
#include "engine/platform/input.h"

#include <algorithm>
#include <array>
#include <map>

namespace engine {

namespace {

struct FingerState {
    Touch touch;
    bool pendingUp = false; // lifted in the frame it went down
    // Where the finger stood when the frame began; deltas are measured from here.
    Vec2 lastFramePosition{0};
};

struct Pad {
    std::string name;
    std::array<bool, static_cast<size_t>(GamepadButton::Count)> held{}, down{}, up{};
    std::array<float, static_cast<size_t>(GamepadAxis::Count)> axes{};
};

struct State {
    std::vector<FingerState> fingers;
    std::vector<Touch> touches; // view of `fingers` for callers
    bool simulateTouch = true;
    Vec2 mouse{0};
    std::array<bool, 3> mouseButtons{};
    Vec2 wheel{0};
    std::array<bool, static_cast<size_t>(Key::Count)> held{}, down{}, up{};
    std::map<int, Pad> pads;
};

State& S() {
    // Built on first use, so it is ready even for calls made during static initialisation.
    static State s;
    return s;
}

// Rebuilds the list, so references and pointers from GetTouch or FindTouch must not be kept across
// a feeding call.
void Publish() {
    State& s = S();
    s.touches.clear();
    for (const FingerState& f : s.fingers) s.touches.push_back(f.touch);
}

// Finished fingers are passed over, so an id can go down again while its old entry still waits for
// the next BeginFrame.
FingerState* Finger(long long id) {
    for (FingerState& f : S().fingers)
        if (f.touch.fingerId == id && f.touch.phase != TouchPhase::Ended && f.touch.phase != TouchPhase::Canceled)
            return &f;
    return nullptr;
}

size_t K(Key k) { return static_cast<size_t>(k); }

} // namespace

int Input::touchCount() { return static_cast<int>(S().touches.size()); }
// An index out of range throws; a negative one turns into a huge size_t and throws as well.
const Touch& Input::GetTouch(int index) { return S().touches.at(static_cast<size_t>(index)); }
const std::vector<Touch>& Input::touches() { return S().touches; }
const Touch* Input::FindTouch(long long fingerId) {
    for (const Touch& t : S().touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}
bool Input::simulateTouchWithMouse() { return S().simulateTouch; }
void Input::SetSimulateTouchWithMouse(bool on) { S().simulateTouch = on; }

Vec2 Input::mousePosition() { return S().mouse; }
Vec2 Input::mouseWheel() { return S().wheel; }
bool Input::GetMouseButton(int button) {
    return button >= 0 && button < 3 && S().mouseButtons[static_cast<size_t>(button)];
}

bool Input::GetKey(Key key) { return S().held[K(key)]; }
bool Input::GetKeyDown(Key key) { return S().down[K(key)]; }
bool Input::GetKeyUp(Key key) { return S().up[K(key)]; }

std::vector<int> Input::gamepads() {
    std::vector<int> ids;
    // The map is sorted, so ids come out in ascending order.
    for (const auto& [id, pad] : S().pads) ids.push_back(id);
    return ids;
}
bool Input::HasGamepad(int id) { return S().pads.count(id) != 0; }
std::string Input::GamepadName(int id) {
    auto it = S().pads.find(id);
    return it == S().pads.end() ? std::string() : it->second.name;
}
bool Input::GetButton(int g, GamepadButton b) {
    auto it = S().pads.find(g);
    return it != S().pads.end() && it->second.held[static_cast<size_t>(b)];
}
bool Input::GetButtonDown(int g, GamepadButton b) {
    auto it = S().pads.find(g);
    return it != S().pads.end() && it->second.down[static_cast<size_t>(b)];
}
bool Input::GetButtonUp(int g, GamepadButton b) {
    auto it = S().pads.find(g);
    return it != S().pads.end() && it->second.up[static_cast<size_t>(b)];
}
// An unknown pad reads as a centred axis, just as its buttons read as not pressed.
float Input::GetAxis(int g, GamepadAxis a) {
    auto it = S().pads.find(g);
    return it == S().pads.end() ? 0.0f : it->second.axes[static_cast<size_t>(a)];
}

void Input::BeginFrame() {
    State& s = S();
    // Erasing comes before the phase update. The other way round, a quick tap would turn Ended and
    // vanish in the same call. As it is, a tap shows Began in frame 1 and Ended in frame 2, and is
    // dropped in frame 3.
    s.fingers.erase(std::remove_if(s.fingers.begin(), s.fingers.end(),
                                   [](const FingerState& f) {
                                       return f.touch.phase == TouchPhase::Ended ||
                                              f.touch.phase == TouchPhase::Canceled;
                                   }),
                    s.fingers.end());
    for (FingerState& f : s.fingers) {
        f.touch.phase = f.pendingUp ? TouchPhase::Ended : TouchPhase::Stationary;
        f.pendingUp = false;
        f.touch.deltaPosition = Vec2(0);
        f.lastFramePosition = f.touch.position;
    }
    s.down.fill(false);
    s.up.fill(false);
    s.wheel = Vec2(0);
    for (auto& [id, pad] : s.pads) {
        pad.down.fill(false);
        pad.up.fill(false);
    }
    Publish();
}

void Input::TouchDown(long long fingerId, const Vec2& position) {
    if (Finger(fingerId)) TouchCancel(fingerId); // a lost up event: end the old finger first
    FingerState f;
    f.touch.fingerId = fingerId;
    f.touch.position = f.touch.startPosition = f.lastFramePosition = position;
    f.touch.phase = TouchPhase::Began;
    S().fingers.push_back(f);
    Publish();
}

void Input::TouchMove(long long fingerId, const Vec2& position) {
    FingerState* f = Finger(fingerId);
    if (!f || f->pendingUp) return;
    f->touch.position = position;
    // Measured from the frame's start, not from the last event: moves from x 100 to 110 and then
    // 125 in one frame give 25, not 15.
    f->touch.deltaPosition = position - f->lastFramePosition;
    // Began outlasts moves in the same frame, or callers would miss the start of the touch.
    if (f->touch.phase != TouchPhase::Began) f->touch.phase = TouchPhase::Moved;
    Publish();
}

void Input::TouchUp(long long fingerId, const Vec2& position) {
    FingerState* f = Finger(fingerId);
    if (!f || f->pendingUp) return;
    f->touch.deltaPosition = position - f->lastFramePosition;
    f->touch.position = position;
    // Ending at once would overwrite Began before callers saw it, so the lift is held over to the
    // next BeginFrame. Until then further moves and lifts of this finger are ignored.
    if (f->touch.phase == TouchPhase::Began) f->pendingUp = true;
    else f->touch.phase = TouchPhase::Ended;
    Publish();
}

void Input::TouchCancel(long long fingerId) {
    if (FingerState* f = Finger(fingerId)) {
        f->touch.phase = TouchPhase::Canceled;
        // A cancel also overrides a held-over lift, so the finger is not reported as Ended later.
        f->pendingUp = false;
    }
    Publish();
}

void Input::MouseMove(const Vec2& position) {
    S().mouse = position;
    if (S().simulateTouch && S().mouseButtons[0]) TouchMove(kMouseFingerId, position);
}

void Input::MouseButton(int button, bool down, const Vec2& position) {
    if (button < 0 || button >= 3) return;
    State& s = S();
    s.mouse = position;
    // Read before the overwrite, so a repeated press or release event does not start or end a
    // finger twice. The button state itself is stored even with simulation off.
    const bool was = s.mouseButtons[static_cast<size_t>(button)];
    s.mouseButtons[static_cast<size_t>(button)] = down;
    if (button != 0 || !s.simulateTouch || was == down) return;
    if (down) TouchDown(kMouseFingerId, position);
    else TouchUp(kMouseFingerId, position);
}

// Adds up, since several wheel events can arrive in one frame.
void Input::MouseWheel(const Vec2& clicks) { S().wheel += clicks; }

void Input::KeyChange(Key key, bool down) {
    // Count is one past the last array slot, so it must not be used as an index.
    if (key == Key::Unknown || key == Key::Count) return;
    State& s = S();
    if (s.held[K(key)] == down) return; // key repeat
    // A key pressed and released within one frame ends with `held` false but both edges set.
    s.held[K(key)] = down;
    (down ? s.down : s.up)[K(key)] = true;
}

// Creates the pad if it is new; for a known id only the name changes. Button and axis events for
// an id not yet connected are dropped.
void Input::GamepadConnected(int id, const std::string& name) { S().pads[id].name = name; }
// The pad goes with its state, so buttons held at that moment give no up edge.
void Input::GamepadDisconnected(int id) { S().pads.erase(id); }

void Input::GamepadButtonChange(int id, GamepadButton b, bool down) {
    auto it = S().pads.find(id);
    if (it == S().pads.end() || b == GamepadButton::Count) return;
    Pad& p = it->second;
    const size_t i = static_cast<size_t>(b);
    if (p.held[i] == down) return;
    p.held[i] = down;
    (down ? p.down : p.up)[i] = true;
}

void Input::GamepadAxisChange(int id, GamepadAxis a, float value) {
    auto it = S().pads.find(id);
    if (it == S().pads.end() || a == GamepadAxis::Count) return;
    it->second.axes[static_cast<size_t>(a)] = Clamp(value, -1.0f, 1.0f);
}

// Fingers finish as Canceled, so callers can tell this from a real lift. Held keys and pad buttons
// get an up edge, visible until the next BeginFrame, and pads stay connected.
void Input::ReleaseAll() {
    State& s = S();
    for (FingerState& f : s.fingers)
        if (f.touch.phase != TouchPhase::Ended && f.touch.phase != TouchPhase::Canceled)
            f.touch.phase = TouchPhase::Canceled;
    s.mouseButtons.fill(false);
    for (size_t k = 0; k < s.held.size(); ++k)
        if (s.held[k]) {
            s.held[k] = false;
            s.up[k] = true;
        }
    for (auto& [id, pad] : s.pads) {
        for (size_t b = 0; b < pad.held.size(); ++b)
            if (pad.held[b]) {
                pad.held[b] = false;
                pad.up[b] = true;
            }
        pad.axes.fill(0);
    }
    Publish();
}

void Input::Reset() {
    // The simulation switch is a setting, not device state, so it survives. Everything else goes
    // without up edges, connected pads included.
    const bool simulate = S().simulateTouch;
    S() = State{};
    S().simulateTouch = simulate;
}

} // namespace engine
