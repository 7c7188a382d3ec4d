/*
 * Connects the buttons and sliders of the menu, settings and pause panels to GameManager,
 * AudioManager and the engine's settings. The main menu wires its buttons through WireClick, which
 * adds the click sound after the action, while the other two panels attach their handlers
 * directly. Settings flow one way: a control changes the manager or engine value, and UpdateUI
 * reads that value back into the widgets. Volumes apply while a slider moves but are stored only
 * on release.
 */
#include "game/ui/menu_panels.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/core/render_quality.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/gameflow/game_manager.h"
#include "game/presentation/audio_manager.h"

namespace game {

void PlayClick() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("Click");
}

void MainMenuPanel::Start() {
    WireClick(onePlayerModeButton, [this] { HandlePlayerModeSelect(GameMode::ONE_PLAYER); });
    WireClick(twoPlayerModeButton, [this] { HandlePlayerModeSelect(GameMode::TWO_PLAYER); });
    WireClick(survivalModeButton, [this] { HandlePlayerModeSelect(GameMode::SURVIVAL); });
    WireClick(shopButton, [] {
        if (GameManager* gm = GameManager::Instance()) gm->ShowShopPanel();
    });
    WireClick(settingButton, [] {
        if (GameManager* gm = GameManager::Instance()) gm->ShowSettingPanel();
    });
    WireClick(youtubeButton, [this] { OpenYoutubeChanel(); });
    WireClick(discordButton, [this] { OpenDiscordServer(); });
}

// The mode is stored before the customization screen opens, so that screen can already read it.
// Hiding comes before showing, as the other order could hide the screen just opened. Without a
// game manager the click changes nothing.
void MainMenuPanel::HandlePlayerModeSelect(GameMode gameMode) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    gm->gameMode = gameMode;
    gm->HideAllPanel();
    if (GenericPanel* customization = gm->playerCustomizationPanel.get()) customization->Show(nullptr);
}

void MainMenuPanel::OpenYoutubeChanel() { engine::Application::OpenURL(youtubeChannelUrl.c_str()); }

void SettingPanel::Awake() {
    GenericPanel::Awake();
    if (engine::Slider* s = sfxVolumeSlider.get()) s->onValueChanged += [this](float v) { SetSfxVolume(v); };
    if (engine::Slider* s = musicVolumeSlider.get()) s->onValueChanged += [this](float v) { SetMusicVolume(v); };
    // Both sliders save on release only, so a drag does not write to the settings store at each
    // step.
    for (const auto& slider : {sfxVolumeSlider, musicVolumeSlider})
        if (engine::Slider* s = slider.get()) s->onRelease += [this](float) { KeepVolumes(); };
    if (engine::Button* b = leftHandedButton.get()) b->onClick += [this] { OnJoystickControlClick("left"); };
    if (engine::Button* b = rightHandedButton.get()) b->onClick += [this] { OnJoystickControlClick("right"); };
    if (engine::Button* b = qualityButton.get()) b->onClick += [this] {
        // The new quality is set before UpdateUI, which reads it back for the label.
        engine::SetRenderQuality(engine::NextRenderQuality(engine::GetRenderQuality()));
        UpdateUI();
        PlayClick();
    };
}

void SettingPanel::Show(std::function<void()> onCompleted) {
    GenericPanel::Show(std::move(onCompleted));
    UpdateUI();
}

void SettingPanel::UpdateUI() {
    if (AudioManager* audio = AudioManager::Instance()) {
        // The sliders show the stored volumes without setting them again.
        if (engine::Slider* s = sfxVolumeSlider.get()) s->SetValueWithoutNotify(audio->sfxVolume());
        if (engine::Slider* s = musicVolumeSlider.get()) s->SetValueWithoutNotify(audio->musicVolume());
    }
    const GameManager* gm = GameManager::Instance();
    // Anything other than "right", a missing game manager included, counts as left, so exactly one
    // of the two checkmarks is on.
    const bool right = gm && gm->joystickPositionUserConfig() == "right";
    if (engine::Image* c = rightHandedCheckmark.get()) c->gameObject().SetActive(right);
    if (engine::Image* c = leftHandedCheckmark.get()) c->gameObject().SetActive(!right);
    if (engine::Text* t = qualityText.get()) t->text = engine::RenderQualityName(engine::GetRenderQuality());
}

void SettingPanel::SetSfxVolume(float value) {
    if (AudioManager* audio = AudioManager::Instance()) audio->SetSfxVolume(value);
}

void SettingPanel::SetMusicVolume(float value) {
    if (AudioManager* audio = AudioManager::Instance()) audio->SetMusicVolume(value);
}

// Stores the volumes the audio manager holds, not the slider positions, and writes both whichever
// slider was released. With no audio manager the stored values stay untouched.
void SettingPanel::KeepVolumes() {
    const AudioManager* audio = AudioManager::Instance();
    if (!audio) return;
    engine::PlayerPrefs::SetFloat(AudioManager::SFX_VOLUME_KEY, audio->sfxVolume());
    engine::PlayerPrefs::SetFloat(AudioManager::MUSIC_VOLUME_KEY, audio->musicVolume());
    engine::PlayerPrefs::Save();
}

// The side is changed first because UpdateUI picks the checkmark from the manager's value, not
// from the argument.
void SettingPanel::OnJoystickControlClick(const std::string& position) {
    if (GameManager* gm = GameManager::Instance()) gm->ChangeJoystickPositon(position);
    UpdateUI();
    PlayClick();
}

void PausePanel::Start() {
    if (engine::Button* b = resumeButton.get()) b->onClick += [this] { Resume(); };
    if (engine::Button* b = mainMenuButton.get()) b->onClick += [this] {
        // Resumes first, since otherwise the time scale would still be 0 when the main menu opens.
        Resume();
        if (GameManager* gm = GameManager::Instance()) gm->ShowMainMenu();
    };
}

// Sets the scale to 1 outright; a different scale in use before the pause is not restored.
void PausePanel::Resume() {
    engine::Time::SetTimeScale(1);
    Hide(nullptr);
}

} // namespace game
