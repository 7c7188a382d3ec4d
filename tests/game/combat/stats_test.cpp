/*
 * Checks the stat system from single values up to the controller that owns them. A StatDatabase of
 * definitions goes to a StatController, whose first frame creates and initialises the stats; the
 * tests then look them up by name. Plain stats derive their value from base, maximum and
 * modifiers, while health also keeps a current value that modifiers move between 0 and that
 * maximum. The last tests cover a controller without a database, clashing names and destruction.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/combat/stats.h"

using namespace engine;
using namespace game;

namespace {

// Each definition is copied into a shared pointer of its own, in the order given. That order
// counts where names clash, because stats before the clash are added and later ones are not.
std::shared_ptr<StatDatabase> Db(std::vector<StatDefinition> defs) {
    auto db = std::make_shared<StatDatabase>();
    for (auto& d : defs) db->stats.push_back(std::make_shared<StatDefinition>(d));
    return db;
}

// A controller on a fresh object, started by one frame.
StatController* Started(Scene& scene, std::shared_ptr<StatDatabase> db) {
    auto* c = scene.CreateGameObject("Fighter")->AddComponent<StatController>();
    // The database has to be in place before the tick, since the first frame builds the stats from
    // it and logs an error if there is none.
    c->SetStatDatabase(std::move(db));
    scene.Tick(0.016f);
    return c;
}

// Yields null both when no such stat exists and when it is not a Health, so callers check the
// result before using it.
Health* HealthOf(StatController* c) { return dynamic_cast<Health*>(c->GetStat("Health")); }

}  // namespace

TEST(Stats, ValueIsTheBaseClampedByTheMaximumOnly) {
    // A maximum of -1 means no cap, whereas 0 is a real cap that turns 10 into 0. There is no
    // lower limit for a plain stat: -5 stays -5, and 150 with a maximum of 100 becomes 100.
    struct Case {
        int base, max, expected;
    };
    for (const Case c :
         {Case{100, -1, 100}, Case{150, 100, 100}, Case{-5, 100, -5}, Case{10, 0, 0}, Case{99, 100, 99}}) {
        Scene scene;
        auto* ctl = Started(scene, Db({{"Speed", c.base, c.max}}));
        ASSERT_TRUE(ctl->isInitialized());
        EXPECT_EQ(ctl->GetStat("Speed")->value(), c.expected) << c.base << "/" << c.max;
    }
}

TEST(Stats, AdditiveModifiersApplyBeforeMultiplicativeAndOverrideIsSkipped) {
    auto def = std::make_shared<StatDefinition>("Power", 10);
    Stat stat(def, nullptr);
    // The multiplier is listed first on purpose. Adding before multiplying gives (10 + 5) * 2 =
    // 30, while list order would give 10 * 2 + 5 = 25. An applied override would show as a value
    // near 1000.
    stat.modifiers() = {StatModifier(2, ModifierOperationType::Multiplicative),
                        StatModifier(5, ModifierOperationType::Additive),
                        StatModifier(1000, ModifierOperationType::Override)};
    int changes = 0;
    stat.valueChanged += [&] { ++changes; };
    stat.Initialize();
    EXPECT_EQ(stat.value(), 30);
    stat.Initialize();
    EXPECT_EQ(changes, 1);  // unchanged value raises nothing

    // Huge factors saturate instead of wrapping around.
    stat.modifiers() = {StatModifier(std::numeric_limits<int>::max(), ModifierOperationType::Multiplicative),
                        StatModifier(std::numeric_limits<int>::max(), ModifierOperationType::Multiplicative)};
    // 10 times the int maximum twice over exceeds even a signed 64-bit integer, so a wider type
    // alone would not be enough to keep this result from wrapping.
    stat.Initialize();
    EXPECT_EQ(stat.value(), std::numeric_limits<int>::max());
}

TEST(Stats, HealthStartsFullWithoutAnnouncingIt) {
    Scene scene;
    auto* ctl = scene.CreateGameObject("F")->AddComponent<StatController>();
    ctl->SetStatDatabase(Db({{"HEALTH", 100, -1}, {"Speed", 3, -1}}));
    int initialized = 0;
    // Subscribed before the tick, because the event is raised in the first frame and would be
    // missed afterwards.
    ctl->initialized += [&] { ++initialized; };
    scene.Tick(0.016f);
    Health* h = HealthOf(ctl);  // the name in capitals still makes the health stat, found as "Health"
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->value(), 100);
    EXPECT_EQ(h->currentValue(), 100);
    EXPECT_EQ(initialized, 1);
    // Only the name decides the kind: a stat called "Speed" from the same database is a plain one.
    EXPECT_EQ(dynamic_cast<Health*>(ctl->GetStat("Speed")), nullptr);
}

TEST(Stats, HealthModifiersClampToZeroAndTheMaximum) {
    // Results are clamped to 0 and 100, and changed compares the clamped result with the start. An
    // override of 500 at 100 ends at 100 and so counts as no change, while 100 times -1 is -100
    // and ends at 0. Adding the int extremes to 50 must not wrap, and a type outside the enum
    // leaves the value alone.
    struct Case {
        int start;
        ModifierOperationType type;
        int magnitude;
        int expected;
        bool changed;
    };
    using T = ModifierOperationType;
    const int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    for (const Case c : {Case{100, T::Additive, -30, 70, true}, Case{20, T::Additive, -30, 0, true},
                         Case{90, T::Additive, 30, 100, true}, Case{100, T::Additive, 0, 100, false},
                         Case{100, T::Override, 500, 100, false}, Case{100, T::Multiplicative, -1, 0, true},
                         Case{50, T::Multiplicative, 2, 100, true}, Case{50, T::Additive, kMax, 100, true},
                         Case{50, T::Additive, kMin, 0, true}, Case{50, T::Multiplicative, kMax, 100, true},
                         Case{50, static_cast<T>(7), 10, 50, false}}) {
        Scene scene;
        Health* h = HealthOf(Started(scene, Db({{"Health", 100, -1}})));
        ASSERT_NE(h, nullptr);
        // Health starts full, so other starting values are set with an override, before the
        // counters are attached, to keep this step out of the counts.
        if (c.start != 100) h->ApplyModifier(StatModifier(c.start, T::Override));
        int changes = 0, applied = 0;
        h->currentValueChanged += [&] { ++changes; };
        h->appliedModifier += [&](const StatModifier&) { ++applied; };
        h->ApplyModifier(StatModifier(c.magnitude, c.type));
        EXPECT_EQ(h->currentValue(), c.expected) << c.start << " " << int(c.type) << " " << c.magnitude;
        EXPECT_EQ(changes, c.changed ? 1 : 0);
        EXPECT_EQ(applied, 1);  // raised whether or not the value changed
    }
}

TEST(Stats, AHealthModifierIsTheDamageEvent) {
    Scene scene;
    GameObject* attacker = scene.CreateGameObject("Attacker");
    auto* weapon = attacker->AddComponent<StatController>();
    HealthModifier hit(-10, ModifierOperationType::Additive, weapon, false, attacker);
    // Read through the interface to show that one object serves both as the modifier applied to
    // health and as the damage event.
    const IDamage& damage = hit;
    EXPECT_EQ(damage.magnitude(), -10);
    EXPECT_EQ(damage.instigator(), attacker);
    EXPECT_EQ(damage.source(), weapon);
    EXPECT_FALSE(damage.isCriticalHit());
    EXPECT_EQ(hit.ToString(), "-10");
    scene.Destroy(attacker);
    scene.Tick(0.016f);
    EXPECT_EQ(damage.instigator(), nullptr);  // reads none once its object is gone
}

TEST(StatController, MissingDatabaseLogsAndStaysUninitialised) {
    Scene scene;
    LogCapture log;
    int initialized = 0;
    auto* c = scene.CreateGameObject("F")->AddComponent<StatController>();
    c->initialized += [&] { ++initialized; };
    scene.Tick(0.016f);
    EXPECT_FALSE(c->isInitialized());
    EXPECT_EQ(initialized, 0);
    // The first frame reports the missing database once, and initialized is not raised.
    EXPECT_EQ(log.Count(LogLevel::Error, "m_StatDatabase == null"), 1);
}

TEST(StatController, NamesEqualIgnoringCaseStopInitialisationWithoutThrowing) {
    Scene scene;
    LogCapture log;
    int initialized = 0;
    auto* c = scene.CreateGameObject("F")->AddComponent<StatController>();
    // "Health" and "health" collide in the third place. "Speed" comes before the clash and is
    // added, while "Armor" comes after it and is never reached.
    c->SetStatDatabase(Db({{"Speed", 3, -1}, {"Health", 100, -1}, {"health", 50, -1}, {"Armor", 1, -1}}));
    c->initialized += [&] { ++initialized; };
    EXPECT_NO_THROW(scene.Tick(0.016f));
    EXPECT_FALSE(c->isInitialized());
    EXPECT_EQ(initialized, 0);
    EXPECT_EQ(log.Count(LogLevel::Error, "same key"), 1);
    ASSERT_NE(c->GetStat("Speed"), nullptr);
    EXPECT_EQ(c->GetStat("Speed")->value(), 0);  // added, never initialised
    EXPECT_EQ(c->GetStat("Armor"), nullptr);
    scene.Tick(0.016f);  // the frame loop keeps running
}

TEST(StatController, DestructionAnnouncesWillUninitialize) {
    Scene scene;
    auto* c = Started(scene, Db({{"Health", 100, -1}}));
    int calls = 0;
    // Attached after the start, so only the destruction below can raise it, and it has to do so
    // exactly once.
    c->willUninitialize += [&] { ++calls; };
    scene.Destroy(&c->gameObject());
    scene.Tick(0.016f);
    EXPECT_EQ(calls, 1);
}
