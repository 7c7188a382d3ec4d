#pragma once
// The screens outside a match: the main menu, the settings panel and the pause panel. Each button
// handler runs its action, then (where the screen has one) plays the sound "Click".
#include <string>

#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "game/gameflow/panel.h"

namespace engine {
class Image;
class Slider;
class Text;
}

namespace game {

enum class GameMode : std::int32_t;

class MainMenuPanel : public GenericPanel {
public:
    // Each optional: an unassigned one is not wired.
    engine::Handle<engine::Button> onePlayerModeButton, twoPlayerModeButton, survivalModeButton, shopButton,
        settingButton, discordButton, youtubeButton;
    // The game's video channel, opened by the video-channel button (authored).
    std::string youtubeChannelUrl = "https://www.youtube.com/@brawlora";

    // Sets the mode, hides the routed panels and shows the customization screen.
    void HandlePlayerModeSelect(GameMode gameMode);
    void OpenYoutubeChanel();
    void OpenDiscordServer() {} // no chat server is configured

protected:
    void Start() override;
};

class SettingPanel : public GenericPanel {
public:
    // All required.
    engine::Handle<engine::Slider> sfxVolumeSlider, musicVolumeSlider;
    engine::Handle<engine::Button> leftHandedButton, rightHandedButton;
    engine::Handle<engine::Image> leftHandedCheckmark, rightHandedCheckmark;
    // Optional: the render quality (engine/core/render_quality.h), where the build follows it; a
    // click steps auto, high, low.
    engine::Handle<engine::Button> qualityButton;
    engine::Handle<engine::Text> qualityText;

    void Show(std::function<void()> onCompleted = nullptr) override;
    // Sliders from the audio manager's volumes; the checkmark of the stored joystick side.
    void UpdateUI();
    void SetSfxVolume(float value);
    void SetMusicVolume(float value);
    // Writes both volumes to the settings store now (a slider let go), so a kill loses none.
    void KeepVolumes();
    void OnJoystickControlClick(const std::string& position);

protected:
    void Awake() override;
};

class PausePanel : public GenericPanel {
public:
    engine::Handle<engine::Button> resumeButton, mainMenuButton; // required

    // Time scale 1, the panel hidden (the resume button).
    void Resume();

protected:
    void Start() override;
};

// Plays "Click" through the audio manager, when there is one.
void PlayClick();

// Wires an optional button (an unassigned one is left alone) to an action followed by the click.
template <class F>
void WireClick(const engine::Handle<engine::Button>& button, F action) {
    if (engine::Button* b = button.get()) b->onClick += [action] {
        action();
        PlayClick();
    };
}

} // namespace game
