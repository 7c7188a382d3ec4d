#pragma once
// Music and sound effects by name. One music track at a time on a looping source, switched with
// one-second fades; effects fire as overlapping one-shots on a shared source. Two user volumes
// (music, effects) drive the mixer's exposed parameters and persist in the settings store.
//
// Reached everywhere through AudioManager::Instance() (nullptr when there is none):
//     if (auto* audio = game::AudioManager::Instance()) audio->PlaySound("FootStep", 0.6f, 1.2f, audio->sfxVolume());
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class AudioClip;
class AudioMixer;
class AudioSource;
} // namespace engine

namespace game {

// One registry entry: the name a clip is played by, and the clip.
struct SoundClip {
    std::string name;
    std::shared_ptr<engine::AudioClip> audioClip;
};

// Weapons and arrows register their own lists while they exist; entries are shared so that
// RemoveSoundClips removes exactly the entries that were added.
using SoundClipList = std::vector<std::shared_ptr<SoundClip>>;

class AudioManager : public engine::Component {
public:
    static constexpr const char* SFX_VOLUME_KEY = "SfxVolume";
    static constexpr const char* MUSIC_VOLUME_KEY = "MusicVolume";
    // Volume used when none (or an unusable one) is stored.
    static constexpr float DEFAULT_VOLUME = 0.9f;

    // The instance (the last one created), or nullptr.
    static AudioManager* Instance();

    // Authored content.
    std::shared_ptr<engine::AudioMixer> mixer;
    engine::Handle<engine::AudioSource> sfxAudioSource;
    engine::Handle<engine::AudioSource> musicAudioSource;
    SoundClipList clips;

    float sfxVolume() const { return sfxVolume_; }
    float musicVolume() const { return musicVolume_; }

    // Switches the music to the clip `name`, fading the current track out (1 s) and the new one in
    // to `volume` (1 s). The track already playing is left alone.
    void PlayMusic(const std::string& name, float volume = 1.0f);
    // Fades the music out (1 s), leaves the music source without a clip, then calls `onCompleted`.
    void StopMusic(std::function<void()> onCompleted = nullptr);

    // Effects. The source volume is sfxVolume × `volume_`; the short forms pass sfxVolume as `volume_`.
    void PlaySound(const std::string& clip);
    void PlaySound(const std::string& clip, float pitch_);
    void PlaySound(const std::string& clip, float pitch_, float volume_);
    // Pitch drawn uniformly from [minPitch, maxPitch].
    void PlaySound(const std::string& clip, float minPitch, float maxPitch, float volume_);

    void AddSoundClips(const SoundClipList& soundClips);
    void RemoveSoundClips(const SoundClipList& soundClips);

    // Stores the volume (0..1) and applies both volumes to the mixer; persisted on disable,
    // pause and quit.
    void SetMusicVolume(float musicVol);
    void SetSfxVolume(float soundVol);

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    std::shared_ptr<engine::AudioClip> GetAudioClip(const std::string& clipName) const;
    std::shared_ptr<engine::AudioClip> GetAudioClip(const std::string& clipName, float& length) const;
    void ApplySettingToMixer();
    void LoadAudioSetting();
    void SaveAudioSetting();
    void StartMusic(const std::string& name, float volume);
    void CancelMusicFade();
    engine::Routine VolumeFadeIn(engine::Handle<engine::AudioSource> audioSource, float targetVolume,
                                 std::function<void()> onCompleted);
    engine::Routine VolumeFadeOut(engine::Handle<engine::AudioSource> source, std::function<void()> onCompleted);

    float sfxVolume_ = 1;
    float musicVolume_ = 1;
    bool settingsLoaded_ = false;      // nothing is saved before the stored volumes were read
    // At most one fade runs on the music source; a newer request replaces it.
    engine::Coroutine musicFade_;
    bool stopping_ = false;            // musicFade_ is a StopMusic fade-out
    std::function<void()> afterStop_;  // what that fade-out runs once the music has stopped
};

} // namespace game
