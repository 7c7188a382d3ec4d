#include "content/game_scene/game_scene.h"

#include <cstdio>
#include <vector>

#include "content/fighter/fighter_template.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/draw2d.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/ui/joystick.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"
#include "game/presentation/audio_manager.h"

namespace content {

using namespace engine;

namespace {

// Where the two sticks sit, in reference units (origin bottom left, y up, as the joystick reads).
constexpr float kPadRange = 140.0f;
const Vec2 kLeftPad(300, 300);
const Vec2 kRightPad(1620, 300);

using Fighters = std::vector<Handle<game::Player>>;

// The fighter's hip segment, or nullptr while it has none.
game::BodyPart* HipOf(const game::Player& p) {
    game::MovementController* mc = p.movementController.get();
    return mc ? mc->hip() : nullptr;
}

// Keeps every fighter's hip in view: centred between them, pulled back as they spread apart.
class FramingCamera : public Component {
public:
    Fighters fighters;

    void LateUpdate() override {
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        int n = 0;
        for (const auto& fighter : fighters) {
            game::BodyPart* hip = fighter ? HipOf(*fighter) : nullptr;
            if (!hip) continue;
            const Vec3 h = hip->transform().position();
            minX = std::min(minX, h.x);
            maxX = std::max(maxX, h.x);
            minY = std::min(minY, h.y);
            maxY = std::max(maxY, h.y);
            ++n;
        }
        if (n == 0) return;
        // Frame from the lowest feet to the highest head: pulled back far enough for that height
        // (a 50° view) and for the horizontal spread, centred between them.
        const float bottom = minY - 1.1f, top = maxY + 1.3f;
        const float distance = std::max({6.5f, 3.0f + (maxX - minX) * 0.75f, 0.5f * (top - bottom) * 2.8f});
        const Vec3 target(0.5f * (minX + maxX), std::max(1.6f, 0.5f * (bottom + top)), -distance);
        // Quick to widen the view (a jump must not leave it), slow to close in again.
        const bool widening = target.z < transform().position().z || target.y > transform().position().y;
        transform().SetPosition(
            SmoothDamp(transform().position(), target, velocity_, widening ? 0.08f : 0.4f, 80.0f, Time::unscaledDeltaTime()));
        transform().SetRotation(Euler(4, 0, 0));
    }

private:
    Vec3 velocity_{0};
};

// Feeds the two sticks from the devices: fingers and the mouse on each half of the screen,
// W/A/S/D with Space (release while pushed out) and the arrows with Return for the second stick,
// and the first two gamepads (left stick, A button). Draws both pads.
class StickRouter : public Component {
public:
    Handle<Joystick> left, right;

    void Update() override {
        RouteFingers();
        RouteKeys(left.get(), Key::A, Key::D, Key::W, Key::S, Key::Space, 0);
        RouteKeys(right.get(), Key::Left, Key::Right, Key::Up, Key::Down, Key::Return, 1);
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
            Joystick* j = FromPixels(t.startPosition).x < Screen::referenceSize().x * 0.5f ? left.get() : right.get();
            if (!j) continue;
            switch (t.phase) {
            case TouchPhase::Began: j->PointerDown(p, id); break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary: j->Drag(p, id); break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled: j->PointerUp(id); break;
            }
        }
    }

