// The main menu's ONLINE panel: opening it, the code entry from the keyboard and the keypad, what
// it hands to the app, and the errors the app hands back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/ui/ui_kit.h"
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
    OnlinePanel* OpenEntry() {
        OnlinePanel* p = Open();
        if (p) Click(p->joinRoomButton.get());
        return p;
    }
    static std::string TextOf(const engine::Handle<engine::Text>& t) { return t ? t->text : "(none)"; }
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

// Typed characters ('<' erases), on the keyboard's path and, for what the keypad has, on the
// keypad: the code kept and whether JOIN takes it.
TEST_F(OnlineMenuTest, TheCodeTakesOnlyItsAlphabetUpToItsLengthFromTheKeyboardAndTheKeypad) {
    struct Case {
        const char* typed;
        const char* code;
        bool joins;
    };
    const Case cases[] = {
        {"abc234", "ABC234", true},       // lower case counts as upper
        {"I0O1", "", false},              // the letters and digits a code never has
        {" -_!\n\x80", "", false},        // no letters at all
        {"K7M9A2Z", "K7M9A2", true},      // the seventh is past the code
        {"HJKLMN<", "HJKLM", false},      // erased back to incomplete
        {"AB<<<C", "C", false},           // erasing an empty code does nothing
        {"ZY98XW<<VU", "ZY98VU", true},
    };
    Build();
    OnlinePanel* p = OpenEntry();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->entering());
    // One key a letter of the alphabet, labelled with it.
    for (int i = 0; i < OnlinePanel::kKeyCount; ++i) {
        ASSERT_TRUE(p->keys[i]) << i;
        engine::Text* label = content::ui::LabelOf(*p->keys[i]);
        EXPECT_EQ(label ? label->text : "", std::string(1, OnlinePanel::kCodeAlphabet[i]));
    }
    for (bool keypad : {false, true})
        for (const Case& c : cases) {
            const std::string what = std::string(keypad ? "keypad: " : "keyboard: ") + c.typed;
            p->ShowEntry();
            for (const char* t = c.typed; *t; ++t) {
                if (*t == '<') {
                    Click(p->eraseButton.get());
                    continue;
                }
                if (!keypad) {
                    p->Type(*t);
                    continue;
                }
                // The keypad has upper case keys of the alphabet only; anything else is not there to tap.
                const char upper = static_cast<char>(*t >= 'a' && *t <= 'z' ? *t - 'a' + 'A' : *t);
                const std::size_t key = OnlinePanel::kCodeAlphabet.find(upper);
                if (key != std::string_view::npos) Click(p->keys[key].get());
            }
            EXPECT_EQ(p->code(), c.code) << what;
            std::string slots = c.code;
            slots.resize(OnlinePanel::kCodeLength, '_');
            EXPECT_EQ(Slots(*p), slots) << what;
            EXPECT_EQ(p->joinButton->interactable, c.joins) << what;
            asked.clear();
            Click(p->joinButton.get());
            EXPECT_EQ(asked, c.joins ? std::vector<std::string>{c.code} : std::vector<std::string>{}) << what;
        }
    // The keyboard refuses the same letters.
    p->ShowEntry();
    for (Key k : {Key::I, Key::O, Key::Num0, Key::Num1, Key::Q}) Press(k);
    EXPECT_EQ(p->code(), "Q");
}

TEST_F(OnlineMenuTest, AFailedJoinShowsTheMessageAtTheEntryWithTheCodeKept) {
    Build();
    OnlinePanel* p = OpenEntry();
    ASSERT_NE(p, nullptr);
    const std::string hint = TextOf(p->entryMessage);
    for (char c : std::string("HJK234")) p->Type(c);
    Click(p->joinButton.get());
    ASSERT_EQ(asked, std::vector<std::string>{"HJK234"});
    // The app answers while the panel is still up.
    OnlinePanel::ShowError("no room has this code");
    Frame();
    EXPECT_TRUE(p->entering());
    EXPECT_EQ(p->code(), "HJK234");
    EXPECT_EQ(TextOf(p->entryMessage), "No room has this code");
    // Changing the code is trying again: the hint is back.
    Click(p->eraseButton.get());
    EXPECT_EQ(p->error(), "");
    EXPECT_EQ(TextOf(p->entryMessage), hint);

    // The app built the menus anew before it answered (the window's online duel runs a scene of
    // its own): the new panel opens over the main menu where the player left off.
    Click(p->joinButton.get()); // incomplete: nothing asked
    p->Type('Q');
    Click(p->joinButton.get());
    ASSERT_EQ(asked.back(), "HJK23Q");
    Build();
    OnlinePanel::ShowError("the room is full");
    Frame();
    auto* fresh = scene->FindObjectOfType<OnlinePanel>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->entering());
    EXPECT_FALSE(Shown(gm->mainMenuPanel));
    EXPECT_EQ(fresh->code(), "HJK23Q");
    EXPECT_EQ(TextOf(fresh->entryMessage), "The room is full");
    // It was shown once: BACK twice leads to the menu, and the menu stays.
    Click(fresh->entryBackButton.get());
    Click(fresh->backButton.get());
    Frame(3);
    EXPECT_TRUE(Shown(gm->mainMenuPanel));
    EXPECT_FALSE(fresh->isShown());
}

TEST_F(OnlineMenuTest, AFailedCreateShowsTheMessageAtTheChoice) {
    Build();
    OnlinePanel* p = Open();
    ASSERT_NE(p, nullptr);
    Click(p->createButton.get());
    ASSERT_EQ(asked, std::vector<std::string>{""});
    Build(); // the menus again, after the window tried
    OnlinePanel::ShowError("the relay cannot be reached");
    Frame();
    auto* fresh = scene->FindObjectOfType<OnlinePanel>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->isShown());
    EXPECT_FALSE(fresh->entering());
    EXPECT_EQ(TextOf(fresh->choiceMessage), "The relay cannot be reached");
    // Trying again clears it.
    Click(fresh->joinRoomButton.get());
    Click(fresh->entryBackButton.get());
    EXPECT_EQ(TextOf(fresh->choiceMessage), "");
}

TEST_F(OnlineMenuTest, WithoutTheAppsOnlineThereIsNoOnlineButton) {
    OnlinePanel::onlineHost = nullptr;
    Build();
    EXPECT_EQ(Find("Online"), nullptr);
    EXPECT_EQ(scene->FindObjectOfType<OnlinePanel>(), nullptr);
}

} // namespace
} // namespace uitest
