/*
 * Builds the game's screens in code: widgets are created under one canvas, placed in canvas units,
 * and handed to the panel components that run them. AddGameUi is the way in; it registers the item
 * button templates, builds the panels in drawing order and stores most of them in the game
 * manager. The builders share a few helpers for panels, dialogs, titles and balances. Some
 * features appear only if the host program set the matching callback before the screens were
 * built. Placing follows one scheme: an anchor as a fraction of the parent, an offset, a size and
 * a pivot.
 */
#include "content/ui/game_ui.h"

#include <optional>

#include "content/ui/preview_mannequin.h"
#include "content/game_scene/game_scene.h"
#include "content/game_scene/match_replay.h"
#include "content/ui/ui_kit.h"
#include "engine/core/paths.h"
#include "engine/core/render_quality.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/ui/animator.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick_view.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/tweens.h"
#include "game/gameflow/game_manager.h"
#include "game/presentation/audio_manager.h"
#include "game/ui/edge_warning.h"
#include "game/ui/hud.h"
#include "game/ui/keys.h"
#include "game/ui/match_screens.h"
#include "game/ui/menu_panels.h"
#include "game/ui/online_panel.h"
#include "game/ui/player_customization_panel.h"
#include "game/ui/preview_player.h"
#include "game/ui/store_item_buttons.h"
#include "game/ui/welcome_panel.h"