    void RouteKeys(Joystick* j, Key l, Key r, Key u, Key d, Key release, int padIndex) {
        if (!j) return;
        Vec2 axis((Input::GetKey(r) ? 1.0f : 0.0f) - (Input::GetKey(l) ? 1.0f : 0.0f),
                  (Input::GetKey(u) ? 1.0f : 0.0f) - (Input::GetKey(d) ? 1.0f : 0.0f));
        bool releaseNow = Input::GetKeyDown(release);
        const auto pads = Input::gamepads();
        if (padIndex < static_cast<int>(pads.size())) {
            const int pad = pads[static_cast<size_t>(padIndex)];
            const Vec2 stick(Input::GetAxis(pad, GamepadAxis::LeftX), -Input::GetAxis(pad, GamepadAxis::LeftY));
            if (glm::length(stick) > 0.2f) axis = stick;
            releaseNow |= Input::GetButtonDown(pad, GamepadButton::A);
        }
        if (releaseNow) j->ReleasePushedOut();
        j->SetAxis(axis);
    }
};

// What the demo did, kept for the summary line.
struct DemoRecord {
    int jumps = 0, releases = 0, falls = 0;
    float p1Travel = 0, p2Travel = 0;
    bool nan = false;
};
DemoRecord g_demo;

// Drives both sticks with a seeded random script: runs, stops, jumps and releases.
class DemoDriver : public Component {
public:
    Handle<Joystick> sticks[2];

    void Update() override {
        for (int i = 0; i < 2; ++i) {
            Joystick* j = sticks[i].get();
            if (!j) continue;
            timers_[i] -= Time::deltaTime();
            if (timers_[i] > 0) continue;
            timers_[i] = Random::Range(0.4f, 1.6f);
            const int choice = Random::Range(0, 10);
            if (choice < 5) {
                j->SetAxis(Vec2(Random::Range(0, 2) ? 1.0f : -1.0f, Random::Range(-0.3f, 0.3f)));
            } else if (choice < 7) {
                j->SetAxis(Vec2(0));
            } else if (choice < 9) {
                j->SetAxis(Vec2(Random::Range(-0.3f, 0.3f), 1.0f));
                ++g_demo.jumps;
            } else {
                j->SetAxis(Vec2(1, 0));
                j->ReleasePushedOut();
                ++g_demo.releases;
            }
        }
    }

private:
    float timers_[2] = {0.5f, 0.8f};
};

// Watches the fighters for the summary: distance travelled, falls, non-finite poses.
class DemoWatcher : public Component {
public:
    Fighters fighters;

