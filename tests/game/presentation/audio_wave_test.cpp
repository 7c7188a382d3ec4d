// Listens to the game: OpenAL Soft writes its mix to a wave file, which is then measured.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "content/audio/audio_content.h"
#include "engine/audio/audio.h"
#include "engine/core/paths.h"
#include "engine/core/scene.h"
#include "game/presentation/audio_manager.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Loudness (RMS, 0..1) of each `window` seconds of the clip, channels mixed.
std::vector<float> Loudness(const AudioClip& clip, float window) {
    const size_t frames = static_cast<size_t>(window * clip.frequency());
    const size_t ch = static_cast<size_t>(clip.channels());
    std::vector<float> out;
    for (size_t at = 0; (at + frames) * ch <= clip.pcm().size(); at += frames) {
        double sum = 0;
        for (size_t i = at * ch; i < (at + frames) * ch; ++i) sum += double(clip.pcm()[i]) * clip.pcm()[i];
        out.push_back(static_cast<float>(std::sqrt(sum / double(frames * ch)) / 32767.0));
    }
    return out;
}

} // namespace

TEST(AudioWaveTest, AHitThenTheMenuMusicComeOutInOrder) {
    const fs::path dir = fs::temp_directory_path() / ("brawlora-wave-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path wav = dir / "out.wav";
    std::ofstream(dir / "alsoft.conf") << "[general]\ndrivers=wave\n[wave]\nfile=" << wav.string() << "\n";
    setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    Paths::SetUserDataDir(dir.string());

    content::RegisterAudioContent();
    content::GameSoundClips(); // synthesise before the device starts its clock
    AudioDevice::Close();
    AudioDevice::Open();
    ASSERT_TRUE(AudioDevice::isReal()) << "OpenAL Soft's wave output did not open";

    Scene scene;
    auto* manager = scene.Instantiate("AudioManager")->GetComponent<game::AudioManager>();
    // Real time, frame by frame, as the game runs.
    auto run = [&](float seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<float>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            scene.Tick(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    };
    run(0.5f);
    manager->PlaySound("Hit");
    run(0.8f);
    manager->PlayMusic("MainMenuMusic");
    run(2.2f);
    AudioDevice::Close();

    const auto out = AudioClip::Load(wav.string());
    ASSERT_GT(out->length(), 3.0f);
    const float window = 0.05f;
    const auto loud = Loudness(*out, window);
    const float silent = 0.001f, audible = 0.01f;
    // The hit: the first sound, after a silent start.
    size_t hit = 0;
    while (hit < loud.size() && loud[hit] < audible) ++hit;
    ASSERT_LT(hit, loud.size());
    const float hitAt = hit * window;
    EXPECT_GT(hitAt, 0.3f);
    EXPECT_LT(hitAt, 0.9f);
    for (size_t i = 0; i + 1 < hit; ++i) EXPECT_LT(loud[i], silent) << "before the hit, at " << i * window;
    // The hit is short: within 0.4 s it has died away, and it stays quiet until the music.
    size_t gap = hit;
    while (gap < loud.size() && loud[gap] >= silent) ++gap;
    EXPECT_LT((gap - hit) * window, 0.45f);
    size_t music = gap;
    while (music < loud.size() && loud[music] < audible) ++music;
    ASSERT_LT(music, loud.size());
    EXPECT_GT((music - gap) * window, 0.2f) << "no quiet stretch between the hit and the music";
    const float musicAt = music * window;
    EXPECT_NEAR(musicAt - hitAt, 0.8f, 0.35f);
    // The music then holds: it rises over its fade-in and never drops out.
    for (size_t i = music + 4; i < loud.size() - 2; ++i) EXPECT_GT(loud[i], audible) << "music gap at " << i * window;
    const float early = loud[music + 2], late = loud[loud.size() - 8];
    EXPECT_GT(late, early);
    std::printf("hit at %.2f s (peak window %.3f), music from %.2f s, music level %.3f..%.3f, file %.2f s\n", hitAt,
                *std::max_element(loud.begin() + hit, loud.begin() + gap), musicAt, early, late, out->length());
    brawlora_testing::RemoveUserData(dir.string());
}