namespace content {

using namespace engine;
using namespace content::ui;

namespace {

// The web pages the consent screen links to (authored).
constexpr const char* kPrivacyUrl = "https://www.brawlora.com/privacy";
constexpr const char* kTermsUrl = "https://www.brawlora.com/terms";

// A panel component on an always-active object, its content (hidden at creation) below it.
template <class P>
P* NewPanel(Scene& scene, Transform& canvas, const std::string& name, GameObject*& content) {
    // The panel component sits on the holder and not on the content it shows and hides, so it can
    // go on running while its content is inactive. Callers get the panel back and fill the content
    // object returned through the reference.
    GameObject* holder = scene.CreateGameObject(name, &canvas);
    holder->AddComponent<Widget>()->Stretch();
    content = scene.CreateGameObject("Content", &holder->transform());
    content->AddComponent<Widget>()->Stretch();
    P* panel = holder->AddComponent<P>();
    panel->_Id = name;
    panel->content = content;
    return panel;
}

// The content pops in whenever the panel shows (unscaled: menus animate while paused too).
void PopIn(GameObject& content) {
    // The animator is on the content itself. The trigger name "Show" is the link to whoever shows
    // the panel: it plays the clip added here as "Pop", so both strings have to stay in step.
    auto* animator = content.AddComponent<Animator>();
    animator->unscaledTime = true;
    animator->AddClip(tweens::Pop("Pop", 0.25f, 0.85f));
    animator->AddTrigger("Show", "Pop");
}

// Anchored to the top middle, with y as the distance from the parent's top. The box is 1.3 times
// the letter size high, so a size of 76 gets 98.8 units. Its width is fixed at 900, which narrower
// parents have to override.
Text* Title(Scene& scene, Transform& parent, const std::string& text, float y, float size = 76) {
    auto* t = Label(scene, parent, text, size);
    t->Place(Vec2(0.5f, 0), Vec2(0, y), Vec2(900, size * 1.3f), Vec2(0.5f, 0));
    t->effect = Text::Outline(4, Color(0, 0, 0, 0.6f));
    return t;
}

// Sits 22 units in from the top right corner. The caller connects it to a panel's field; nothing
// is attached to the click here.
Button* CloseButton(Scene& scene, Transform& panel) {
    Button* close = MakeButton(scene, panel, "Close", "X", palette::kRed, 52);
    close->Place(Vec2(1, 0), Vec2(-22, 22), Vec2(92, 92), Vec2(1, 0));
    return close;
}

// A dialog in a panel's content: the backdrop dimming the screen (in its own colour or the given
// one), the window of `size` in the middle with its title, and (with `popIn`) the pop as it shows.
// Returns the window.
Transform& DialogWindow(Scene& scene, GameObject& content, Vec2 size, const std::string& title, float titleY,
                        float titleSize, std::optional<Color> backdrop = std::nullopt, bool popIn = true) {
    // Created before the window because drawing follows creation order: the dimming lies under the
    // dialog and over whatever is behind the panel.
    Image* dim = Backdrop(scene, content.transform());
    if (backdrop) dim->color = *backdrop;
    Image* window = Panel(scene, content.transform(), "Window");
    window->Place(Vec2(0.5f, 0.5f), Vec2(0), size);
    if (popIn) PopIn(content);
    Title(scene, window->transform(), title, titleY, titleSize);
    // Returning the window's transform lets callers place their widgets relative to the window, so
    // resizing the dialog does not move items tied to its top.
    return window->transform();
}

// A pill with an icon and an amount; `label` receives the amount text.
Image* Badge(Scene& scene, Transform& parent, const std::string& name, const TexturePtr& icon, Text*& label) {
    Image* pill = Panel(scene, parent, name, Color(0, 0, 0, 0.45f), 40);
    // Touches pass through the pill to what lies behind; a button added to it later takes its own.
    pill->raycastTarget = false;
    auto* pic = Picture(scene, pill->transform(), "Icon", icon);
    pic->Place(Vec2(0, 0.5f), Vec2(12, 0), Vec2(62, 62), Vec2(0, 0.5f));
    label = Label(scene, pill->transform(), "0", 48);
    // The icon ends at 12 + 62 = 74, so a left margin of 84 keeps the amount 10 units clear of it.
    label->Stretch(84, 0, 20, 0);
    label->alignment = TextAlign::Left;
    return pill;
}

// Coin and gem balances that follow the progress record.
void Balances(Scene& scene, Transform& parent, const Vec2& anchor, const Vec2& at, Button** plusCoin,
              Button** plusGem) {
    // Two pills of 270 in a row of 560, one at each end, leave 20 between them. The anchor doubles
    // as the pivot, so the row grows inwards from whichever edge it is tied to.
    auto* row = Add<Widget>(scene, parent, "Balances");
    row->Place(anchor, at, Vec2(560, 84), anchor);
    Text* coins = nullptr;
    Text* gems = nullptr;
    Image* coin = Badge(scene, row->transform(), "Coins", icons::Coin(), coins);
    coin->Place(Vec2(0, 0), Vec2(0), Vec2(270, 84), Vec2(0, 0));
    // The component that follows the balance sits on the text's own object, so it needs no link to
    // the record or the panel from here.
    coins->gameObject().AddComponent<game::CoinAmountUI>()->coinAmountText = coins;
    Image* gem = Badge(scene, row->transform(), "Gems", icons::Gem(), gems);
    gem->Place(Vec2(1, 0), Vec2(0), Vec2(270, 84), Vec2(1, 0));
    gems->gameObject().AddComponent<game::GemAmountUI>()->amountText = gems;
    for (auto [pill, out] : {std::pair{coin, plusCoin}, std::pair{gem, plusGem}}) {
        // A null pointer from the caller means no plus button on that pill, which is how a screen
        // shows a balance without offering to add to it.
        if (!out) continue;
        *out = MakeButton(scene, pill->transform(), "Add", "+", palette::kGreen, 52);
        (*out)->Place(Vec2(1, 0.5f), Vec2(-8, 0), Vec2(68, 68), Vec2(1, 0.5f));
        // The negative top margin stretches the label's box upwards, which lifts the sign a little
        // within the button.
        if (Text* t = LabelOf(**out)) t->Stretch(0, -6, 0, 0);
    }
}

// ---- Main menu ----

game::MainMenuPanel* BuildMainMenu(Scene& scene, Transform& canvas) {
    GameObject* content = nullptr;
    auto* menu = NewPanel<game::MainMenuPanel>(scene, canvas, "MainMenuPanel", content);
    Transform& c = content->transform();
    auto* shade = Add<Image>(scene, c, "Shade");
    shade->Stretch();
    // Reaches the real edges of the display, so no undimmed strip is left beside a notch.
    shade->ignoreSafeArea = true;
    shade->color = Color(0.05f, 0.08f, 0.2f, 0.35f);

    auto* title = Label(scene, c, "BRAWLORA", 180, palette::kGold);
    title->Place(Vec2(0.5f, 0), Vec2(0, 60), Vec2(1400, 220), Vec2(0.5f, 0));
    title->effect = Text::Outline(9, Color(0.25f, 0.12f, 0.02f, 1));
    title->effect.shadowOffset = Vec2(0, 12);
    title->effect.shadowColor = Color(0, 0, 0, 0.45f);
    auto* subtitle = Label(scene, c, "STICK FIGURE BRAWLS", 46);
    subtitle->Place(Vec2(0.5f, 0), Vec2(0, 270), Vec2(1000, 60), Vec2(0.5f, 0));
    subtitle->effect = Text::Outline(3);
    // Shown when another running copy holds the user data folder. The line fills 330 to 380,
    // between the subtitle's end at 330 and the first mode button at 390. The check is made once,
    // as the menu is built.
    if (engine::Paths::userDataDirClaim() == engine::Paths::Claim::HeldElsewhere) {
        auto* notice = Label(scene, c, "THE GAME IS OPEN ELSEWHERE: NOTHING HERE WILL BE SAVED", 34, palette::kRed);
        notice->Place(Vec2(0.5f, 0), Vec2(0, 330), Vec2(1400, 50), Vec2(0.5f, 0));
        notice->effect = Text::Outline(3);
    }

    // One row of the table per button: the last entry says which field of the panel receives it,
    // so a new mode needs a field and a row here but no further code.
    struct Mode {
        const char* name;
        const char* label;
        Color color;
        Handle<Button> game::MainMenuPanel::*field;
    };
    const Mode modes[] = {{"OnePlayer", "1 PLAYER", palette::kOrange, &game::MainMenuPanel::onePlayerModeButton},
                          {"TwoPlayers", "2 PLAYERS", palette::kBlue, &game::MainMenuPanel::twoPlayerModeButton},
                          {"Survival", "SURVIVAL", palette::kPurple, &game::MainMenuPanel::survivalModeButton}};
    float y = 390;
    for (const Mode& m : modes) {
        Button* b = MakeButton(scene, c, m.name, m.label, m.color, 64);
        b->Place(Vec2(0.5f, 0), Vec2(0, y), Vec2(640, 126), Vec2(0.5f, 0));
        menu->*m.field = b;
        // The buttons start at 390, 540 and 690. At 126 high they leave gaps of 24, and the last
        // ends at 816.
        y += 150;
    }
    Balances(scene, c, Vec2(1, 0), Vec2(-30, 30), nullptr, nullptr);
    Button* settings = MakeButton(scene, c, "Settings", "SETTINGS", palette::kGrey, 44);
    settings->Place(Vec2(1, 1), Vec2(-30, -30), Vec2(290, 96), Vec2(1, 1));
    menu->settingButton = settings;
    Button* shop = MakeButton(scene, c, "Shop", "SHOP", palette::kGreen, 44);
    // Measured from the right edge, SETTINGS covers 30 to 320 and SHOP 340 to 590. BuildOnline
    // puts its button at 610, so these widths and offsets have to change together.
    shop->Place(Vec2(1, 1), Vec2(-340, -30), Vec2(250, 96), Vec2(1, 1));
    menu->shopButton = shop;
    Button* youtube = MakeButton(scene, c, "YouTube", "YouTube", palette::kRed, 44);
    youtube->Place(Vec2(0, 1), Vec2(30, -30), Vec2(250, 86), Vec2(0, 1));
    menu->youtubeButton = youtube;
    Button* discord = MakeButton(scene, c, "Discord", "Discord", palette::kPurple, 44);
    discord->Place(Vec2(0, 1), Vec2(300, -30), Vec2(250, 86), Vec2(0, 1));
    menu->discordButton = discord;
    // Tested here to decide whether the button exists, and again in the click, since the callback
    // can be cleared after the menu was built.
    if (openReplayHost) {
        Button* open = MakeButton(scene, c, "OpenReplay", "OPEN REPLAY", palette::kGrey, 44);
        open->Place(Vec2(0, 0), Vec2(30, 30), Vec2(360, 96), Vec2(0, 0));
        open->onClick.Add([] {
            if (openReplayHost) openReplayHost();
        });
    }
    return menu;
}

// ---- Settings ----

game::SettingPanel* BuildSettings(Scene& scene, Transform& canvas) {
    GameObject* content = nullptr;
    auto* settings = NewPanel<game::SettingPanel>(scene, canvas, "SettingPanel", content);
    // The render quality row only where the build follows it (every build now).
    const bool quality = engine::RenderQualityAdjustable();
    // The extra 140 units of height make room for the quality row at the bottom; the rows above
    // keep their places, being measured from the window's top.
    Transform& p = DialogWindow(scene, *content, Vec2(1040, quality ? 900 : 760), "SETTINGS", 34, 76);
    settings->closeButton = CloseButton(scene, p);

    auto row = [&](const char* text, float y) {
        auto* l = Label(scene, p, text, 44);
        l->Place(Vec2(0, 0), Vec2(70, y), Vec2(380, 80), Vec2(0, 0));
        l->alignment = TextAlign::Left;
    };
    auto slider = [&](const char* name, float y) {
        auto* s = Add<Slider>(scene, p, name);
        // The caption is 80 high and the slider 70, so starting it 5 lower puts both middles at y
        // + 40.
        s->Place(Vec2(1, 0), Vec2(-70, y + 5), Vec2(500, 70), Vec2(1, 0));
        s->minTouchSize = Vec2(kMinTouch);
        return s;
    };
    row("Sound effects", 190);
    settings->sfxVolumeSlider = slider("SfxVolume", 190);
    row("Music", 325);
    settings->musicVolumeSlider = slider("MusicVolume", 325);
    row("Joystick for player 1", 450);
    // One pass for each hand: the captions, the offsets and the two fields of the panel all follow
    // from rightSide. Centres at -180 and 180 with a width of 320 leave 40 between the buttons.
    for (bool rightSide : {false, true}) {
        Button* b = MakeButton(scene, p, rightSide ? "RightHanded" : "LeftHanded", rightSide ? "RIGHT" : "LEFT",
                               palette::kBlue, 46);
        b->Place(Vec2(0.5f, 0), Vec2(rightSide ? 180 : -180, 570), Vec2(320, 110), Vec2(0.5f, 0));
        // A left margin of 60 moves the centred caption 30 to the right, away from the check mark.
        // That mark is made for both buttons, and the panel holds each so that it can show the one
        // that applies.
        if (Text* t = LabelOf(*b)) t->Stretch(60, 0, 0, 0);
        auto* mark = Picture(scene, b->transform(), "Checkmark", icons::Check());
        mark->Place(Vec2(0, 0.5f), Vec2(26, 0), Vec2(64, 64), Vec2(0, 0.5f));
        (rightSide ? settings->rightHandedButton : settings->leftHandedButton) = b;
        (rightSide ? settings->rightHandedCheckmark : settings->leftHandedCheckmark) = mark;
    }
    if (quality) {
        // Clear of the joystick buttons' fingertip areas above it.
        row("Quality", 725);
        Button* q = MakeButton(scene, p, "Quality", "AUTO", palette::kBlue, 44);
        // The button's middle, 715 + 50, meets the caption's, 725 + 40, at 765. With this the
        // window's 900 units are used down to 815.
        q->Place(Vec2(1, 0), Vec2(-70, 715), Vec2(320, 100), Vec2(1, 0));
        settings->qualityButton = q;
        // The caption goes to the panel as well as the button, so that it can be rewritten when
        // the setting changes.
        settings->qualityText = LabelOf(*q);
    }
    return settings;
}

// ---- Pause ----

game::PausePanel* BuildPause(Scene& scene, Transform& canvas) {
    GameObject* content = nullptr;
    auto* pause = NewPanel<game::PausePanel>(scene, canvas, "PausePanel", content);
    // RESUME covers 200 to 320 and MAIN MENU 360 to 480, inside a window 560 high. The click
    // handlers are left to the panel, which gets both buttons below.
    Transform& window = DialogWindow(scene, *content, Vec2(720, 560), "PAUSED", 40, 84);
    Button* resume = MakeButton(scene, window, "Resume", "RESUME", palette::kGreen, 56);
    resume->Place(Vec2(0.5f, 0), Vec2(0, 200), Vec2(500, 120), Vec2(0.5f, 0));
    Button* menu = MakeButton(scene, window, "MainMenu", "MAIN MENU", palette::kBlue, 56);
    menu->Place(Vec2(0.5f, 0), Vec2(0, 360), Vec2(500, 120), Vec2(0.5f, 0));
    pause->resumeButton = resume;
    pause->mainMenuButton = menu;
    return pause;
}

// ---- Online ----

// The menu's ONLINE button (beside SHOP, as small) and its panel: CREATE ROOM, JOIN ROOM and BACK,
// then the code entry: the code's slots, a keypad of its alphabet (letters in two rows, the digits
// and DELETE below: one key a fingertip wide on the narrowest phone), BACK and JOIN. Each step has a
// line for what went wrong. Only where the app plays online.
game::OnlinePanel* BuildOnline(Scene& scene, Transform& canvas, game::MainMenuPanel& menu) {
    // The ONLINE button goes into the menu's content so that it hides with the menu, which means
    // the main menu must have been built first. Without a host callback or that content nothing is
    // created and the result is null.
    GameObject* menuContent = menu.content.get();
    if (!game::OnlinePanel::onlineHost || !menuContent) return nullptr;
    GameObject* content = nullptr;
    auto* online = NewPanel<game::OnlinePanel>(scene, canvas, "OnlinePanel", content);
    Button* open = MakeButton(scene, menuContent->transform(), "Online", "ONLINE", palette::kOrange, 44);
    open->Place(Vec2(1, 1), Vec2(-610, -30), Vec2(250, 96), Vec2(1, 1));
    open->onClick.Add([online] {
        // The other panels are hidden first and this one shown after; the other way round a panel
        // the manager knows could end up over it or hide again.
        if (game::GameManager* gm = game::GameManager::Instance()) gm->HideAllPanel();
        online->Show(nullptr);
        game::PlayClick();
    });
    const auto button = [&](Transform& parent, const char* name, const char* text, Color color, Vec2 at, Vec2 size,
                            float fontSize = 52) {
        Button* b = MakeButton(scene, parent, name, text, color, fontSize);
        b->Place(Vec2(0.5f, 0), at, size, Vec2(0.5f, 0));
        return b;
    };
    const auto message = [&](Transform& parent, float y, float width) {
        Text* t = Label(scene, parent, "", kMinReadable);
        // High enough for two lines at 1.2 times the letter size, which goes with the wrapping
        // below: a message that needs a third line would run out of its box.
        t->Place(Vec2(0.5f, 0), Vec2(0, y), Vec2(width, 2 * kMinReadable * 1.2f), Vec2(0.5f, 0));
        t->wrap = true;
        return t;
    };
    // The choice: the dialog of the panel.
    Transform& c = DialogWindow(scene, *content, Vec2(900, 760), "ONLINE", 34, 76);
    // Choice and entry are two windows in one content object, and the panel is given both so that
    // it can switch between the steps.
    online->choice = &c.gameObject();
    online->createButton = button(c, "Create", "CREATE ROOM", palette::kGreen, Vec2(0, 170), Vec2(560, 120));
    online->joinRoomButton = button(c, "JoinRoom", "JOIN ROOM", palette::kBlue, Vec2(0, 320), Vec2(560, 120));
    online->choiceMessage = message(c, 448, 820);
    online->backButton = button(c, "Back", "BACK", palette::kGrey, Vec2(0, 570), Vec2(300, 110));

    // The entry: a window of its own over the same backdrop, wide enough for the keypad.
    constexpr int kColumns = 12;
    // Twelve columns of 140 need 1680 units, and with 40 at each side the window is 1760 wide.
    // Keys of 128 leave 12 between them.
    constexpr float kPitch = 140, kKey = 128; // a key's reach is kMinTouch: none reaches its neighbour's
    Image* entryWindow = Panel(scene, content->transform(), "EntryWindow");
    entryWindow->Place(Vec2(0.5f, 0.5f), Vec2(0), Vec2(kColumns * kPitch + 80, 960));
    Transform& e = entryWindow->transform();
    online->entry = &e.gameObject();
    Title(scene, e, "JOIN A ROOM", 18, 64);
    for (int i = 0; i < game::OnlinePanel::kCodeLength; ++i) {
        Image* box = Panel(scene, e, "Slot" + std::to_string(i), Color(0, 0, 0, 0.45f), 16);
        // The 2.5 centres a row of six: slot 0 lies at -290 and slot 5 at 290. A different code
        // length needs a different middle. Steps of 116 leave 16 between boxes.
        box->Place(Vec2(0.5f, 0), Vec2((i - 2.5f) * 116, 112), Vec2(100, 124), Vec2(0.5f, 0));
        Text* t = Label(scene, box->transform(), "_", 84);
        t->Stretch();
        online->slots[i] = t;
    }
    Text* hint = message(e, 244, kColumns * kPitch);
    hint->text = "TYPE OR TAP THE ROOM CODE";
    // The hint and later messages share one label, so whatever the panel writes there replaces the
    // hint.
    online->entryMessage = hint;
    // Key i of the alphabet: the letters fill the first two rows, the digits start the third.
    const std::string_view alphabet = game::OnlinePanel::kCodeAlphabet;
    // The position of the first digit is also the number of letters. This holds while the alphabet
    // lists its letters before its digits, and the layout has room for 24 letters.
    const std::size_t letters = alphabet.find_first_of("0123456789");
    for (int i = 0; i < game::OnlinePanel::kKeyCount; ++i) {
        // A digit's place counts from 2 * 12 = 24, so the first one lands in row 2, column 0 even
        // if the letters leave the second row partly empty.
        const int at = static_cast<std::size_t>(i) < letters ? i : 2 * kColumns + i - static_cast<int>(letters);
        // Column 0 lies at -5.5 * 140 = -770 and column 11 at 770, which centres the twelve
        // columns on the window.
        const float x = (at % kColumns - (kColumns - 1) / 2.0f) * kPitch;
        const std::string name(1, alphabet[i]);
        // The row comes from a whole-number division: place 13 gives row 1 and y = 490. Turning
        // the operands to float would slide the keys down along a row.
        online->keys[i] = button(e, ("Key" + name).c_str(), name.c_str(), palette::kPanelLight,
                                 Vec2(x, 350 + at / kColumns * kPitch), Vec2(kKey), 60);
    }
    // DELETE takes the rest of the digits' row.
    const int digits = game::OnlinePanel::kKeyCount - static_cast<int>(letters);
    // With 8 digits, for example, 4 columns are left: 4 * 140 - 12 = 548 wide. The gap is taken
    // off once so that the key ends level with the column above.
    const float eraseWidth = (kColumns - digits) * kPitch - (kPitch - kKey);
    // The middle of the free columns. With 8 digits it is (9.5 - 5.5) * 140 = 560, so the key runs
    // from 286 to 834, where column 11 also ends, and starts 12 after the last digit.
    const float eraseX = ((digits + kColumns - 1) / 2.0f - (kColumns - 1) / 2.0f) * kPitch;
    online->eraseButton =
        button(e, "Erase", "DELETE", palette::kGrey, Vec2(eraseX, 350 + 2 * kPitch), Vec2(eraseWidth, kKey));
    // The digits' row ends at 350 + 280 + 128 = 758, which leaves 42 units above these buttons.
    // They end at 920 in a window of 960.
    online->entryBackButton = button(e, "Back", "BACK", palette::kGrey, Vec2(-260, 800), Vec2(320, 120));
    online->joinButton = button(e, "Join", "JOIN", palette::kGreen, Vec2(260, 800), Vec2(320, 120));
    return online;
}

// ---- Consent ----

game::WelcomePanel* BuildWelcome(Scene& scene, Transform& canvas, GameObject*& contentOut) {
    GameObject* content = nullptr;
    auto* welcome = NewPanel<game::WelcomePanel>(scene, canvas, "WelcomePanel", content);
    // Passed out because the key handling set up in AddGameUi needs to know the consent screen's
    // content.
    contentOut = content;
    Transform& p = DialogWindow(scene, *content, Vec2(1280, 730), "Welcome to Brawlora!", 40, 80,
                                Color(0.02f, 0.03f, 0.1f, 0.88f), false);
    // The returned transform is the window's, whose object carries the panel image; only alpha
    // changes, so it keeps the panel colour.
    p.gameObject().GetComponent<Image>()->color.a = 1; // nothing of the menu shows through the terms
    auto* body = Label(scene, p, "", kMinReadable);
    body->Place(Vec2(0.5f, 0), Vec2(0, 160), Vec2(1120, 160), Vec2(0.5f, 0));
    body->wrap = true;
    body->alignment = TextAlign::Left;
    body->verticalAlignment = VerticalAlign::Top;
    // Starts as a std::string because two string literals cannot be joined with +. The addresses
    // go into the link tags, which are what makes those words differ from the rest of the
    // sentence.
    body->text = std::string("Brawlora is free to play and shows advertisements. Before you start, please read our ") +
                 "<link=\"" + kPrivacyUrl + "\">Privacy Policy</link> and our <link=\"" + kTermsUrl +
                 "\">Terms of Use</link>. Tell us your age so that the advertisements suit you.";
    // Placed on the same object as the text with the links, which is where it takes its clicks.
    body->gameObject().AddComponent<game::ClickableText>();

    auto* ask = Label(scene, p, "How old are you?", 44);
    ask->Place(Vec2(0.5f, 0), Vec2(-160, 345), Vec2(600, 80), Vec2(0.5f, 0));
    auto* age = Label(scene, p, "18", 96, palette::kGold);
    age->Place(Vec2(0.5f, 0), Vec2(260, 325), Vec2(220, 120), Vec2(0.5f, 0));
    age->effect = Text::Outline(4);
    auto* slider = Add<Slider>(scene, p, "AgeSlider");
    slider->Place(Vec2(0.5f, 0), Vec2(0, 455), Vec2(900, 76), Vec2(0.5f, 0));
    slider->minTouchSize = Vec2(kMinTouch);
    // The limits are set before the value, so 18 is judged against 1 to 99 and not against the
    // slider's defaults.
    slider->minValue = 1;
    slider->maxValue = 99;
    slider->wholeNumbers = true;
    // Matches the "18" the label was created with. As listeners are not told, the two starting
    // values have to be changed together.
    slider->SetValueWithoutNotify(18);
    Button* accept = MakeButton(scene, p, "Accept", "ACCEPT", palette::kGreen, 60);
    // Tied to the window's bottom: in a height of 730 it covers 564 to 690, while the age slider
    // above ends at 531.
    accept->Place(Vec2(0.5f, 1), Vec2(0, -40), Vec2(520, 126), Vec2(0.5f, 1));
    welcome->yearOldText = age;
    welcome->yearOldSlider = slider;
    welcome->acceptButton = accept;
    return welcome;
}

// ---- In match ----

Joystick* Pad(Scene& scene, Transform& parent, const char* name, bool rightSide) {
    GameObject* go = scene.CreateGameObject(name, &parent);
    // The stick and its view share one object. The stick is what gets returned, since the panel
    // and the keys work with that and not with its drawing.
    auto* stick = go->AddComponent<Joystick>();
    auto* view = go->AddComponent<JoystickView>();
    // Both pads use the same numbers, mirrored: the anchor and pivot move to the other corner and
    // the offset changes sign, so each keeps 130 units from its side.
    view->Place(Vec2(rightSide ? 1.0f : 0.0f, 1), Vec2(rightSide ? -130.0f : 130.0f, -100), Vec2(340, 340),
                Vec2(rightSide ? 1.0f : 0.0f, 1));
    return stick;
}

// A red band at each side of the screen, with an arrow and "EDGE", while a fighter nears that
// end of the ground.
void AddEdgeWarning(Scene& scene, Transform& match) {
    auto* warning = Add<Widget>(scene, match, "EdgeWarning");
    warning->Stretch();
    // The component sits on the parent, which stays active, while the two bands it switches are
    // children. On a band it would be turned off together with it.
    auto* edge = warning->gameObject().AddComponent<game::EdgeWarning>();
    for (bool rightSide : {false, true}) {
        auto* band = Add<Image>(scene, warning->transform(), rightSide ? "Right" : "Left");
        band->ignoreSafeArea = true;
        // Anchors from 0 to 1 in height with a size of 0 make the band as tall as the screen; in
        // width both anchors are on the edge, so the 130 below is the real width. The pivot keeps
        // it inside.
        band->anchorMin = Vec2(rightSide ? 1.0f : 0.0f, 0);
        band->anchorMax = Vec2(rightSide ? 1.0f : 0.0f, 1);
        band->pivot = Vec2(rightSide ? 1.0f : 0.0f, 0.5f);
        band->size = Vec2(130, 0);
        band->color = Color(0.9f, 0.15f, 0.1f, 0.45f);
        auto* arrow = Label(scene, band->transform(), rightSide ? ">" : "<", 120);
        arrow->Place(Vec2(0.5f, 0.5f), Vec2(0, -60), Vec2(130, 140));
        arrow->effect = Text::Outline(5);
        auto* word = Label(scene, band->transform(), "EDGE", kMinReadable + 6);
        word->Place(Vec2(0.5f, 0.5f), Vec2(0, 50), Vec2(130, 60));
        word->effect = Text::Outline(4);
        // Hidden until the component turns it on, so a match does not open with a warning.
        band->gameObject().SetActive(false);
        (rightSide ? edge->rightMarker : edge->leftMarker) = band;
    }
}

game::PlayingGamePanel* BuildPlaying(Scene& scene, Transform& canvas) {
    GameObject* content = nullptr;
    auto* playing = NewPanel<game::PlayingGamePanel>(scene, canvas, "PlayingGamePanel", content);
    Transform& c = content->transform();
    playing->leftJoystick_ = Pad(scene, c, "LeftJoystick", false);
    playing->rightJoystick_ = Pad(scene, c, "RightJoystick", true);
    Button* pause = MakeButton(scene, c, "Pause", "", Color(0, 0, 0, 0.4f), 40);
    pause->borderWidth = 0;
    // Half of the button's 110 units, which makes it a circle.
    pause->cornerRadius = 55;
    pause->navigable = false; // Escape and Start pause; the arrow keys steer a fighter
    pause->Place(Vec2(0.5f, 0), Vec2(0, 26), Vec2(110, 110), Vec2(0.5f, 0));
    Picture(scene, pause->transform(), "Icon", icons::Pause())->Stretch(26, 26, 26, 26);
    playing->pauseButton = pause;

    Image* box = Panel(scene, c, "ScoreBox", Color(0, 0, 0, 0.45f), 30);
    // The score box lies over the play field, so touches go through it.
    box->raycastTarget = false;
    box->Place(Vec2(0, 0), Vec2(30, 30), Vec2(300, 130), Vec2(0, 0));
    auto* caption = Label(scene, box->transform(), "ZOMBIES", kMinReadable, Color(1, 1, 1, 0.85f));
    caption->Place(Vec2(0.5f, 0), Vec2(0, 8), Vec2(280, 44), Vec2(0.5f, 0));
    auto* score = Label(scene, box->transform(), "0", 72, palette::kGold);
    score->Place(Vec2(0.5f, 1), Vec2(0, -6), Vec2(280, 80), Vec2(0.5f, 1));
    score->effect = Text::Outline(3);
    playing->survivalScoreText = score;

    AddEdgeWarning(scene, c);

    GameObject* fps = scene.CreateGameObject("FPSCounter", &c);
    fps->AddComponent<game::FPSCounter>();
    // Kept as an inactive object, not left out, so that the panel has something to switch on
    // later.
    fps->SetActive(false); // a developer's display; --show-fps turns it on
    playing->fpsCounter = fps;

    // On the panel's own object, created with the scene: the keys reach the sticks before the
    // fighters read them in the same frame.
    auto* keys = playing->gameObject().AddComponent<game::JoystickKeys>();
    // The sticks must exist by now: the keys drive the same two objects as the fingers do, so
    // whatever reads a stick need not care which was used.
    keys->left = playing->leftJoystick_;
    keys->right = playing->rightJoystick_;
    return playing;
}

// ---- Result banner ----

// A strip across the upper part of the screen: the fighters and the fallen body stay in view
// below it.
game::MatchResultPanel* BuildResultBanner(Scene& scene, Transform& canvas) {
    // In units from the top the strip covers 150 to 380. Text of 150 in a height of 230 leaves 40
    // above and below.
    constexpr float kStripTop = 150, kStripHeight = 230, kResultTextSize = 150;
    GameObject* content = nullptr;
    auto* banner = NewPanel<game::MatchResultPanel>(scene, canvas, "MatchResultPanel", content);
    PopIn(*content);
    Image* strip = Panel(scene, content->transform(), "Strip", Color(0, 0, 0.05f, 0.55f), 0);
    strip->raycastTarget = false;
    // Anchored to both sides with a width of 0, the strip is as wide as its parent on any screen
    // shape, while height and distance from the top stay fixed.
    strip->anchorMin = Vec2(0, 0);
    strip->anchorMax = Vec2(1, 0);
    strip->pivot = Vec2(0.5f, 0);
    strip->position = Vec2(0, kStripTop);
    strip->size = Vec2(0, kStripHeight);
    // Starts empty; the panel receives the label and writes the result.
    auto* result = Label(scene, strip->transform(), "", kResultTextSize, palette::kGold);
    result->effect = Text::Outline(6, Color(0, 0, 0, 0.8f));
    banner->resultText = result;
    return banner;
}

// ---- End of match ----

game::EndGamePanel* BuildEnd(Scene& scene, Transform& canvas) {
    GameObject* content = nullptr;
    auto* end = NewPanel<game::EndGamePanel>(scene, canvas, "EndGamePanel", content);
    // Taller by a row where the program can show the match again.
    const bool canWatch = static_cast<bool>(watchReplayHost);
    Transform& p = DialogWindow(scene, *content, Vec2(960, canWatch ? 940 : 800), "MATCH OVER", 36, 90,
                                Color(0, 0, 0.05f, 0.4f));

    auto* reward = Add<Widget>(scene, p, "Reward");
    reward->Place(Vec2(0.5f, 0), Vec2(0, 170), Vec2(420, 110), Vec2(0.5f, 0));
    Picture(scene, reward->transform(), "Coin", icons::Coin())
        ->Place(Vec2(0, 0.5f), Vec2(40, 0), Vec2(96, 96), Vec2(0, 0.5f));
    auto* amount = Label(scene, reward->transform(), "+0", 84, palette::kGold);
    amount->Stretch(150, 0, 0, 0);
    amount->alignment = TextAlign::Left;
    amount->effect = Text::Outline(4);
    end->endGameRewardAmounText = amount;

    auto* scores = Add<Widget>(scene, p, "SurvivalScores");
    scores->Place(Vec2(0.5f, 0), Vec2(0, 300), Vec2(800, 110), Vec2(0.5f, 0));
    // The anchors put the middles at 200 and 600 of the 800 units. Columns 360 wide then cover 20
    // to 380 and 420 to 780.
    for (bool best : {false, true}) {
        auto* cap = Label(scene, scores->transform(), best ? "BEST" : "SCORE", kMinReadable, Color(1, 1, 1, 0.8f));
        cap->Place(Vec2(best ? 0.75f : 0.25f, 0), Vec2(0), Vec2(360, 40), Vec2(0.5f, 0));
        auto* value = Label(scene, scores->transform(), "0", 64);
        value->Place(Vec2(best ? 0.75f : 0.25f, 1), Vec2(0), Vec2(360, 70), Vec2(0.5f, 1));
        (best ? end->bestScoreText : end->scoreText) = value;
    }
    // The panel gets the group's object, so caption and value of both columns can be shown or
    // hidden in one step.
    end->survivalScoreGO = &scores->gameObject();

    Button* watch = MakeButton(scene, p, "WatchAds", "", palette::kPurple, 44);
    watch->Place(Vec2(0.5f, 0), Vec2(0, 440), Vec2(600, 110), Vec2(0.5f, 0));
    Picture(scene, watch->transform(), "Play", icons::Play())
        ->Place(Vec2(0, 0.5f), Vec2(30, 0), Vec2(60, 60), Vec2(0, 0.5f));
    auto* watchText = Label(scene, watch->transform(), "WATCH AD", 44);
    // The margins keep the caption between the pictures: the play sign ends at 30 + 60 = 90 on the
    // left, and the coin begins 150 + 60 = 210 from the right.
    watchText->Stretch(100, 0, 230, 0);
    Picture(scene, watch->transform(), "Coin", icons::Coin())
        ->Place(Vec2(1, 0.5f), Vec2(-150, 0), Vec2(60, 60), Vec2(1, 0.5f));
    auto* adsAmount = Label(scene, watch->transform(), "+0", 48, palette::kGold);
    adsAmount->Place(Vec2(1, 0.5f), Vec2(-20, 0), Vec2(130, 90), Vec2(1, 0.5f));
    adsAmount->alignment = TextAlign::Left;
    end->watchAdsButton = watch;
    end->adsRewardAmounText = adsAmount;

    Button* replay = MakeButton(scene, p, "Replay", "REPLAY", palette::kOrange, 56);
    // Tied to the window's bottom, these two move down when it grows: from 630 in a height of 800
    // to 770 in one of 940. That opens the space for the row at 580 to 690.
    replay->Place(Vec2(0.5f, 1), Vec2(-200, -50), Vec2(360, 120), Vec2(0.5f, 1));
    Button* home = MakeButton(scene, p, "Home", "HOME", palette::kBlue, 56);
    home->Place(Vec2(0.5f, 1), Vec2(200, -50), Vec2(360, 120), Vec2(0.5f, 1));
    end->replayGameButton = replay;
    end->homeGameButton = home;
    if (canWatch) {
        // The match just played, from its replay file: watched, or (in the browser) downloaded.
        const bool canDownload = static_cast<bool>(downloadReplayHost);
        Scene* where = &scene;
        // Looks the recorder up at the click and not now, because the path is known after a match
        // has been played. An empty string stands for no recorder or no file, and both clicks then
        // do nothing.
        const auto lastReplay = [where]() -> std::string {
            const auto recorders = where->FindObjectsOfType<MatchReplay>(true);
            return recorders.empty() ? std::string() : recorders.front()->lastPath();
        };
        Button* again = MakeButton(scene, p, "WatchReplay", "WATCH REPLAY", palette::kGreen, 44);
        // Beside DOWNLOAD it covers -390 to 50 around the window's middle, and DOWNLOAD 100 to
        // 400. Alone it takes the middle at 600 wide, like the button above it.
        again->Place(Vec2(0.5f, 0), Vec2(canDownload ? -170 : 0, 580), Vec2(canDownload ? 440 : 600, 110),
                     Vec2(0.5f, 0));
        again->onClick.Add([lastReplay] {
            // The callback is tested again at the click: it was set when the button was made but
            // may have been cleared since.
            if (const std::string path = lastReplay(); !path.empty() && watchReplayHost) watchReplayHost(path);
        });
        if (canDownload) {
            Button* save = MakeButton(scene, p, "DownloadReplay", "DOWNLOAD", palette::kGrey, 44);
            save->Place(Vec2(0.5f, 0), Vec2(250, 580), Vec2(300, 110), Vec2(0.5f, 0));
            save->onClick.Add([lastReplay] {
                if (const std::string path = lastReplay(); !path.empty() && downloadReplayHost)
                    downloadReplayHost(path);
            });
        }
    }
    return end;
}

// ---- Survival score board ----

// Beside the end-of-match screen after a survival match: the zombies of this match and the best.
game::SurvivalScorePanel* BuildSurvivalBoard(Scene& scene, Transform& canvas, game::GenericPanel& end) {
    GameObject* content = nullptr;
    auto* board = NewPanel<game::SurvivalScorePanel>(scene, canvas, "SurvivalScorePanel", content);
    // Ties the board to the end-of-match panel, so that one has to be built before and passed in.
    board->shownWith = &end;
    PopIn(*content);
    Image* card = Panel(scene, content->transform(), "Board");
    card->raycastTarget = false;
    // The card ends at 30 + 420 = 450. On a canvas 1920 wide the end dialog, 960 wide in the
    // middle, starts at 480, so they stand side by side.
    card->Place(Vec2(0, 0.5f), Vec2(30, 0), Vec2(420, 600), Vec2(0, 0.5f));
    // Title makes a box 900 wide, more than twice the card; it is cut to 400 so that it stays
    // within the 420.
    Title(scene, card->transform(), "SURVIVAL", 24, 64)->size.x = 400;
    for (bool best : {false, true}) {
        // Caption and number take 56 + 140 units: the first pair covers 130 to 326, the second 350
        // to 546, in a card 600 high.
        const float y = best ? 350 : 130;
        auto* cap = Label(scene, card->transform(), best ? "BEST" : "ZOMBIES", kMinReadable + 4, Color(1, 1, 1, 0.85f));
        cap->Place(Vec2(0.5f, 0), Vec2(0, y), Vec2(380, 56), Vec2(0.5f, 0));
        auto* value = Label(scene, card->transform(), "0", 120, best ? palette::kGold : Color::White());
        value->Place(Vec2(0.5f, 0), Vec2(0, y + 56), Vec2(380, 140), Vec2(0.5f, 0));
        value->effect = Text::Outline(5);
        (best ? board->bestScore : board->currentScore) = value;
    }
    return board;
}

// ---- Coin pop-ups ----

game::CoinRewardPanel* BuildCoinPopups(Scene& scene, Transform& canvas) {
    GameObject* content = nullptr;
    auto* popups = NewPanel<game::CoinRewardPanel>(scene, canvas, "CoinRewardPanel", content);
    // One animator on the holder drives the three pills, so the clips have to name their target by
    // its path from there.
    auto* animator = popups->gameObject().AddComponent<Animator>();
    struct Kind {
        const char* name;
        const char* trigger;
        // Points at the shared texture handle the icon function returns by reference, so that
        // reference must outlive this table.
        const TexturePtr* icon;
        Color color;
        Handle<Text> game::CoinRewardPanel::*field;
    };
    const Kind kinds[] = {
        {"CoinPopup", "ShowCoinPopup", &icons::Coin(), palette::kGold, &game::CoinRewardPanel::coinRewardAmountText},
        {"CoinConsumePopup", "ShowCoinConsumePopup", &icons::Coin(), palette::kRed,
         &game::CoinRewardPanel::coinConsumedAmountText},
        {"GemPopup", "ShowGemPopup", &icons::Gem(), Color(0.5f, 0.9f, 1.0f), &game::CoinRewardPanel::gemAmountText}};
    for (const Kind& k : kinds) {
        Image* pill = Panel(scene, content->transform(), k.name, Color(0, 0, 0, 0.55f), 50);
        pill->raycastTarget = false;
        // Top right, clear of the balances, the pause button and the dialogs' titles.
        pill->Place(Vec2(1, 0), Vec2(-40, 140), Vec2(400, 110), Vec2(1, 0));
        pill->transform().SetLocalScale(Vec3(0)); // each shows only while its clip plays
        Picture(scene, pill->transform(), "Icon", *k.icon)
            ->Place(Vec2(0, 0.5f), Vec2(24, 0), Vec2(80, 80), Vec2(0, 0.5f));
        auto* amount = Label(scene, pill->transform(), "+0", 72, k.color);
        amount->Stretch(120, 0, 20, 0);
        amount->effect = Text::Outline(4);
        popups->*k.field = amount;
        // The clip runs 0.2 s less than the panel's popup time, so the two lengths stay linked if
        // that constant changes.
        AnimationClip clip = tweens::PopAndRise(k.name, game::CoinRewardPanel::kPopupSeconds - 0.2f, 60);
        // The path leads from the animator's object through "Content" to the pill. Renaming a pill
        // or the content object without changing it would leave the clip without its target.
        clip.tracks[0].bone = std::string("Content/") + k.name;
        animator->AddClip(std::move(clip));
        // The trigger strings are the names by which a popup is asked for; each starts the clip
        // that carries its pill's name.
        animator->AddTrigger(k.trigger, k.name);
    }
    return popups;
}

// ---- Shop ----

game::ShopPanel* BuildShop(Scene& scene, Transform& canvas) {
    GameObject* content = nullptr;
    auto* shop = NewPanel<game::ShopPanel>(scene, canvas, "ShopPanel", content);
    Transform& p = DialogWindow(scene, *content, Vec2(980, 700), "SHOP", 34, 84);
    shop->closeButton = CloseButton(scene, p);
    // No plus buttons here: their purpose elsewhere is to lead to the shop, and this is the shop.
    Balances(scene, p, Vec2(0.5f, 0), Vec2(0, 160), nullptr, nullptr);
    auto* pitch =
        Label(scene, p, "Watch a short video and earn coins to unlock weapons, hair styles and skins.", kMinReadable);
    pitch->Place(Vec2(0.5f, 0), Vec2(0, 280), Vec2(820, 130), Vec2(0.5f, 0));
    pitch->wrap = true;
    // The button is wrapped in a widget of its own so that the panel can hide the entire offer
    // through one object.
    auto* offer = Add<Widget>(scene, p, "WatchAdsOffer");
    offer->Place(Vec2(0.5f, 1), Vec2(0, -80), Vec2(760, 150), Vec2(0.5f, 1));
    Button* watch = MakeButton(scene, offer->transform(), "WatchAds", "", palette::kPurple, 48);
    watch->Stretch();
    Picture(scene, watch->transform(), "Play", icons::Play())
        ->Place(Vec2(0, 0.5f), Vec2(34, 0), Vec2(70, 70), Vec2(0, 0.5f));
    Label(scene, watch->transform(), "WATCH VIDEO", 50)->Stretch(110, 0, 230, 0);
    Picture(scene, watch->transform(), "Coin", icons::Coin())
        ->Place(Vec2(1, 0.5f), Vec2(-150, 0), Vec2(70, 70), Vec2(1, 0.5f));
    auto* amount = Label(scene, watch->transform(), "20", 56, palette::kGold);
    amount->Place(Vec2(1, 0.5f), Vec2(-20, 0), Vec2(130, 100), Vec2(1, 0.5f));
    amount->alignment = TextAlign::Left;
    shop->watchAdsGO = &offer->gameObject();
    shop->watchAdsButton = watch;
    shop->rewardAmount_watchAds = amount;
    // In the offer's place while no video is loaded.
    auto* none =
        Label(scene, p, "No video is ready yet - check back in a moment.", kMinReadable, Color(1, 1, 1, 0.75f));
    // The same place and size as the offer, so the panel can swap one for the other without the
    // dialog changing shape. Shown together they would overlap.
    none->Place(Vec2(0.5f, 1), Vec2(0, -80), Vec2(760, 150), Vec2(0.5f, 1));
    none->wrap = true;
    shop->noVideoGO = &none->gameObject();
    return shop;
}

// ---- Customization ----

// An item card: the icon, the name, and below them the buy button, whose touch area ends at the
// card's bottom edge (the card above the next row's never shares a fingertip with it).
constexpr float kItemCardHeight = 290;
// The touch area is kMinTouch high around a button of 100, so it sticks out by this much above and
// below. Lifting the button by the margin keeps the lower part inside the card.
constexpr float kBuyHeight = 100, kBuyMargin = (kMinTouch - kBuyHeight) / 2;

// What BuildHalf needs from a finished list: the box to show and hide, the widget that receives
// the items, and the button that closes it. The scene owns the objects; these are plain pointers
// to them.
struct ListParts {
    GameObject* root;
    GameObject* content;
    Button* close;
};

// Builds a closed list box that covers most of one half of the screen. It holds no items yet: the
// cards are added to the returned content object.
ListParts ItemList(Scene& scene, Transform& half, const std::string& name, const std::string& title) {
    Image* box = Panel(scene, half, name, Color(0.06f, 0.08f, 0.16f, 0.9f), 30);
    box->Stretch(20, 150, 20, 330); // clear of the balances, the map selector and the fight button
    box->focusScope = true;         // the keys stay in an open list
    auto* heading = Label(scene, box->transform(), title, 46);
    heading->Place(Vec2(0, 0), Vec2(30, 14), Vec2(600, 70), Vec2(0, 0));
    heading->alignment = TextAlign::Left;
    Button* done = MakeButton(scene, box->transform(), "Close", "DONE", palette::kGreen, 44);
    done->Place(Vec2(1, 0), Vec2(-16, 12), Vec2(200, 84), Vec2(1, 0));
    auto* view = Add<ScrollView>(scene, box->transform(), "List");
    // DONE ends at 12 + 84 = 96, and the view begins 26 below it, which leaves room for a
    // fingertip that lands low on the button.
    view->Stretch(10, 122, 10, 10); // below DONE's touch area
    view->columns = 3;
    // Same height constant as the cards are designed for; the icon and the buy strip are placed
    // from the card's edges and would collide in a lower cell.
    view->cellSize = Vec2(0, kItemCardHeight);
    view->spacing = 14;
    view->padding = 10;
    auto* items = Add<Widget>(scene, view->transform(), "Content");
    view->content = items;
    // Closed to begin with; the opener button made for it in BuildHalf is the way in.
    box->gameObject().SetActive(false);
    return {&box->gameObject(), &items->gameObject(), done};
}

void BuildHalf(Scene& scene, Transform& content, game::PlayerCustomizationPanel::Half& h, bool rightSide) {
    auto* half = Add<Widget>(scene, content, rightSide ? "Right" : "Left");
    // Anchors at 0 to 0.5 or 0.5 to 1 with a size of 0 give each player exactly half the width on
    // any screen.
    half->anchorMin = Vec2(rightSide ? 0.5f : 0.0f, 0);
    half->anchorMax = Vec2(rightSide ? 1.0f : 0.5f, 1);
    half->size = Vec2(0);
    Transform& t = half->transform();
    // One row per list, naming the four fields of the half that receive its parts. The same table
    // serves both players, since the member pointers are applied to whichever half was passed in.
    struct Opener {
        const char* label;
        Color color;
        Handle<Button> game::PlayerCustomizationPanel::Half::*open;
        Handle<Button> game::PlayerCustomizationPanel::Half::*close;
        Handle<GameObject> game::PlayerCustomizationPanel::Half::*list;
        Handle<GameObject> game::PlayerCustomizationPanel::Half::*listContent;
        const char* title;
    };
    using H = game::PlayerCustomizationPanel::Half;
    const Opener openers[] = {{"WEAPON", palette::kOrange, &H::openWeaponListButton, &H::closeWeaponListButton,
                               &H::weaponList, &H::weaponListContent, "Weapons"},
                              {"HAIR", palette::kBlue, &H::openHatListButton, &H::closeHatListButton, &H::hatList,
                               &H::hatListContent, "Hair styles"},
                              {"SKIN", palette::kGreen, &H::openSkinListButton, &H::closeSkinListButton, &H::skinList,
                               &H::skinListContent, "Skins"}};
    // Offsets from the middle of the screen: -160, -10 and 140. Buttons 120 high in steps of 150
    // leave 30 between them.
    float y = -160;
    for (const Opener& o : openers) {
        Button* open = MakeButton(scene, t, std::string("Open") + o.label, o.label, o.color, 42);
        open->Place(Vec2(rightSide ? 1.0f : 0.0f, 0.5f), Vec2(rightSide ? -40.0f : 40.0f, y), Vec2(260, 120),
                    Vec2(rightSide ? 1.0f : 0.0f, 0.5f));
        y += 150;
        const ListParts list = ItemList(scene, t, std::string(o.title) + "List", o.title);
        h.*o.open = open;
        h.*o.close = list.close;
        h.*o.list = list.root;
        h.*o.listContent = list.content;
    }
}

game::PlayerCustomizationPanel* BuildCustomization(Scene& scene, Transform& canvas, Transform& camera) {
    GameObject* content = nullptr;
    auto* panel = NewPanel<game::PlayerCustomizationPanel>(scene, canvas, "PlayerCustomizationPanel", content);
    Transform& c = content->transform();
    // Names of templates and not objects: the panel makes its cards from them, so they must be
    // registered before a list is filled.
    panel->weaponSelectButtonPrefab = kWeaponItemButton;
    panel->hairSelectButtonPrefab = kHairItemButton;
    panel->skinSelectButtonPrefab = kSkinItemButton;

    Button* home = MakeButton(scene, c, "Home", "HOME", palette::kBlue, 42);
    home->Place(Vec2(0, 0), Vec2(30, 24), Vec2(220, 92), Vec2(0, 0));
    panel->homeButton = home;
    // Coins are earned in the shop; gems are only shown (nothing sells them and nothing costs them).
    Button* plusCoin = nullptr;
    // Asks for a plus button on the coins and none on the gems. The coin button then goes to the
    // panel, which gives it its action.
    Balances(scene, c, Vec2(0.5f, 0), Vec2(0, 28), &plusCoin, nullptr);
    panel->buyCoinButton = plusCoin;

    BuildHalf(scene, c, panel->left, false);
    BuildHalf(scene, c, panel->right, true);
    // Under the computer opponent's openers, on the right.
    Button* difficulty = MakeButton(scene, c, "Difficulty", "CPU: NORMAL", palette::kRed, 38);
    difficulty->Place(Vec2(1, 0.5f), Vec2(-40, 240), Vec2(250, 96), Vec2(1, 0.5f));
    panel->difficultyButton = difficulty;
    // The panel keeps the caption too, because the text names the current level and has to change
    // with it.
    panel->difficultyText = LabelOf(*difficulty);

    auto* selector = Add<Widget>(scene, c, "MapSelection");
    // Counted from the bottom, FIGHT covers 24 to 148 and the selector 158 to 308. The item lists
    // stop at 330, so an open list leaves both in reach.
    selector->Place(Vec2(0.5f, 1), Vec2(0, -158), Vec2(900, 150), Vec2(0.5f, 1));
    Image* frame = Panel(scene, selector->transform(), "Frame", Color(0, 0, 0, 0.45f), 26);
    // The arrows take 96 at each end, so margins of 110 leave 14 between an arrow and the frame.
    frame->Stretch(110, 0, 110, 0);
    frame->raycastTarget = false;
    auto* thumb = Add<Image>(scene, frame->transform(), "MapIcon");
    thumb->Place(Vec2(0, 0.5f), Vec2(12, 0), Vec2(224, 126), Vec2(0, 0.5f));
    thumb->preserveAspect = true;
    auto* mapName = Label(scene, frame->transform(), "", 48);
    // The picture ends at 12 + 224 = 236, so the name starts 8 after it. Long names shrink to stay
    // in what is left of the frame.
    mapName->Stretch(244, 0, 10, 0);
    mapName->shrinkToFit = true;
    Button* prev = MakeButton(scene, selector->transform(), "PrevMap", "<", palette::kGrey, 64);
    prev->Place(Vec2(0, 0.5f), Vec2(0), Vec2(96, 120), Vec2(0, 0.5f));
    Button* next = MakeButton(scene, selector->transform(), "NextMap", ">", palette::kGrey, 64);
    next->Place(Vec2(1, 0.5f), Vec2(0), Vec2(96, 120), Vec2(1, 0.5f));
    panel->mapSelectionGO = &selector->gameObject();
    panel->mapIcon = thumb;
    panel->mapNameText = mapName;
    panel->prevMapButton = prev;
    panel->nextMapButton = next;

    Button* fight = MakeButton(scene, c, "Fight", "FIGHT!", palette::kOrange, 70);
    fight->Place(Vec2(0.5f, 1), Vec2(0, -24), Vec2(460, 124), Vec2(0.5f, 1));
    panel->fightButton = fight;

    // The figures shown behind the panel are built in the scene relative to the camera, not on the
    // canvas; the panel gets the container to show or hide them and each figure to dress it.
    PreviewStage stage = AddPreviewStage(scene, camera);
    panel->previewPlayerContainer = stage.container;
    panel->previewPlayer1 = stage.player1;
    panel->previewPlayer2 = stage.player2;
    panel->previewZombie = stage.zombie;
    return panel;
}

// ---- Item buttons ----

template <class B>
GameObject* BuildItemButton(Scene& scene, const char* name, bool swatch) {
    // Builds one card for the weapon, hair and skin lists. They share the layout and differ in the
    // component type B, which needs the same set of fields in all three cases. The card is created
    // without a parent, as a template's root.
    GameObject* root = scene.CreateGameObject(name);
    auto* card = root->AddComponent<Button>();
    card->minTouchSize = Vec2(kMinTouch);
    card->color = palette::kCard;
    card->cornerRadius = 22;
    card->borderColor = Color(0.75f, 0.78f, 0.86f);
    card->borderWidth = 4;
    auto* item = root->AddComponent<B>();
    Transform& t = root->transform();
    // The chosen entry: the card turns gold under its icon and name and says so where an item
    // not owned shows its buy button (a chosen item is always owned).
    auto* mark = Add<Image>(scene, t, "Chosen");
    // Made before the icon and the name because later children are drawn over earlier ones: the
    // gold has to lie under them.
    mark->Stretch();
    mark->color = palette::kGold;
    mark->cornerRadius = 22;
    mark->borderColor = Color(0.75f, 0.45f, 0.05f);
    mark->borderWidth = 8;
    auto* chosen = Add<Widget>(scene, mark->transform(), "Chosen");
    chosen->Place(Vec2(0.5f, 1), Vec2(0, -kBuyMargin), Vec2(0, kBuyHeight), Vec2(0.5f, 1));
    // Overrides the point anchor set by Place with the full width of the card, and a size of -20
    // then leaves 10 free at each side. Place alone cannot express a width that follows the
    // column.
    chosen->anchorMin = Vec2(0, 1);
    chosen->anchorMax = Vec2(1, 1);
    chosen->size = Vec2(-20, kBuyHeight);
    Picture(scene, chosen->transform(), "Tick", icons::Check())
        ->Place(Vec2(0, 0.5f), Vec2(14, 0), Vec2(56, 56), Vec2(0, 0.5f));
    Label(scene, chosen->transform(), "CHOSEN", kMinReadable, palette::kInk)->Stretch(70, 0, 6, 0);
    // Off by default; the selection component receives the object and turns it on for the chosen
    // entry.
    mark->gameObject().SetActive(false);
    item->selectedMark = &mark->gameObject();
    auto* icon = Add<Image>(scene, t, "Icon");
    // Counted up from the buy strip: a gap of 6, the name's 50, another 6, then the icon, which
    // makes the 62.
    icon->Stretch(22, 12, 22, kBuyMargin + kBuyHeight + 62);
    icon->preserveAspect = true;
    // A skin's icon is a patch of colour, so it gets round corners; the other pictures keep their
    // own shape.
    if (swatch) icon->cornerRadius = 30;
    auto* label = Label(scene, t, "", kMinReadable, palette::kInk);
    label->Place(Vec2(0.5f, 1), Vec2(0, -(kBuyMargin + kBuyHeight + 6)), Vec2(-16, 50), Vec2(0.5f, 1));
    label->anchorMin = Vec2(0, 1);
    label->anchorMax = Vec2(1, 1);
    // An empty effect clears the one a label may start with, so the dark name stays plain on the
    // light card.
    label->effect = TextEffect{};
    label->shrinkToFit = true;
    auto* lock = Add<Image>(scene, t, "Lock");
    lock->Place(Vec2(1, 0), Vec2(-10, 10), Vec2(58, 58), Vec2(1, 0));
    lock->texture = icons::Lock();
    Button* buy = MakeButton(scene, t, "Buy", "", palette::kGreen, 36);
    // Fills the same strip as the "Chosen" row above, so showing both at once would put one over
    // the other.
    buy->Place(Vec2(0.5f, 1), Vec2(0, -kBuyMargin), Vec2(0, kBuyHeight), Vec2(0.5f, 1));
    buy->anchorMin = Vec2(0, 1);
    buy->anchorMax = Vec2(1, 1);
    buy->size = Vec2(-20, kBuyHeight);
    buy->cornerRadius = 22;
    Picture(scene, buy->transform(), "Coin", icons::Coin())
        ->Place(Vec2(0, 0.5f), Vec2(14, 0), Vec2(56, 56), Vec2(0, 0.5f));
    auto* price = Label(scene, buy->transform(), "0", 48);
    price->Stretch(70, 0, 6, 0);
    item->nameText = label;
    item->iconImage = icon;
    item->lockedIconImage = lock;
    item->buyButton = buy;
    item->priceText = price;
    return root;
}

} // namespace

void RegisterUiTemplates() {
    // The item templates share this one entry point with the preview figures, so a single call
    // makes ready what the customization panel instantiates by name. The lookups below make
    // repeated calls harmless.
    RegisterPreviewTemplates();
    if (!Templates::Has(kWeaponItemButton))
        Templates::Register(kWeaponItemButton, [](Scene& s) {
            return BuildItemButton<game::WeaponSelectionButton>(s, "WeaponItem", false);
        });
    if (!Templates::Has(kHairItemButton))
        Templates::Register(kHairItemButton, [](Scene& s) {
            GameObject* item = BuildItemButton<game::HairStyleSelectionButton>(s, "HairItem", false);
            // Set on the template's own instance, so each hair card carries the picture and can
            // fall back on it for the entry without a model.
            item->GetComponent<game::HairStyleSelectionButton>()->emptyIcon = BareHeadIcon(); // the entry for no hair
            return item;
        });
    if (!Templates::Has(kSkinItemButton))
        Templates::Register(kSkinItemButton,
                            [](Scene& s) { return BuildItemButton<game::SkinSelectionButton>(s, "SkinItem", true); });
}

// Builds the whole interface under the given parent and connects it to the game manager. The
// camera is passed on for the preview figures. The manager's panel fields are filled during the
// call, so code that uses them has to run after it.
Canvas* AddGameUi(Scene& scene, Transform& parent, Transform& camera, game::GameManager& gm) {
    RegisterUiTemplates();
    GameObject* root = scene.CreateGameObject("Canvas", &parent);
    auto* canvas = root->AddComponent<Canvas>();
    // One player for sounds shared by canvases. The audio manager is looked up at each sound, so
    // the interface can be built before there is one, and a sound without one is dropped.
    Canvas::soundPlayer() = [](const std::string& sound) {
        if (game::AudioManager* audio = game::AudioManager::Instance()) audio->PlaySound(sound);
    };
    Transform& c = root->transform();
    // Drawing order is creation order: the match under the menus, dialogs over them, the pop-ups
    // and the consent screen on top.
    gm.playingGamePanel = BuildPlaying(scene, c);
    // Kept in a local of its full type, because BuildOnline needs the menu's content to put a
    // button there.
    game::MainMenuPanel* mainMenu = BuildMainMenu(scene, c);
    gm.mainMenuPanel = mainMenu;
    // The result is not stored: the panel opens from its own button, and null is a normal answer
    // where the program has no online play.
    BuildOnline(scene, c, *mainMenu);
    gm.playerCustomizationPanel = BuildCustomization(scene, c, camera);
    gm.matchResultPanel = BuildResultBanner(scene, c);
    gm.endGamePanel = BuildEnd(scene, c);
    // Takes the end panel by reference, so it must follow the line above, which sets it.
    BuildSurvivalBoard(scene, c, *gm.endGamePanel);
    gm.shopPanel = BuildShop(scene, c);
    gm.settingPanel = BuildSettings(scene, c);
    gm.pausePanel = BuildPause(scene, c);
    gm.coinRewardPanel = BuildCoinPopups(scene, c);
    // Filled by BuildWelcome and handed to the keys below; the welcome panel itself is not needed
    // further.
    GameObject* consent = nullptr;
    BuildWelcome(scene, c, consent);
    // Sits on the canvas's own object, which stays active while panels come and go, so keys are
    // heard whichever screen is open.
    auto* keys = root->AddComponent<game::PanelKeys>();
    keys->canvas = canvas;
    keys->consent = consent;
    return canvas;
}

} // namespace content