    void FixedUpdate() override {
        for (const auto& fighter : fighters) {
            game::Player* p = fighter.get();
            game::BodyPart* hip = p ? HipOf(*p) : nullptr;
            if (!hip) continue;
            game::MovementController* mc = p->movementController.get();
            const Vec3 h = hip->transform().position();
            if (!IsFinite(h)) g_demo.nan = true;
            const int idx = p->playerId() == game::PlayerId::PLAYER_1 ? 0 : 1;
            if (has_[idx]) (idx == 0 ? g_demo.p1Travel : g_demo.p2Travel) += std::abs(h.x - last_[idx].x);
            const bool lying = mc->motionType == game::MotionType::RAGDOLL || h.y < 0.55f * kFighterHipRestHeight;
            if (lying && !lying_[idx]) ++g_demo.falls;
            lying_[idx] = lying;
            last_[idx] = h;
            has_[idx] = true;
        }
    }

private:
    Vec3 last_[2];
    bool has_[2] = {false, false}, lying_[2] = {false, false};
};

Joystick* MakeStick(Scene& scene, Transform* parent, const char* name, const Vec2& center) {
    GameObject* go = scene.CreateGameObject(name, parent);
    auto* j = go->AddComponent<Joystick>();
    j->center = center;
    j->handleRange = kPadRange;
    return j;
}

// Builds the arena, the camera and light, the two fighters and their sticks. `demo` drives the
// sticks by script instead of by the devices.
GameObject* Build(Scene& scene, bool demo) {
    SkyMaterial sky;
    sky.top = Color(0.22f, 0.42f, 0.85f);
    sky.horizon = Color(0.85f, 0.88f, 0.92f);
    sky.bottom = Color(0.40f, 0.38f, 0.36f);
    RenderSettings::SetSky(sky);
    RenderSettings::UpdateEnvironment();

    GameObject* root = scene.CreateGameObject(demo ? "Demo" : "Game");
    Transform* r = &root->transform();

    scene.Instantiate(kTestArenaTemplate, Vec3(0), Identity(), r);
    if (Templates::Has("AudioManager")) scene.Instantiate("AudioManager", Vec3(0), Identity(), r);
    if (Templates::Has("VfxManager")) scene.Instantiate("VfxManager", Vec3(0), Identity(), r);

    GameObject* camera = scene.CreateGameObject("Main Camera", r);
    camera->transform().SetLocalPosition(Vec3(0, 2.5f, -11));
    camera->transform().SetLocalRotation(Euler(8, 0, 0));
    camera->AddComponent<Camera>()->fieldOfView = 50;
    auto* framing = camera->AddComponent<FramingCamera>();

    GameObject* light = scene.CreateGameObject("Directional Light", r);
    light->transform().SetLocalRotation(Euler(50, -30, 0));
    light->AddComponent<DirectionalLight>()->intensity = 0.9f;

    GameObject* ui = scene.CreateGameObject("Sticks", r);
    Joystick* leftStick = MakeStick(scene, &ui->transform(), "LeftJoystick", kLeftPad);
    Joystick* rightStick = MakeStick(scene, &ui->transform(), "RightJoystick", kRightPad);

    struct Seat {
        game::PlayerId id;
        game::TeamId team;
        Vec3 position, hipDirection;
        Joystick* stick;
    };
    const Seat seats[2] = {{game::PlayerId::PLAYER_1, game::TeamId::TEAM_1, Vec3(-4, 0.05f, 0), Vec3(0, 0, 0), leftStick},
                           {game::PlayerId::PLAYER_2, game::TeamId::TEAM_2, Vec3(4, 0.05f, 0), Vec3(0, 180, 0), rightStick}};
    Fighters fighters;
    for (const Seat& s : seats) {
        GameObject* fighter = scene.Instantiate(kFighterTemplate, s.position, Identity(), r);
        if (!fighter) continue;
        auto* player = fighter->GetComponent<game::Player>();
        if (!player) continue;
        player->SetUp(s.id, s.team, s.stick, s.hipDirection, false);
        fighters.emplace_back(player);
        fighter->SetName("Player " + std::to_string(fighters.size()));
    }
    framing->fighters = fighters;

    if (demo) {
        auto* driver = root->AddComponent<DemoDriver>();
        driver->sticks[0] = leftStick;
        driver->sticks[1] = rightStick;
        root->AddComponent<DemoWatcher>()->fighters = fighters;
        g_demo = DemoRecord{};
    } else {
        auto* router = root->AddComponent<StickRouter>();
        router->left = leftStick;
        router->right = rightStick;
    }
    return root;
}

// Starts the fight music once the audio manager has loaded its volumes.
class MusicStarter : public Component {
public:
    void Start() override {
        if (auto* audio = game::AudioManager::Instance()) audio->PlayMusic("FightingMusic_1");
    }
};

} // namespace

void RegisterGameScene() {
    RegisterFighterTemplates();
    if (!Templates::Has(kGameScene))
        Templates::Register(kGameScene, [](Scene& s) {
            GameObject* root = Build(s, false);
            root->AddComponent<MusicStarter>();
            return root;
        });
    if (!Templates::Has(kDemoScene)) Templates::Register(kDemoScene, [](Scene& s) { return Build(s, true); });
}

std::string DemoSummaryJson() {
    char buf[320];
    std::snprintf(buf, sizeof buf,
                  "\"jump_requests\":%d,\"special_requests\":%d,\"falls\":%d,\"p1_travel\":%.2f,"
                  "\"p2_travel\":%.2f,\"nan\":%s",
                  g_demo.jumps, g_demo.releases, g_demo.falls, g_demo.p1Travel, g_demo.p2Travel,
                  g_demo.nan ? "true" : "false");
    return buf;
}

} // namespace content
