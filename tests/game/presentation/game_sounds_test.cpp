/*
 * Measures the samples of the clips that content::GameSoundClips() returns. Effects must be short,
 * loud enough and near zero at both ends, while music must be longer, loop smoothly and hold sound
 * in each half second. Clips are looked up by name, so the two name tables act as the expected
 * catalogue. The last test builds the AudioManager template over a null audio device and checks
 * its sources against the mixer groups.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "content/audio/audio_content.h"
#include "engine/audio/audio.h"
#include "engine/core/scene.h"
#include "game/presentation/audio_manager.h"

using engine::AudioClip;

namespace {
const char* kMusic[] = {"MainMenuMusic", "FightingMusic_1", "FightingMusic_2"};
const char* kEffects[] = {"Click", "Error", "CoinCollect", "ConsumeCoin", "FootStep", "KungfuJump", "Falling",
                          "Uhaa", "Hit", "HitImpact", "MetalClashing", "HugeHammer", "SwooshSlash", "ArrowShooted",
                          "ArrowHitted", "ShotGun", "BombComing", "explosion", "SlowMotion"};

std::shared_ptr<AudioClip> Find(const std::string& name) {
    for (const auto& e : content::GameSoundClips())
        if (e->name == name) return e->audioClip;
    return nullptr;
}

// The result is the largest sample as a fraction of full scale: a peak of 16384 gives about 0.5,
// and an empty clip gives 0.
float Peak(const AudioClip& c) {
    int m = 0;
    for (auto s : c.pcm()) m = std::max(m, std::abs(int(s)));
    return m / 32767.0f;
}
} // namespace

TEST(GameSoundsTest, EveryNameTheGamePlaysIsAnAudibleClip) {
    std::set<std::string> names;
    // insert reports false in second when the name is already in the set, so a duplicate fails
    // here with its name.
    for (const auto& e : content::GameSoundClips()) EXPECT_TRUE(names.insert(e->name).second) << "twice: " << e->name;
    for (const char* name : kEffects) {
        auto clip = Find(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GT(clip->length(), 0.03f) << name;
        EXPECT_LE(clip->length(), 3.0f) << name;
        EXPECT_GT(Peak(*clip), 0.3f) << name;
        // Effects start and end at rest, so they never click.
        EXPECT_LT(std::abs(clip->pcm().front()), 300) << name;
        EXPECT_LT(std::abs(clip->pcm().back()), 300) << name;
    }
    // Equal counts catch a clip that was added without being listed in either table.
    EXPECT_EQ(names.size(), std::size(kMusic) + std::size(kEffects));
}

TEST(GameSoundsTest, MusicLoopsWithoutASeamAndNeverDropsOut) {
    for (const char* name : kMusic) {
        auto clip = Find(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GT(clip->length(), 8.0f) << name;
        EXPECT_LT(clip->length(), 60.0f) << name;
        const auto& pcm = clip->pcm();
        // The jump from the last sample back to the first is no larger than the steps inside.
        std::vector<int> steps;
        for (size_t i = 1; i < pcm.size(); ++i) steps.push_back(std::abs(pcm[i] - pcm[i - 1]));
        // Puts the 99.9th percentile step in its sorted place. With 10000 steps that is index
        // 9990, so at most nine steps are larger and a few sharp ones cannot loosen the limit.
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
        EXPECT_LE(std::abs(pcm.front() - pcm.back()), steps[steps.size() * 999 / 1000]) << name;
        // Every half second holds sound.
        const size_t half = static_cast<size_t>(clip->frequency() / 2);
        // A remainder shorter than half a second at the end is not measured.
        for (size_t at = 0; at + half <= pcm.size(); at += half) {
            double sum = 0;
            for (size_t i = at; i < at + half; ++i) sum += double(pcm[i]) * pcm[i];
            EXPECT_GT(std::sqrt(sum / half) / 32767.0, 0.02) << name << " at " << at;
        }
    }
}

TEST(GameSoundsTest, TheAudioManagerTemplateRoutesBothSourcesThroughTheMixer) {
    engine::AudioDevice::OpenNull();
    content::RegisterAudioContent();
    engine::Scene scene;
    engine::GameObject* root = scene.Instantiate("AudioManager");
    ASSERT_NE(root, nullptr);
    auto* m = root->GetComponent<game::AudioManager>();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->sfxAudioSource && m->musicAudioSource && m->mixer);
    EXPECT_EQ(m->sfxAudioSource->outputAudioMixerGroup(), m->mixer->FindGroup("Sfx"));
    EXPECT_EQ(m->musicAudioSource->outputAudioMixerGroup(), m->mixer->FindGroup("Music"));
    // Only the return values matter here: the mixer must know both parameter names.
    float db = 1;
    EXPECT_TRUE(m->mixer->GetFloat("SfxVolume", db));
    EXPECT_TRUE(m->mixer->GetFloat("MusicVolume", db));
    EXPECT_EQ(m->clips.size(), content::GameSoundClips().size());
}
