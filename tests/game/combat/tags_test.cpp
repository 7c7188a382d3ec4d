/*
 * Checks that a TagController counts how often a tag was added, so that several sources can grant
 * the same tag and it lasts until the final one is removed. Default tags enter through the same
 * count in the first frame, and the events fire only when a tag appears or disappears.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/combat/tag_controller.h"

using namespace engine;
using namespace game;

TEST(Tags, DefaultTagsAreCountedFromStart) {
    Scene scene;
    auto* t = scene.CreateGameObject("Blade")->AddComponent<TagController>();
    t->defaultTags = {"metal", "metal"};
    std::vector<std::string> added, removed;
    t->tagAdded += [&](const std::string& s) { added.push_back(s); };
    t->tagRemoved += [&](const std::string& s) { removed.push_back(s); };
    EXPECT_FALSE(t->Contains("metal"));  // empty before start
    scene.Tick(0.016f);
    EXPECT_TRUE(t->Contains("metal"));
    // The two entries raise the count to 2 but are announced once; the first removal below brings
    // it to 1 in silence.
    EXPECT_EQ(added, std::vector<std::string>{"metal"});
    t->RemoveTag("metal");
    EXPECT_TRUE(t->Contains("metal"));
    EXPECT_TRUE(removed.empty());
    t->RemoveTag("metal");
    EXPECT_FALSE(t->Contains("metal"));
    EXPECT_EQ(removed, std::vector<std::string>{"metal"});
    LogCapture log;
    t->RemoveTag("metal");
    EXPECT_EQ(log.Count(LogLevel::Warning, "Attempting to remove a tag that does not exist!"), 1);
}

TEST(Tags, RequirementsAndCaseSensitivity) {
    Scene scene;
    auto* t = scene.CreateGameObject("Floor")->AddComponent<TagController>();
    // Works without a tick, so tags can be added before the controller has started.
    t->AddTag("ground");
    EXPECT_TRUE(t->SatisfiesRequirements({}, {}));
    EXPECT_FALSE(t->SatisfiesRequirements({}, {"ground"}));
    EXPECT_FALSE(t->ContainsAll({"ground", "Ground"}));
    // An empty list is satisfied for "all" but not for "any", since there is nothing to miss and
    // nothing to find.
    EXPECT_TRUE(t->ContainsAll({}));
    EXPECT_FALSE(t->ContainsAny({}));
    EXPECT_TRUE(t->ContainsAny({"Ground", "ground"}));

    const auto before = t->tags();
    t->AddTag("metal");
    EXPECT_EQ(before, std::vector<std::string>{"ground"});  // a snapshot, not a view
    EXPECT_EQ(t->tags().size(), 2u);
}
