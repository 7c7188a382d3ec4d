/*
 * Checks how a character turns changes of its health stat into events, a state and log lines. A
 * fixture builds a scene with a StatController and a CombatableCharacter on one object, records
 * the character's events as strings, and runs one frame so that the stats start. The tests then
 * send modifiers through TakeDamage, or straight to the stat to go around the character, and
 * compare the recorded events, the health and the captured log. Further cases cover falling,
 * disabling, and stats that are absent or destroyed early.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/combat/combatable_character.h"
#include "game/combat/stats.h"

using namespace engine;
using namespace game;

namespace {

// Builds a database with a single stat. Passing another name than "Health" gives a character whose
// stats start normally but which has no health to find. The -1 maximum sets no cap, so the stat's
// value is the base itself.
std::shared_ptr<StatDatabase> HealthDb(int health, const std::string& statName = "Health") {
    auto db = std::make_shared<StatDatabase>();
    db->stats.push_back(std::make_shared<StatDefinition>(statName, health, -1));
    return db;
}

// Takes damage as a positive number and negates it, since modifiers are signed: Hit(10) has
// magnitude -10, and Hit(0) has magnitude 0.
HealthModifier Hit(int damage) { return HealthModifier(-damage, ModifierOperationType::Additive, {}, false, {}); }

// A character whose stats start in the first frame, as on the fighter template.
struct Character {
    Scene scene;
    GameObject* go = nullptr;
    StatController* stats = nullptr;
    CombatableCharacter* character = nullptr;
    std::vector<std::string> events;  // what subscribers saw, in order

    // The order matters: the database is set and every handler is added before the tick, because
    // the first frame starts the stats and raises initialized. The handlers capture this, so the
    // fixture has to stay at one address for as long as the character can raise events.
    explicit Character(int health, const std::string& statName = "Health") {
        go = scene.CreateGameObject("Zombie (3)");
        stats = go->AddComponent<StatController>();
        stats->SetStatDatabase(HealthDb(health, statName));
        character = go->AddComponent<CombatableCharacter>();
        character->healthChanged += [this] { events.push_back("healthChanged"); };
        character->maxHealthChanged += [this] { events.push_back("maxHealthChanged"); };
        character->initialized += [this] { events.push_back("initialized"); };
        character->onDefeated +=
            [this](IDamageable& d) { events.push_back(&d == character ? "onDefeated(self)" : "onDefeated(other)"); };
        character->healed += [this](int amount) { events.push_back("healed " + std::to_string(amount)); };
        scene.Tick(0.016f);
    }
    // Compares whole strings, so an event that carries an amount must be asked for with it, as in
    // "healed 5".
    int Count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
};

}  // namespace

TEST(CombatableCharacter, BecomesInitialisedWhenItsStatsStart) {
    Character c(100);
    EXPECT_TRUE(c.character->isInitialized());
    EXPECT_EQ(c.character->health(), 100);
    EXPECT_EQ(c.character->maxHealth(), 100);
    EXPECT_EQ(c.character->state(), CombatableCharacter::State::PREPARE);
    EXPECT_EQ(c.Count("initialized"), 1);
}

TEST(CombatableCharacter, ALethalHitDefeatsOnceAndLaterHitsOnlyReachTheStat) {
    Character c(10);
    LogCapture log;
    int applied = 0;
    // Counts modifiers at the stat itself, which tells a hit that reached the stat apart from one
    // the character reacted to.
    dynamic_cast<Health*>(c.stats->GetStat("Health"))->appliedModifier += [&](const StatModifier&) { ++applied; };
    // Drops what the first frame recorded, so that the comparison below can demand the exact list
    // and order.
    c.events.clear();
    c.character->onDefeated += [&](IDamageable&) {
        // Raised before the log line.
        EXPECT_EQ(log.Count(LogLevel::Info, "Defeated"), 0);
    };

    c.character->TakeDamage(Hit(10));
    EXPECT_EQ(c.events, (std::vector<std::string>{"healthChanged", "onDefeated(self)"}));
    EXPECT_EQ(c.character->health(), 0);
    EXPECT_TRUE(c.character->isDefeated());
    EXPECT_EQ(c.character->state(), CombatableCharacter::State::DEAD);
    EXPECT_EQ(log.Count(LogLevel::Info, "Zombie (3) Defeated caused by Health = 0"), 1);

    c.character->TakeDamage(Hit(10));
    // The second hit leaves health at 0 and finds the character already dead, so no event is
    // added, although the stat has now applied two modifiers.
    EXPECT_EQ(c.events.size(), 2u);
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(log.Count(LogLevel::Info, "Defeated"), 1);
}

TEST(CombatableCharacter, DamageAndHealingOutcomes) {
    // The health field is both the starting value and the maximum, and magnitude is signed. With
    // 10 and -30 the sum of -20 is clamped to 0 and defeats. Magnitude 0 defeats at 0 health but
    // does nothing at 100. With 0 and 5 the maximum keeps health at 0, yet healing is still
    // announced.
    struct Case {
        int health;
        int magnitude;
        int expectedHealth;
        bool defeated;
        bool healed;
    };
    // A character with 0 maximum starts at 0 health without being defeated.
    for (const Case k : {Case{10, -30, 0, true, false}, Case{10, -4, 6, false, false}, Case{0, 0, 0, true, false},
                         Case{0, 5, 0, false, true}, Case{100, 0, 100, false, false}}) {
        Character c(k.health);
        LogCapture log;
        c.events.clear();
        c.character->TakeDamage(HealthModifier(k.magnitude, ModifierOperationType::Additive, {}, false, {}));
        const std::string label = std::to_string(k.health) + " " + std::to_string(k.magnitude);
        EXPECT_EQ(c.character->health(), k.expectedHealth) << label;
        EXPECT_EQ(c.character->isDefeated(), k.defeated) << label;
        EXPECT_EQ(c.Count("onDefeated(self)"), k.defeated ? 1 : 0) << label;
        // The healed event carries the magnitude that was asked for, not the health gained: in the
        // 0 and 5 case it reports 5 although nothing was restored.
        EXPECT_EQ(c.Count("healed " + std::to_string(k.magnitude)), k.healed ? 1 : 0) << label;
    }
}

TEST(CombatableCharacter, TakeDamageCopiesTheDamageIntoAnAdditiveModifier) {
    Character c(100);
    auto* attacker = c.scene.CreateGameObject("Player_1");
    auto* weapon = attacker->AddComponent<StatController>();  // any engine object serves as source
    // The type is deliberately not Additive. Multiplying 100 by -25 would end at 0 after clamping,
    // while adding -25 gives the 75 expected at the end.
    HealthModifier raw(-25, ModifierOperationType::Multiplicative, Handle<Object>(weapon), true,
                       Handle<GameObject>(attacker));
    const StatModifier* seen = nullptr;
    HealthModifier copy;
    dynamic_cast<Health*>(c.stats->GetStat("Health"))->appliedModifier += [&](const StatModifier& m) {
        // The address is kept only for comparison and is not dereferenced later, because the
        // modifier may not outlive the call; the contents are checked on the copy.
        seen = &m;
        copy = dynamic_cast<const HealthModifier&>(m);
    };
    c.character->TakeDamage(raw);
    ASSERT_NE(seen, nullptr);
    // A different address shows that the stat received a modifier made by TakeDamage and not the
    // caller's object.
    EXPECT_NE(seen, static_cast<const StatModifier*>(&raw));
    EXPECT_EQ(copy.type(), ModifierOperationType::Additive);
    EXPECT_EQ(copy.magnitude(), -25);
    EXPECT_TRUE(copy.isCriticalHit());
    EXPECT_EQ(copy.instigator(), attacker);
    EXPECT_EQ(copy.source(), weapon);
    EXPECT_EQ(c.character->health(), 75);
}

TEST(CombatableCharacter, AFallDefeatsAtFullHealthOnlyOnce) {
    Character c(100);
    LogCapture log;
    c.events.clear();
    c.character->FallIntoTheAbyss();
    EXPECT_TRUE(c.character->isDefeated());
    EXPECT_EQ(c.character->state(), CombatableCharacter::State::DEAD);
    // A fall defeats through the state alone and leaves the stat untouched, so isDefeated cannot
    // be derived from health being 0.
    EXPECT_EQ(c.character->health(), 100);
    EXPECT_EQ(log.Count(LogLevel::Info, "Zombie (3) Defeated caused by FallIntoTheAbyss"), 1);

    c.character->FallIntoTheAbyss();
    // This hit is large enough to empty the health, which gives a second possible cause of defeat;
    // the counts below must still be 1.
    c.character->TakeDamage(Hit(100));
    EXPECT_EQ(c.Count("onDefeated(self)"), 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "Defeated"), 1);
}

TEST(CombatableCharacter, DisablingWithdrawsItsSubscriptionsAndReenablingRestoresThem) {
    std::vector<std::string> seen;  // outlives the character, which still reports at teardown
    Character c(100);
    c.character->willUninitialize += [&] { seen.push_back("willUninitialize"); };
    c.character->SetEnabled(false);
    EXPECT_EQ(seen, std::vector<std::string>{"willUninitialize"});
    EXPECT_TRUE(c.character->isInitialized());  // not cleared
    c.events.clear();
    // Applied to the stat directly, so health really drops to 0 while the disabled character is
    // not listening and therefore records neither a change nor a defeat.
    dynamic_cast<Health*>(c.stats->GetStat("Health"))->ApplyModifier(Hit(100));
    EXPECT_TRUE(c.events.empty());
    EXPECT_FALSE(c.character->isDefeated());

    c.character->SetEnabled(true);
    c.character->TakeDamage(Hit(0));  // at 0 health, magnitude 0 counts as damage
    EXPECT_TRUE(c.character->isDefeated());
}

TEST(CombatableCharacter, MissingStatsAreReportedAndNeverCrash) {
    {
        // First case: the object has no StatController at all. The log is captured before the
        // first frame because that frame already reports the problem.
        LogCapture log;
        Scene scene;
        auto* go = scene.CreateGameObject("Lonely");
        auto* character = go->AddComponent<CombatableCharacter>();
        scene.Tick(0.016f);
        EXPECT_EQ(log.Count(LogLevel::Error, "Lonely"), 1);
        character->TakeDamage(Hit(10));
        character->SetEnabled(false);
        EXPECT_FALSE(character->isInitialized());
        EXPECT_EQ(character->health(), 0);
        EXPECT_EQ(character->maxHealth(), 0);
        // One error came from the first frame, so damage, disabling and the getters together may
        // add just one more.
        EXPECT_EQ(log.Count(LogLevel::Error, "Lonely"), 2);
    }
    {
        LogCapture log;
        // Second case: a controller is present but its only stat is "Speed". The capture has to
        // exist before the fixture, whose constructor runs the frame that logs the error.
        Character c(100, "Speed");
        EXPECT_FALSE(c.character->isInitialized());
        EXPECT_EQ(log.Count(LogLevel::Error, "Zombie (3) has no \"Health\" stat"), 1);
        c.character->TakeDamage(Hit(10));
        EXPECT_FALSE(c.character->isDefeated());
        EXPECT_EQ(log.Count(LogLevel::Error, "Zombie (3)"), 2);
    }
}

TEST(CombatableCharacter, SurvivesItsStatControllerBeingDestroyedFirst) {
    std::vector<std::string> seen;  // outlives the character, which still reports at teardown
    Character c(100);
    c.character->willUninitialize += [&] { seen.push_back("willUninitialize"); };
    // Only the component is destroyed, so the character lives on without its stats. It has to
    // announce willUninitialize by the end of the next tick, once.
    c.scene.Destroy(c.stats);
    c.scene.Tick(0.016f);
    EXPECT_EQ(seen, std::vector<std::string>{"willUninitialize"});
    LogCapture log;
    c.character->TakeDamage(Hit(10));
    c.scene.Destroy(c.go);
    c.scene.Tick(0.016f);
    // The single error covers both the damage without stats and the destruction of the whole
    // object afterwards.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}
