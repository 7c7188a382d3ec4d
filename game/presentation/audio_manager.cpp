// Music and sound effects by name, with fades and persisted volumes.
#include "game/presentation/audio_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"

namespace game {

using engine::AudioClip;
using engine::AudioSource;
using engine::Handle;
using engine::Log;
using engine::PlayerPrefs;

namespace {
constexpr float kFadeSeconds = 1.0f;

engine::Handle<AudioManager>& InstanceHandle() {
    static engine::Handle<AudioManager> instance;
    return instance;
}

// A stored volume that is missing, not a number or outside 0..1 reads as the default.
float StoredVolume(const char* key) {
    const float v = PlayerPrefs::GetFloat(key, AudioManager::DEFAULT_VOLUME);
    return std::isfinite(v) && v >= 0.0f && v <= 1.0f ? v : AudioManager::DEFAULT_VOLUME;
}

float ToDecibels(float volume) { return std::clamp(20.0f * std::log10(volume), -80.0f, 20.0f); }
} // namespace

AudioManager* AudioManager::Instance() { return InstanceHandle().get(); }

void AudioManager::Awake() { InstanceHandle() = Handle<AudioManager>(this); }

void AudioManager::Start() {
    LoadAudioSetting();
    ApplySettingToMixer();
}

// A phone may end a background process without a disable step, so the volumes are also written
// when the application pauses or quits.
void AudioManager::OnDisable() { SaveAudioSetting(); }
void AudioManager::OnApplicationPause(bool paused) {
    if (paused) SaveAudioSetting();
}
void AudioManager::OnApplicationQuit() { SaveAudioSetting(); }

void AudioManager::LoadAudioSetting() {
    sfxVolume_ = StoredVolume(SFX_VOLUME_KEY);
    musicVolume_ = StoredVolume(MUSIC_VOLUME_KEY);
    settingsLoaded_ = true;
}

void AudioManager::SaveAudioSetting() {
    if (!settingsLoaded_) return; // never overwrite the stored volumes with the unloaded defaults
    PlayerPrefs::SetFloat(SFX_VOLUME_KEY, sfxVolume_);
    PlayerPrefs::SetFloat(MUSIC_VOLUME_KEY, musicVolume_);
    PlayerPrefs::Save();
}

void AudioManager::ApplySettingToMixer() {
    if (!mixer) return;
    mixer->SetFloat(SFX_VOLUME_KEY, ToDecibels(sfxVolume_));
    mixer->SetFloat(MUSIC_VOLUME_KEY, ToDecibels(musicVolume_));
}

void AudioManager::SetMusicVolume(float musicVol) {
    musicVolume_ = std::clamp(musicVol, 0.0f, 1.0f);
    ApplySettingToMixer();
}

void AudioManager::SetSfxVolume(float soundVol) {
    sfxVolume_ = std::clamp(soundVol, 0.0f, 1.0f);
    ApplySettingToMixer();
}

// --- Registry --------------------------------------------------------------------------------

namespace {
// The registered clip of that name, or none. Reads nothing of the clip: a clip still being made
// is handed out as it is (its source plays it once it is there).
std::shared_ptr<AudioClip> Lookup(const SoundClipList& clips, const std::string& clipName) {
    for (const auto& entry : clips)
        if (entry && entry->name == clipName) return entry->audioClip;
    return nullptr;
}
} // namespace

std::shared_ptr<AudioClip> AudioManager::GetAudioClip(const std::string& clipName) const {
    auto clip = Lookup(clips, clipName);
    if (!clip) Log::Error("Clip " + clipName + " not found!");
    return clip;
}

std::shared_ptr<AudioClip> AudioManager::GetAudioClip(const std::string& clipName, float& length) const {
    auto clip = Lookup(clips, clipName);
    length = clip ? clip->length() : 0.0f;
    return clip;
}

void AudioManager::AddSoundClips(const SoundClipList& soundClips) {
    clips.insert(clips.end(), soundClips.begin(), soundClips.end());
}

void AudioManager::RemoveSoundClips(const SoundClipList& soundClips) {
    for (const auto& entry : soundClips) {
        auto it = std::find(clips.begin(), clips.end(), entry);
        if (it != clips.end()) clips.erase(it);
    }
}

// --- Effects ---------------------------------------------------------------------------------

void AudioManager::PlaySound(const std::string& clip) { PlaySound(clip, 1.0f, sfxVolume_); }
void AudioManager::PlaySound(const std::string& clip, float pitch_) { PlaySound(clip, pitch_, sfxVolume_); }

void AudioManager::PlaySound(const std::string& clip, float minPitch, float maxPitch, float volume_) {
    PlaySound(clip, engine::Random::Range(minPitch, maxPitch), volume_);
}

void AudioManager::PlaySound(const std::string& clip, float pitch_, float volume_) {
    AudioSource* source = sfxAudioSource.get();
    if (!source) return;
    source->SetPitch(pitch_);
    source->SetVolume(sfxVolume_ * volume_);
    source->PlayOneShot(Lookup(clips, clip)); // an unknown name plays nothing
    if (clip == "Click") Log::Info(name() + " PlaySound() CLICK");
}

// --- Music -----------------------------------------------------------------------------------

void AudioManager::PlayMusic(const std::string& name, float volume) {
    Log::Info("AudioMaster => PlayMusic(" + name + ")");
    AudioSource* source = musicAudioSource.get();
    if (!source) return;
    if (source->isPlaying()) {
        if (source->clip() == Lookup(clips, name)) {
            // The same track goes on. If it is fading out to stop, it comes back instead, so a
            // quick replay never leaves the next match silent.
            if (stopping_) {
                CancelMusicFade();
                musicFade_ = StartCoroutine(VolumeFadeIn(musicAudioSource, volume, nullptr));
            }
            return;
        }
        StopMusic([this, name, volume] { StartMusic(name, volume); });
        return;
    }
    StartMusic(name, volume);
}

void AudioManager::StartMusic(const std::string& name, float volume) {
    AudioSource* source = musicAudioSource.get();
    if (!source) return;
    CancelMusicFade(); // a fade still running would otherwise fight this one
    source->SetVolume(0);
    source->SetClip(GetAudioClip(name));
    source->SetLoop(true);
    source->Play();
    musicFade_ = StartCoroutine(VolumeFadeIn(musicAudioSource, volume, nullptr));
}

void AudioManager::StopMusic(std::function<void()> onCompleted) {
    if (!musicAudioSource) return;
    if (stopping_ && musicFade_.running()) {
        afterStop_ = std::move(onCompleted); // the latest request decides what follows the stop
        return;
    }
    CancelMusicFade();
    stopping_ = true;
    afterStop_ = std::move(onCompleted);
    musicFade_ = StartCoroutine(VolumeFadeOut(musicAudioSource, [this] {
        stopping_ = false;
        if (AudioSource* source = musicAudioSource.get()) source->SetClip(nullptr);
        auto then = std::move(afterStop_);
        afterStop_ = nullptr;
        if (then) then();
    }));
}

void AudioManager::CancelMusicFade() {
    StopCoroutine(musicFade_);
    musicFade_ = {};
    stopping_ = false;
    afterStop_ = nullptr;
}

// The fade in starts from the source's current level (0 for a new track), so a stop that is
// called off rises back smoothly.
engine::Routine AudioManager::VolumeFadeIn(Handle<AudioSource> audioSource, float targetVolume,
                                           std::function<void()> onCompleted) {
    float p = 0;
    if (audioSource && targetVolume > 0) p = std::clamp(audioSource->volume() / targetVolume, 0.0f, 1.0f);
    for (;;) {
        p += engine::Time::deltaTime() / kFadeSeconds;
        if (audioSource) audioSource->SetVolume(std::clamp(p, 0.0f, 1.0f) * targetVolume);
        co_await engine::NextFrame{};
        if (p >= 1) break;
    }
    if (onCompleted) onCompleted();
}

engine::Routine AudioManager::VolumeFadeOut(Handle<AudioSource> source, std::function<void()> onCompleted) {
    const float startVolume = source ? source->volume() : 0.0f;
    float p = 0;
    for (;;) {
        p += engine::Time::deltaTime() / kFadeSeconds;
        if (source) source->SetVolume(startVolume * (1.0f - std::clamp(p, 0.0f, 1.0f)));
        co_await engine::NextFrame{};
        if (p >= 1) break;
    }
    if (source) source->SetVolume(0);
    if (onCompleted) onCompleted();
}

} // namespace game
