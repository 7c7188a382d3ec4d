/*
 * Takes one panel through hide, show, show again and hide, with callbacks that log what isShown()
 * says at that moment, so the final log proves the order of events and that the first hide ran
 * nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "game/gameflow/panel.h"

using namespace engine;
using namespace game;

TEST(GenericPanel, ContentIsActiveExactlyWhileShownAndHidingAHiddenPanelDoesNothing) {
    Scene scene;
    auto* panel = scene.CreateGameObject("Panel")->AddComponent<GenericPanel>();
    GameObject* content = scene.CreateGameObject("Content", &panel->transform());
    content->SetActive(false);
    panel->content = content;
    std::vector<std::string> calls;

    panel->Hide([&] { calls.push_back("hide while hidden"); });
    EXPECT_TRUE(calls.empty());
    panel->Show([&] { calls.push_back(panel->isShown() ? "shown" : "not shown"); });
    EXPECT_TRUE(content->activeSelf());
    panel->Show(nullptr); // again: no check, no harm
    // This callback still finds the panel shown because hiding runs it before clearing the flag,
    // whereas showing sets the flag first.
    panel->Hide([&] { calls.push_back(panel->isShown() ? "still shown" : "hidden"); });
    EXPECT_FALSE(content->activeSelf());
    EXPECT_FALSE(panel->isShown());
    EXPECT_EQ(calls, (std::vector<std::string>{"shown", "still shown"}));

    // A panel without content only keeps its flag.
    auto* bare = scene.CreateGameObject("Bare")->AddComponent<GenericPanel>();
    bare->Show();
    EXPECT_TRUE(bare->isShown());
}
