// The "AudioManager" template: the manager with its mixer, sources and clip registry.
#include <memory>

#include "content/audio/audio_content.h"
#include "engine/audio/audio.h"
#include "engine/core/scene.h"

namespace content {

// Registers a builder that makes a root object with two child objects, each holding an audio
// source routed to its own mixer group. The manager component receives the mixer, both sources and
// the clip list through plain fields after it is added.
void RegisterAudioContent() {
    engine::Templates::Register("AudioManager", [](engine::Scene& scene) {
        engine::GameObject* root = scene.CreateGameObject("AudioManager");
        auto mixer = std::make_shared<engine::AudioMixer>();
        auto sfxGroup = mixer->AddGroup("Sfx", game::AudioManager::SFX_VOLUME_KEY);
        auto musicGroup = mixer->AddGroup("Music", game::AudioManager::MUSIC_VOLUME_KEY);

        auto* sfx = scene.CreateGameObject("SfxSource", &root->transform())->AddComponent<engine::AudioSource>();
        sfx->SetOutputAudioMixerGroup(sfxGroup);
        auto* music = scene.CreateGameObject("MusicSource", &root->transform())->AddComponent<engine::AudioSource>();
        music->SetOutputAudioMixerGroup(musicGroup);
        music->SetLoop(true);

        auto* manager = root->AddComponent<game::AudioManager>();
        manager->mixer = mixer;
        manager->sfxAudioSource = sfx;
        manager->musicAudioSource = music;
        manager->clips = GameSoundClips();
        // GameSoundClips starts synthesis only while first building its list, so this call covers
        // a later build when a device has opened since. Repeated starts do nothing.
        PrepareGameSounds();
        return root;
    });
}

} // namespace content
