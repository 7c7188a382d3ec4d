// The main menu's ONLINE panel: opening it, the code entry from the keyboard, and what it hands
// to the app.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/platform/input.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/ui/online_panel.h"
#include "tests/game/ui/game_ui_fixture.h"

namespace uitest {
namespace {

using engine::Input;
using engine::Key;
using game::OnlinePanel;

class OnlineMenuTest : public GameUiTest {
protected:
    void SetUp() override {
        GameUiTest::SetUp();
        OnlinePanel::onlineHost = [this](const std::string& code) { asked.push_back(code); };
    }
    void TearDown() override {
        OnlinePanel::onlineHost = nullptr;
        GameUiTest::TearDown();
    }
    // One key pressed and let go, a frame each.
    void Press(Key key) {
        for (bool down : {true, false}) {
            Input::BeginFrame();
            Input::KeyChange(key, down);
            scene->Tick(1.0f / 60.0f);
        }
    }
    std::string Slots(const OnlinePanel& p) const {
        std::string s;
        for (const auto& t : p.slots) s += t->text;
        return s;
    }
    OnlinePanel* Open() {
        auto* button = Find("Online");
        auto* panel = scene->FindObjectOfType<OnlinePanel>();
        EXPECT_TRUE(button && panel) << "the menu has ONLINE when the app plays online";
        if (!button || !panel) return nullptr;
        Click(button->GetComponent<engine::Button>());
        return panel;
    }
    std::vector<std::string> asked;
};

TEST_F(OnlineMenuTest, OnlineOpensThePanelAndBackReturnsToTheMainMenu) {
    Build();
    OnlinePanel* p = Open();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isShown());
    EXPECT_FALSE(Shown(gm->mainMenuPanel));
    EXPECT_TRUE(p->choice->activeSelf());
    EXPECT_FALSE(p->entering());
    // From the code entry BACK goes to the choice, from there to the menu.
    Click(p->joinRoomButton.get());
    EXPECT_TRUE(p->entering());
    Click(p->entryBackButton.get());
    EXPECT_TRUE(p->isShown());
    EXPECT_FALSE(p->entering());
    Click(p->backButton.get());
    EXPECT_FALSE(p->isShown());
    EXPECT_TRUE(Shown(gm->mainMenuPanel));
    EXPECT_TRUE(asked.empty());
    // It opens again at the choice; Escape goes back the same way.
    ASSERT_EQ(Open(), p);
    EXPECT_TRUE(p->isShown());
    EXPECT_FALSE(p->entering());
    Click(p->joinRoomButton.get());
    Press(Key::Escape);
    EXPECT_TRUE(p->isShown());
    EXPECT_FALSE(p->entering());
    Press(Key::Escape);
    EXPECT_FALSE(p->isShown());
    EXPECT_TRUE(Shown(gm->mainMenuPanel));
}

TEST_F(OnlineMenuTest, CreateRoomAsksTheAppForANewRoom) {
    Build();
    OnlinePanel* p = Open();
    ASSERT_NE(p, nullptr);
    Click(p->createButton.get());
    EXPECT_EQ(asked, std::vector<std::string>{""});
}

TEST_F(OnlineMenuTest, TheCodeIsTypedOnTheKeyboardAndJoinsOnlyWhenComplete) {
    Build();
    OnlinePanel* p = Open();
    ASSERT_NE(p, nullptr);
    Click(p->joinRoomButton.get());
    EXPECT_EQ(Slots(*p), "______");
    for (Key k : {Key::A, Key::B, Key::Num3, Key::Space, Key::X}) Press(k); // Space is no code letter
    EXPECT_EQ(p->code(), "AB3X");
    EXPECT_EQ(Slots(*p), "AB3X__");
    EXPECT_FALSE(p->joinButton->interactable);
    Click(p->joinButton.get());
    Press(Key::Return);
    EXPECT_TRUE(asked.empty()) << "an incomplete code joins nothing";
    Press(Key::Backspace);
    EXPECT_EQ(p->code(), "AB3");
    Click(p->eraseButton.get());
    EXPECT_EQ(p->code(), "AB");
    for (Key k : {Key::C, Key::D, Key::E, Key::F, Key::G}) Press(k); // the seventh is ignored
    EXPECT_EQ(Slots(*p), "ABCDEF");
    EXPECT_TRUE(p->joinButton->interactable);
    Click(p->joinButton.get());
    EXPECT_EQ(asked, std::vector<std::string>{"ABCDEF"});
}

TEST_F(OnlineMenuTest, WithoutTheAppsOnlineThereIsNoOnlineButton) {
    OnlinePanel::onlineHost = nullptr;
    Build();
    EXPECT_EQ(Find("Online"), nullptr);
    EXPECT_EQ(scene->FindObjectOfType<OnlinePanel>(), nullptr);
}

} // namespace
} // namespace uitest
