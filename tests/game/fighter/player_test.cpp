/*
 * Builds fighters by hand in a bare scene and checks how they are armed, dressed, defeated and how
 * their eyes blink. A test that needs weapons or skins makes a Catalogs first, fills its lists and
 * calls Start(), and only then builds a Fighter and calls Player::SetUp, which reads those
 * catalogs. The weapons come from the "test/Bat" template and are TestWeapon components, so the
 * id, owner and active flag that the player code hands over can be read back. Tests without a
 * Catalogs show what a fighter does when there is nothing to read. Time passes only through
 * scene.Tick, so timing is counted in frames of a known length.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/joystick.h"
#include "game/ai/ai_controller.h"
#include "game/combat/stats.h"
#include "game/fighter/emotion_controller.h"
#include "game/fighter/input_controller.h"
#include "game/fighter/player.h"
#include "game/fighter/skin_controller.h"
#include "game/gameflow/game_manager.h"
#include "game/progress/catalogs.h"
#include "tests/support/temp_dir.h"

using namespace engine;
using namespace game;

namespace {

// A weapon that records what the fighter did with it.
class TestWeapon : public Component, public IWeapon {
public:
    // The owner is filled in by SetUp alone, so a weapon that was built from its template but not
    // handed to a player still reports false.
    bool isInitialized() const override { return owner != nullptr; }
    bool isTargetedEnemy() const override { return false; }
    bool isActived() const override { return actived; }
    void SetUp(int weaponId, Player* player) override {
        id = weaponId;
        owner = player;
        actived = true;
    }
    void SpecialAttack() override {}
    void Deactivate() override { actived = false; }

    int id = 0;
    Player* owner = nullptr;
    bool actived = false;
};

// Runs again for every Catalogs. Both functions build a new object at every call, so two fighters
// armed from "test/Bat" hold separate weapons with their own records.
void RegisterTestTemplates() {
    Templates::Register("test/Bat", [](Scene& s) {
        GameObject* go = s.CreateGameObject("Bat");
        go->AddComponent<TestWeapon>();
        return go;
    });
    Templates::Register("test/Hair", [](Scene& s) {
        GameObject* go = s.CreateGameObject("Mohawk");
        // Placed away from the origin on purpose: the skin test expects local position 0 in the
        // hair container, which would prove nothing if the template started there.
        go->transform().SetPosition({5, 5, 5});
        return go;
    });
}

// The catalogs a fighter reads, with a game manager holding a fresh progress record (kept in a
// folder of the test's own). Fill the lists, then Start() runs their start steps.
struct Catalogs {
    Scene& scene;
    std::string dataDir;
    GameManager* gm = nullptr;
    WeaponManager* weapons = nullptr;
    SkinManager* skins = nullptr;

    explicit Catalogs(Scene& s) : scene(s), dataDir(MakeDataDir()) {
        RegisterTestTemplates();
        // The data folder is set before the game manager is added, so the progress it reads or
        // writes belongs to this test and not to the user or to an earlier test.
        Paths::SetUserDataDir(dataDir);
        gm = scene.CreateGameObject("GameManager")->AddComponent<GameManager>();
        gm->testing = true;
        weapons = scene.CreateGameObject("WeaponManager")->AddComponent<WeaponManager>();
        skins = scene.CreateGameObject("SkinManager")->AddComponent<SkinManager>();
    }
    // The tests declare the Scene before the Catalogs, so this runs first and the scene reference
    // is still valid while the folder is removed.
    ~Catalogs() { brawlora_testing::RemoveUserData(dataDir); }
    static std::string MakeDataDir() { return brawlora_testing::MakeTempDir("brawlora-player"); }
    static WeaponDefinitionPtr Weapon(int id, const std::string& prefab) {
        auto d = std::make_shared<WeaponDefinition>();
        d->ID = id;
        d->prefab = prefab;
        return d;
    }
    // Owns `weapon` and lists it (the start step puts owned weapons with a template in the pool).
    void Own(const WeaponDefinitionPtr& weapon) {
        weapons->_WeaponDefinitions.push_back(weapon);
        gm->defaultUnlockedWeaponIds.push_back(weapon->ID);
    }
    // A frame of zero length runs the start steps without moving game time on.
    void Start() { scene.Tick(0.0f); }
};

// A hand-built fighter: stats with 100 health, a rotated weapon holder, a hair container with the
// authored hair, the three eye models, and the look and eye components. No skeleton.
struct Fighter {
    // These are plain pointers to objects the scene owns. Nothing here deletes them, and a Fighter
    // must not be used once its scene is gone.
    GameObject* go = nullptr;
    Player* player = nullptr;
    GameObject* holder = nullptr;
    GameObject* hairContainer = nullptr;
    GameObject *opened = nullptr, *closed = nullptr, *died = nullptr;
    EmotionController* eyes = nullptr;
    SkinController* skin = nullptr;

    // Components are added first and their fields filled afterwards, all between BeginBuild and
    // EndBuild, so whatever runs from EndBuild on finds the holder, the hair container, the meshes
    // and the eyes in place. A new field has to be assigned before EndBuild too.
    Fighter(Scene& scene, const std::string& name, bool withClosedEye = true) {
        scene.BeginBuild();
        go = scene.CreateGameObject(name);
        auto* stats = go->AddComponent<StatController>();
        auto db = std::make_shared<StatDatabase>();
        db->stats.push_back(std::make_shared<StatDefinition>("Health", 100));
        stats->SetStatDatabase(db);
        GameObject* hand = scene.CreateGameObject("RightHand", &go->transform());
        hand->transform().SetLocalPosition({0.5f, 1.2f, 0});
        holder = scene.CreateGameObject("WeaponHolder", &hand->transform());
        // The holder is shifted by its parent hand and turned by 90 degrees, so its pose differs
        // from the scene's. A weapon attached without resetting its local pose would then show up
        // in the holder test.
        holder->transform().SetLocalRotation(Euler(0, 0, 90));
        GameObject* head = scene.CreateGameObject("Head", &go->transform());
        hairContainer = scene.CreateGameObject("HairContainer", &head->transform());
        scene.CreateGameObject("AuthoredHair", &hairContainer->transform());
        opened = scene.CreateGameObject("OpenedEye", &head->transform());
        // Without a closed eye both this pointer and the emotion controller's field are null, so
        // such a test must not read f.closed.
        closed = withClosedEye ? scene.CreateGameObject("ClosedEye", &head->transform()) : nullptr;
        died = scene.CreateGameObject("DiedEye", &head->transform());
        skin = go->AddComponent<SkinController>();
        skin->hairContainerGO = hairContainer;
        // Loops over the addresses of the skin controller's own fields, so that the assignment at
        // the end fills those fields. Every part gets its own renderer, which lets the colour test
        // tell the meshes apart.
        for (auto* mesh : {&skin->hipGO, &skin->headGO, &skin->leftFootGO}) {
            GameObject* m = scene.CreateGameObject("Mesh", &go->transform());
            m->AddComponent<MeshRenderer>();
            *mesh = m;
        }
        go->AddComponent<AIController>();
        player = go->AddComponent<Player>();
        player->weaponHolder = holder;
        eyes = go->AddComponent<EmotionController>();
        eyes->openedEye = opened;
        eyes->closedEye = closed;
        eyes->diedEye = died;
        scene.EndBuild();
    }
    // Gives null for an unarmed fighter, so callers assert the result before they read from it.
    TestWeapon* weapon() const {
        GameObject* w = player->activeWeaponGO.get();
        return w ? w->GetComponent<TestWeapon>() : nullptr;
    }
};

// Takes the damage as a positive number and turns it into an additive change: Hit(100) adds -100,
// which takes the 100 health of a Fighter to 0 in one blow.
HealthModifier Hit(int damage) { return HealthModifier(-damage, ModifierOperationType::Additive, {}, false, {}); }

}  // namespace

// Fighter does not add an input or movement controller itself, so finding them here shows that
// adding the Player brought them along, before any SetUp call.
TEST(Player, AddsTheControllersItNeedsAndTakesItsComponents) {
    Scene scene;
    Fighter f(scene, "Player_1");
    EXPECT_NE(f.go->GetComponent<InputController>(), nullptr);
    EXPECT_EQ(f.player->inputController.get(), f.go->GetComponent<InputController>());
    EXPECT_NE(f.player->movementController.get(), nullptr);
    EXPECT_EQ(f.player->skinController.get(), f.skin);
    EXPECT_EQ(f.go->GetComponents<StatController>().size(), 1u);  // the authored one is kept
}

TEST(Player, SetUpStoresIdentityConnectsTheStickAndArmsTheFighter) {
    Scene scene;
    Catalogs c(scene);
    c.Own(Catalogs::Weapon(3, "test/Bat"));
    // Weapon 8 uses the same template as weapon 3, so the id is what tells which list a fighter
    // was armed from. With a single entry the random zombie choice has one possible result.
    c.weapons->_ZombieWeaponDefinitions = {Catalogs::Weapon(8, "test/Bat")};
    c.Start();
    // Chosen after Start(), so nothing the start steps do to the selection can replace it.
    c.weapons->selectedWeapon_2 = 3;
    Joystick* stick = scene.CreateGameObject("RightJoystick")->AddComponent<Joystick>();
    Fighter f(scene, "Player_2");
    f.player->SetUp(PlayerId::PLAYER_2, TeamId::TEAM_2, stick, {0, 180, 0}, false);
    EXPECT_EQ(f.player->playerId(), PlayerId::PLAYER_2);
    EXPECT_EQ(f.player->team(), TeamId::TEAM_2);
    EXPECT_EQ(f.player->inputController->joystick(), stick);
    EXPECT_TRUE(f.player->inputController->enableJoystickControl);
    ASSERT_NE(f.weapon(), nullptr);
    EXPECT_EQ(f.weapon()->id, 3);
    EXPECT_EQ(f.weapon()->owner, f.player);

    // A zombie always gets a random zombie weapon, never a selected one.
    Fighter z(scene, "Zombie");
    z.player->SetUp(PlayerId::OTHER, TeamId::TEAM_2, nullptr, {0, 180, 0}, true);
    ASSERT_NE(z.weapon(), nullptr);
    EXPECT_EQ(z.weapon()->id, 8);
}

TEST(Player, TheRandomWeaponEntrySitsExactlyOnTheHolder) {
    struct Case {
        // The table separates two kinds of failed choice. A listed weapon whose template is empty
        // or unregistered falls back on the random pool, so 5 becomes 12. An id that is not in the
        // catalog leaves the fighter unarmed, even though weapon 12 could be had.
        WeaponDefinitionPtr selected;        // the player's choice (listed in the catalog)
        WeaponDefinitionPtr randomUnlocked;  // the one owned weapon of the random pool, if any
        int expectedId;                      // 0: unarmed
    };
    const std::vector<Case> cases = {
        {Catalogs::Weapon(Player::kRandomWeaponId, "test/Bat"), Catalogs::Weapon(12, "test/Bat"), 12},
        {Catalogs::Weapon(5, ""), Catalogs::Weapon(12, "test/Bat"), 12},  // no template: random too
        {Catalogs::Weapon(5, "test/NoSuchTemplate"), Catalogs::Weapon(12, "test/Bat"), 12},
        {Catalogs::Weapon(Player::kRandomWeaponId, ""), Catalogs::Weapon(12, ""), 0},
        {nullptr, Catalogs::Weapon(12, "test/Bat"), 0},
        {Catalogs::Weapon(Player::kRandomWeaponId, ""), nullptr, 0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Scene scene;
        Catalogs c(scene);
        // The selected weapon is listed but not owned, so it cannot enter the random pool. That is
        // why the first case gives 12 although the random entry has a usable template of its own.
        if (cases[i].selected) c.weapons->_WeaponDefinitions.push_back(cases[i].selected);
        if (cases[i].randomUnlocked) c.Own(cases[i].randomUnlocked);
        c.Start();
        // No definition has the id 777, so it stands for a selection that the catalog does not
        // know.
        c.weapons->selectedWeapon_1 = cases[i].selected ? cases[i].selected->ID : 777;
        Fighter f(scene, "Player_1");
        f.player->SetUp(PlayerId::PLAYER_1, TeamId::TEAM_1, nullptr, {0, 0, 0}, false);
        if (cases[i].expectedId == 0) {
            EXPECT_FALSE(f.player->activeWeaponGO) << i;
            continue;
        }
        ASSERT_NE(f.weapon(), nullptr) << i;
        EXPECT_EQ(f.weapon()->id, cases[i].expectedId) << i;
        // Position and rotation are local to the holder: zero and identity mean the weapon takes
        // over the holder's pose, including its 90 degree turn.
        Transform& w = f.player->activeWeaponGO->transform();
        EXPECT_EQ(w.parent(), &f.holder->transform()) << i;
        EXPECT_EQ(w.localPosition(), Vec3(0)) << i;
        EXPECT_LT(Angle(w.localRotation(), Identity()), 1e-3f) << i;
    }
}

TEST(Player, WithoutCatalogsTheFighterStaysUnarmedAndKeepsItsLook) {
    Scene scene;
    Fighter f(scene, "Player_1");
    // Capturing starts after the fighter is built, so the count below covers the messages of
    // SetUp.
    LogCapture log;
    f.player->SetUp(PlayerId::PLAYER_1, TeamId::TEAM_1, nullptr, {0, 0, 0}, false);
    EXPECT_FALSE(f.player->activeWeaponGO);
    EXPECT_EQ(f.player->activeWeapon(), nullptr);
    // The one child is the authored hair. With no skin catalog to replace it, it has to survive
    // SetUp.
    EXPECT_EQ(f.hairContainer->transform().childCount(), 1);
    EXPECT_FALSE(f.skin->hasSkinColor());
    EXPECT_EQ(f.skin->hipGO->GetComponent<MeshRenderer>()->color(), Color::White());
    EXPECT_EQ(log.Count(LogLevel::Info, "Player_1 SetUp(PLAYER_1)"), 1);
}

TEST(Player, DefeatSwitchesOffTheControlsTheWeaponAndTheEyes) {
    Scene scene;
    Catalogs c(scene);
    c.Own(Catalogs::Weapon(3, "test/Bat"));
    c.Start();
    c.weapons->selectedWeapon_1 = 3;
    Joystick* stick = scene.CreateGameObject("LeftJoystick")->AddComponent<Joystick>();
    Fighter f(scene, "Player_1");
    f.player->SetUp(PlayerId::PLAYER_1, TeamId::TEAM_1, stick, {0, 0, 0}, false);
    // A frame passes before the blow, and the two assertions make sure that the fighter and its
    // weapon were really on, so that the checks after the defeat show a change.
    scene.Tick(0.016f);
    ASSERT_TRUE(f.player->isInitialized());
    ASSERT_TRUE(f.weapon()->actived);

    // The hit equals the full health. Everything checked directly below has to happen inside this
    // call, since no frame runs in between.
    f.player->TakeDamage(Hit(100));
    EXPECT_TRUE(f.player->isDefeated());
    EXPECT_FALSE(f.player->inputController->enableJoystickControl);
    EXPECT_FALSE(f.weapon()->isActived());
    EXPECT_TRUE(f.eyes->playDied);
    EXPECT_TRUE(f.died->activeSelf());
    EXPECT_FALSE(f.opened->activeSelf());
    EXPECT_FALSE(f.closed->activeSelf());

    // The eyes no longer change, and the stick no longer drives anything.
    int requests = 0;
    f.player->inputController->requestRun += [&](Vec2) { ++requests; };
    f.player->inputController->requestStand += [&] { ++requests; };
    stick->PointerDown({50, 0});
    // 600 frames of 0.016 s are 9.6 s, well past the 5 s after which a living fighter blinks for
    // the first time.
    for (int i = 0; i < 600; ++i) scene.Tick(0.016f);
    EXPECT_TRUE(f.died->activeSelf());
    EXPECT_FALSE(f.opened->activeSelf());
    EXPECT_FALSE(f.closed->activeSelf());
    EXPECT_EQ(requests, 0);
}

TEST(SkinController, TakesColourAndHairFromTheCatalogByPlayerId) {
    Scene scene;
    Catalogs c(scene);
    auto skin = [](int id, Color color) {
        auto d = std::make_shared<SkinDefinition>();
        d->ID = id;
        d->color = color;
        return d;
    };
    auto hairStyle = [](int id, const std::string& prefab) {
        auto d = std::make_shared<HairStyleDefinition>();
        d->ID = id;
        d->prefab = prefab;
        return d;
    };
    c.skins->_SkinDefinitions = {skin(1, Color(1, 0, 0)), skin(2, Color(0, 0, 1))};
    c.skins->_HairStyleDefinitions = {hairStyle(0, "test/Hair"), hairStyle(HairStyleDefinition::kNoHairId, "")};
    c.Start();
    // A fresh record: skins 1 and 2, hair 0 for both; player 2 goes bald.
    c.gm->gameData()->selectedHairId_2 = HairStyleDefinition::kNoHairId;
    Fighter one(scene, "Player_1"), two(scene, "Player_2");
    LogCapture log;
    // Both fighters are set up before any colour is read. If they wrote into a shared material,
    // the blue of the second would also appear on the first.
    one.player->SetUp(PlayerId::PLAYER_1, TeamId::TEAM_1, nullptr, {0, 0, 0}, false);
    two.player->SetUp(PlayerId::PLAYER_2, TeamId::TEAM_2, nullptr, {0, 180, 0}, false);
    // Each fighter's meshes keep their own colour.
    for (auto* mesh : {&one.skin->hipGO, &one.skin->headGO, &one.skin->leftFootGO})
        EXPECT_EQ((*mesh)->GetComponent<MeshRenderer>()->color(), Color(1, 0, 0));
    for (auto* mesh : {&two.skin->hipGO, &two.skin->headGO, &two.skin->leftFootGO})
        EXPECT_EQ((*mesh)->GetComponent<MeshRenderer>()->color(), Color(0, 0, 1));

    scene.Tick(0.016f);  // the authored hair is destroyed at the end of the frame
    ASSERT_EQ(one.hairContainer->transform().childCount(), 1);
    Transform* hair = one.hairContainer->transform().GetChild(0);
    EXPECT_EQ(hair->gameObject().name(), "Mohawk");
    EXPECT_EQ(hair->localPosition(), Vec3(0));
    EXPECT_EQ(log.Count(LogLevel::Info, "Player_1SetUp () =>   GameObject hairGO = Mohawk"), 1);

    // A hair style without a template empties the container.
    EXPECT_EQ(two.hairContainer->transform().childCount(), 0);
    EXPECT_EQ(log.Count(LogLevel::Info, "Player_2SetUp () =>  NO HAIR..."), 1);
}

TEST(EmotionController, BlinksFirstAfterFiveSecondsThenEveryTwoToSevenSeconds) {
    // A fixed seed makes the random blink periods the same on every run.
    Random::InitState(7);
    Scene scene;
    Fighter f(scene, "Player_1");
    scene.Tick(0.01f);
    EXPECT_TRUE(f.opened->activeSelf());
    EXPECT_FALSE(f.closed->activeSelf());
    EXPECT_FALSE(f.died->activeSelf());

    // Step in 0.01 s frames and time each phase.
    std::vector<float> openPeriods, closedPeriods;
    float since = 0;
    bool wasClosed = false;
    // 6000 frames of 0.01 s cover 60 s. Even if every later pause lasted the full 7 s, eight open
    // phases would end in that time, so the five asked for below leave room.
    for (int i = 0; i < 6000; ++i) {
        scene.Tick(0.01f);
        since += 0.01f;
        const bool isClosed = f.closed->activeSelf();
        ASSERT_NE(isClosed, f.opened->activeSelf());
        // The time counted so far belongs to the phase that has just ended. When the eyes first
        // close after about 5 s, that value goes to the open periods and counting starts again
        // from 0.
        if (isClosed != wasClosed) {
            (wasClosed ? closedPeriods : openPeriods).push_back(since);
            since = 0;
            wasClosed = isClosed;
        }
    }
    ASSERT_GE(openPeriods.size(), 5u);
    EXPECT_NEAR(openPeriods[0], 5.0f, 0.03f);
    for (float closedFor : closedPeriods) EXPECT_NEAR(closedFor, 0.21f, 0.015f);
    // Starts at 1 because the first period is the fixed 5 s checked above. The others may miss a
    // whole second by a few frames: 3.02 rounds to 3 and passes, 3.4 fails.
    for (size_t i = 1; i < openPeriods.size(); ++i) {
        EXPECT_NEAR(f.eyes->eyeBlinkPeriod, std::round(f.eyes->eyeBlinkPeriod), 1e-6f);
        const float whole = std::round(openPeriods[i]);
        EXPECT_NEAR(openPeriods[i], whole, 0.03f) << i;
        EXPECT_GE(whole, 2.0f);
        EXPECT_LE(whole, 7.0f);
    }
}

TEST(EmotionController, WithoutClosedEyesTheEyesNeverBlink) {
    Scene scene;
    Fighter f(scene, "Player_1", /*withClosedEye=*/false);
    // 1000 frames of 0.016 s are 16 s, so the first blink would have been due long before. The
    // fall afterwards shows that the defeated eyes do not depend on the closed model.
    for (int i = 0; i < 1000; ++i) scene.Tick(0.016f);
    EXPECT_TRUE(f.opened->activeSelf());
    EXPECT_FALSE(f.eyes->eyeClosed);
    f.player->FallIntoTheAbyss();
    EXPECT_TRUE(f.died->activeSelf());
}
