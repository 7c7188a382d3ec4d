#include "content/game_scene/match_sticks.h"

#include <vector>

#include "engine/core/scene.h"
#include "engine/platform/input.h"
#include "engine/render/draw2d.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/ui/joystick.h"
#include "game/ui/match_panels.h"
#include "game/ui/panel.h"

namespace content {

using namespace engine;

namespace {

// Where the two sticks sit, in reference units (origin bottom left, y up, as the joystick reads).
constexpr float kPadRange = 140.0f;
const Vec2 kLeftPad(300, 300);
const Vec2 kRightPad(1620, 300);
constexpr float kGamepadDeadZone = 0.2f;

// The two sticks, routed from the devices: fingers and the mouse on each half of the screen;
// W/A/S/D with Space (release while pushed out) and the arrows with Return; the first two
// gamepads (left stick, A button). A key set or gamepad whose stick is hidden (the computer's
// fighter) drives the other stick, so one player may use either hand.
class MatchSticksPanel : public game::GenericPanel, public game::IMatchSticks {
public:
    Handle<Joystick> left, right;

    Joystick* leftJoystick() const override { return left.get(); }
    Joystick* rightJoystick() const override { return right.get(); }
    void HideAllJoysticks() override {
        for (Joystick* j : {left.get(), right.get()})
            if (j) j->Hide();
    }

    void Update() override {
        RouteFingers();
        // Both key sets may feed one stick: their pushes add up and either may release it.
        Push pushes[2];
        Push& a = pushes[Shown(left.get()) || !Shown(right.get()) ? 0 : 1];
        Push& b = pushes[Shown(right.get()) || !Shown(left.get()) ? 1 : 0];
        a += ReadKeys(Key::A, Key::D, Key::W, Key::S, Key::Space, 0);
        b += ReadKeys(Key::Left, Key::Right, Key::Up, Key::Down, Key::Return, 1);
        Apply(left.get(), pushes[0]);
        Apply(right.get(), pushes[1]);
    }

    void OnGUI() override {
        for (Joystick* j : {left.get(), right.get()}) {
            if (!j || !j->gameObject().activeInHierarchy()) continue;
            const Vec2 c = ToDrawing(j->center);
            const float r = j->handleRange;
            Draw2D::Image({c.x - r, c.y - r, 2 * r, 2 * r}, Disc(), Color(1, 1, 1, 0.18f));
            const Vec2 h = c + Vec2(j->HandleOffset().x, -j->HandleOffset().y);
            Draw2D::Image({h.x - 50, h.y - 50, 100, 100}, Disc(), Color(1, 1, 1, j->isHeld() ? 0.6f : 0.35f));
        }
    }

private:
    static bool Shown(Joystick* j) { return j && j->gameObject().activeInHierarchy(); }

    // A white disc with a soft rim, made once.
    static const TexturePtr& Disc() {
        static const TexturePtr disc = [] {
            constexpr int n = 64;
            std::vector<std::uint8_t> px(n * n * 4, 255);
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    const float d = glm::length(Vec2(x + 0.5f - n / 2.0f, y + 0.5f - n / 2.0f)) / (n / 2.0f);
                    px[static_cast<size_t>((y * n + x) * 4 + 3)] = static_cast<std::uint8_t>(255 * Clamp01((1.0f - d) * 16.0f));
                }
            return std::make_shared<Texture>(n, n, std::move(px));
        }();
        return disc;
    }
    // Reference units with y up (the sticks) to drawing units with y down.
    static Vec2 ToDrawing(const Vec2& p) { return {p.x, Screen::referenceSize().y - p.y}; }
    static Vec2 FromPixels(const Vec2& px) {
        const Vec2 r = Screen::ScreenToReference(px);
        return {r.x, Screen::referenceSize().y - r.y};
    }

    void RouteFingers() {
        for (const Touch& t : Input::touches()) {
            const Vec2 p = FromPixels(t.position);
            const int id = static_cast<int>(t.fingerId & 0x7fffffff);
            const bool leftHalf = FromPixels(t.startPosition).x < Screen::referenceSize().x * 0.5f;
            Joystick* j = leftHalf ? left.get() : right.get();
            if (!Shown(j)) continue;
            switch (t.phase) {
            case TouchPhase::Began: j->PointerDown(p, id); break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary: j->Drag(p, id); break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled: j->PointerUp(id); break;
            }
        }
    }

    struct Push {
        Vec2 axis{0};
        bool release = false;
        Push& operator+=(const Push& o) {
            axis += o.axis;
            release |= o.release;
            return *this;
        }
    };

    static Push ReadKeys(Key l, Key r, Key u, Key d, Key release, int padIndex) {
        Push push;
        push.axis = Vec2((Input::GetKey(r) ? 1.0f : 0.0f) - (Input::GetKey(l) ? 1.0f : 0.0f),
                         (Input::GetKey(u) ? 1.0f : 0.0f) - (Input::GetKey(d) ? 1.0f : 0.0f));
        push.release = Input::GetKeyDown(release);
        const auto pads = Input::gamepads();
        if (padIndex < static_cast<int>(pads.size())) {
            const int pad = pads[static_cast<size_t>(padIndex)];
            const Vec2 stick(Input::GetAxis(pad, GamepadAxis::LeftX), -Input::GetAxis(pad, GamepadAxis::LeftY));
            if (glm::length(stick) > kGamepadDeadZone) push.axis = stick;
            push.release |= Input::GetButtonDown(pad, GamepadButton::A);
        }
        return push;
    }

    static void Apply(Joystick* j, const Push& push) {
        if (!Shown(j)) return;
        if (push.release) j->ReleasePushedOut();
        j->SetAxis(glm::clamp(push.axis, Vec2(-1), Vec2(1)));
    }
};

Joystick* MakeStick(Scene& scene, Transform* parent, const char* name, const Vec2& center) {
    GameObject* go = scene.CreateGameObject(name, parent);
    auto* j = go->AddComponent<Joystick>();
    j->center = center;
    j->handleRange = kPadRange;
    return j;
}

} // namespace

game::GenericPanel* AddMatchSticksPanel(Scene& scene, Transform* parent) {
    GameObject* go = scene.CreateGameObject("PlayingGamePanel", parent);
    auto* panel = go->AddComponent<MatchSticksPanel>();
    GameObject* content = scene.CreateGameObject("Sticks", &go->transform());
    panel->content = content;
    panel->left = MakeStick(scene, &content->transform(), "LeftJoystick", kLeftPad);
    panel->right = MakeStick(scene, &content->transform(), "RightJoystick", kRightPad);
    content->SetActive(false);
    return panel;
}

} // namespace content
