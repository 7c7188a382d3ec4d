/*
 * Plays music and effects through the audio manager on a null audio device and reads the outcome
 * from the mixer, the two sources, the settings and the log. The fixture gives each test its own
 * settings directory and builds a manager whose fields are filled in before the first tick,
 * because its start happens there. Time moves only when a test ticks the scene, in steps of a
 * sixtieth of a second, so fades can be checked partway through. Tests that build several managers
 * destroy each one before making the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <future>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/scene.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"
#include "game/presentation/audio_manager.h"
#include "tests/support/temp_dir.h"

using namespace engine;
using game::AudioManager;
using game::SoundClip;
namespace fs = std::filesystem;

namespace {

// A mono clip of constant level at 1000 samples a second, so 0.2 s is 200 samples.
std::shared_ptr<SoundClip> Entry(const std::string& name, float seconds) {
    return std::make_shared<SoundClip>(
        SoundClip{name, AudioClip::FromFloats(name, 1, 1000, std::vector<float>(size_t(seconds * 1000), 0.3f))});
}

class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's settings.
        dir = fs::temp_directory_path() / ("brawlora-audiomanager-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so leftovers from an earlier run are cleared; stored
        // volumes would otherwise change what a first start sees.
        fs::remove_all(dir);
        Paths::SetUserDataDir(dir.string());
        AudioDevice::OpenNull();
    }
    void TearDown() override { brawlora_testing::RemoveUserData(dir.string()); }

    // The manager as the scene authors it: a mixer with two groups, two routed sources, clips.
    AudioManager* MakeManager() {
        mixer = std::make_shared<AudioMixer>();
        GameObject* root = scene.CreateGameObject("AudioManager");
        sfx = scene.CreateGameObject("Sfx", &root->transform())->AddComponent<AudioSource>();
        sfx->SetOutputAudioMixerGroup(mixer->AddGroup("Sfx", "SfxVolume"));
        music = scene.CreateGameObject("Music", &root->transform())->AddComponent<AudioSource>();
        music->SetOutputAudioMixerGroup(mixer->AddGroup("Music", "MusicVolume"));
        auto* m = root->AddComponent<AudioManager>();
        m->mixer = mixer;
        m->sfxAudioSource = sfx;
        m->musicAudioSource = music;
        // The order matters: the weapon clip test finds the authored "Hit" at index 2.
        m->clips = {Entry("MainMenuMusic", 30), Entry("FightingMusic_1", 30), Entry("Hit", 0.2f),
                    Entry("Click", 0.05f)};
        scene.Tick(1.0f / 60); // Start
        return m;
    }
    float Db(const char* parameter) const {
        // Starts as NaN so that a parameter nobody wrote fails the near comparisons instead of
        // passing for some level.
        float db = NAN;
        mixer->GetFloat(parameter, db);
        return db;
    }
    void Run(float seconds) {
        // Rounds to whole frames, so 0.85 s is 51 ticks even if the float product falls just short
        // of 51.
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) scene.Tick(1.0f / 60);
    }

    fs::path dir;
    Scene scene;
    std::shared_ptr<AudioMixer> mixer;
    // Both sources live on objects of the scene; a further MakeManager call points these at the
    // new pair.
    AudioSource* sfx = nullptr;
    AudioSource* music = nullptr;
};

} // namespace

TEST_F(AudioManagerTest, FirstStartUsesNinetyPercentForBoth) {
    AudioManager* m = MakeManager();
    EXPECT_EQ(AudioManager::Instance(), m);
    EXPECT_FLOAT_EQ(m->sfxVolume(), 0.9f);
    EXPECT_FLOAT_EQ(m->musicVolume(), 0.9f);
    // 20 · log10(0.9) is about -0.915 dB.
    EXPECT_NEAR(Db("SfxVolume"), -0.915f, 0.001f);
    EXPECT_NEAR(Db("MusicVolume"), -0.915f, 0.001f);
}

// Zero has no finite logarithm and maps to the floor of -80 dB; 0.5 gives 20 · log10(0.5) =
// -6.0206. NaN and values outside 0 to 1 are replaced by 0.9 and not clamped, so 1.5 does not
// become 1.
TEST_F(AudioManagerTest, StoredVolumesDriveTheMixerAndUnusableOnesReadAsTheDefault) {
    const struct { float stored, volume, db;
    } cases[] = {
        {0, 0, -80},
        {1, 1, 0},
        {0.5f, 0.5f, -6.0206f},
        {NAN, 0.9f, -0.9151f},
        {1.5f, 0.9f, -0.9151f},
        {-0.2f, 0.9f, -0.9151f},
    };
    for (const auto& c : cases) {
        PlayerPrefs::SetFloat("SfxVolume", c.stored);
        PlayerPrefs::SetFloat("MusicVolume", c.stored);
        AudioManager* m = MakeManager();
        EXPECT_FLOAT_EQ(m->sfxVolume(), c.volume) << c.stored;
        EXPECT_FLOAT_EQ(m->musicVolume(), c.volume) << c.stored;
        EXPECT_NEAR(Db("SfxVolume"), c.db, 0.001f) << c.stored;
        EXPECT_NEAR(Db("MusicVolume"), c.db, 0.001f) << c.stored;
        scene.Destroy(&m->gameObject());
        scene.Tick(1.0f / 60);
    }
}

TEST_F(AudioManagerTest, VolumesReachTheStoreOnDisablePauseAndQuitOnly) {
    const std::pair<const char*, std::function<void(Scene&, AudioManager&)>> triggers[] = {
        {"disable", [](Scene&, AudioManager& m) { m.SetEnabled(false); }},
        {"pause", [](Scene& s, AudioManager&) { s.SendApplicationPause(true); }},
        {"quit", [](Scene& s, AudioManager&) { s.SendApplicationQuit(); }},
    };
    for (const auto& [what, trigger] : triggers) {
        // The previous pass saved both keys; without clearing them the HasKey checks below would
        // find its values.
        PlayerPrefs::DeleteAll();
        PlayerPrefs::Save();
        AudioManager* m = MakeManager();
        m->SetSfxVolume(0.3f);
        m->SetMusicVolume(0.6f);
        EXPECT_NEAR(Db("SfxVolume"), 20 * std::log10(0.3f), 0.001f);
        EXPECT_FALSE(PlayerPrefs::HasKey("SfxVolume")) << what; // not at every change
        scene.SendApplicationPause(false);                     // coming back saves nothing
        EXPECT_FALSE(PlayerPrefs::HasKey("SfxVolume")) << what;
        trigger(scene, *m);
        // A second store reads the file itself, so values held only in memory would not pass.
        SettingsStore onDisk(Paths::SettingsFile()); // written and flushed
        EXPECT_FLOAT_EQ(onDisk.GetFloat("SfxVolume"), 0.3f) << what;
        EXPECT_FLOAT_EQ(onDisk.GetFloat("MusicVolume"), 0.6f) << what;
        scene.Destroy(&m->gameObject());
        scene.Tick(1.0f / 60);
    }
}

TEST_F(AudioManagerTest, AManagerDisabledBeforeItsStartKeepsTheStoredVolumes) {
    PlayerPrefs::SetFloat("SfxVolume", 0.2f);
    GameObject* root = scene.CreateGameObject("AudioManager");
    root->AddComponent<AudioManager>();
    // No tick has run, so this manager never started and never took over the stored volumes;
    // saving on this disable would replace 0.2 with values it had not loaded.
    root->SetActive(false);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("SfxVolume"), 0.2f);
}

TEST_F(AudioManagerTest, TheSameTrackIsNotRestarted) {
    AudioManager* m = MakeManager();
    m->PlayMusic("MainMenuMusic");
    Run(1.5f);
    const float t = music->time();
    m->PlayMusic("MainMenuMusic");
    Run(0.5f);
    // A restart would leave the position well short of t + 0.5, and a new fade would show in the
    // volume below.
    EXPECT_NEAR(music->time(), t + 0.5f, 0.05f);
    EXPECT_FLOAT_EQ(music->volume(), 1.0f);
}

TEST_F(AudioManagerTest, SwitchingTracksFadesOutThenInOverTwoSeconds) {
    AudioManager* m = MakeManager();
    m->PlayMusic("MainMenuMusic", 0.8f);
    Run(1.2f);
    // The fade-in takes one second, so 1.2 s completes it; the levels below assume the fade-out
    // begins at 0.8.
    ASSERT_FLOAT_EQ(music->volume(), 0.8f);
    LogCapture log;
    m->PlayMusic("FightingMusic_1", 0.8f);
    EXPECT_TRUE(log.Contains("AudioMaster => PlayMusic(FightingMusic_1)"));
    // Halfway through the one-second fade-out the old clip is still in place at half of 0.8. At
    // 1.05 s the new clip has taken over and is barely audible, at 1.9 s it is still short of 0.8,
    // and at 2.05 s it has arrived.
    Run(0.5f);
    EXPECT_EQ(music->clip()->name(), "MainMenuMusic");
    EXPECT_NEAR(music->volume(), 0.4f, 0.03f);
    Run(0.55f);
    EXPECT_EQ(music->clip()->name(), "FightingMusic_1");
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(music->loop());
    EXPECT_LT(music->volume(), 0.1f);
    Run(0.85f);
    EXPECT_LT(music->volume(), 0.8f);
    Run(0.15f);
    EXPECT_FLOAT_EQ(music->volume(), 0.8f);
}

TEST_F(AudioManagerTest, StopLeavesTheMusicSourceWithoutAClipThenCallsBack) {
    AudioManager* m = MakeManager();
    m->PlayMusic("MainMenuMusic");
    Run(1.2f);
    int calls = 0;
    m->StopMusic([&] { ++calls; });
    // At 0.9 s the fade-out is still under way; at 1.1 s it is over, and the clip is gone and the
    // callback has run once.
    Run(0.9f);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(calls, 0);
    Run(0.2f);
    EXPECT_EQ(music->clip(), nullptr);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(calls, 1);
}

TEST_F(AudioManagerTest, ReplayingTheTrackThatIsStoppingFadesItBackIn) {
    AudioManager* m = MakeManager();
    m->PlayMusic("FightingMusic_1");
    Run(1.2f);
    bool stopped = false;
    m->StopMusic([&] { stopped = true; });
    Run(0.5f);
    m->PlayMusic("FightingMusic_1");
    // Runs well past the moment the stop would have finished, so a stop still pending would have
    // cleared the clip and called back. Replaying drops the callback for good.
    Run(2.0f);
    EXPECT_FALSE(stopped);
    ASSERT_NE(music->clip(), nullptr);
    EXPECT_EQ(music->clip()->name(), "FightingMusic_1");
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->volume(), 1.0f);
}

TEST_F(AudioManagerTest, FadesStandStillWhileTimeIsStopped) {
    AudioManager* m = MakeManager();
    m->PlayMusic("MainMenuMusic");
    Run(0.5f);
    const float v = music->volume();
    // Ticks go on but scaled time does not. Had this second counted, the half-finished fade would
    // have reached full volume.
    Time::SetTimeScale(0);
    Run(1.0f);
    EXPECT_FLOAT_EQ(music->volume(), v);
    Time::SetTimeScale(1);
    // 0.5 s before the halt and 0.6 s after it cover the one-second fade.
    Run(0.6f);
    EXPECT_FLOAT_EQ(music->volume(), 1.0f);
}

TEST_F(AudioManagerTest, AnUnknownTrackLogsAndPlaysNothing) {
    AudioManager* m = MakeManager();
    LogCapture log;
    m->PlayMusic("NoSuchMusic");
    EXPECT_EQ(log.Count(LogLevel::Error, "Clip NoSuchMusic not found!"), 1);
    EXPECT_EQ(music->clip(), nullptr);
    EXPECT_FALSE(music->isPlaying());
}

TEST_F(AudioManagerTest, EffectsPlayAsOverlappingOneShotsAtTheirVolume) {
    AudioManager* m = MakeManager();
    m->PlaySound("Hit");
    EXPECT_FLOAT_EQ(sfx->pitch(), 1.0f);
    // 0.81 is 0.9 · 0.9; the loop below shows the same factor, with 0.5 coming out as 0.45.
    EXPECT_FLOAT_EQ(sfx->volume(), 0.81f);
    // A lone number after the name is the pitch; with two numbers the pitch is drawn between them,
    // and a third is the volume.
    m->PlaySound("Hit", 0.7f);
    EXPECT_FLOAT_EQ(sfx->pitch(), 0.7f);
    EXPECT_EQ(sfx->playingOneShots(), 2);
    // The pitch is drawn anew for each call, so the range is checked over many draws.
    for (int i = 0; i < 20; ++i) {
        m->PlaySound("Hit", 0.8f, 1.2f, 0.5f);
        EXPECT_GE(sfx->pitch(), 0.8f);
        EXPECT_LE(sfx->pitch(), 1.2f);
        EXPECT_FLOAT_EQ(sfx->volume(), 0.45f);
    }

    // Lets the earlier hits end, so that a count of zero below shows the unknown names started
    // nothing. Even at pitch 0.7 a 0.2 s hit lasts only about 0.29 s.
    Run(0.5f);
    LogCapture log;
    m->PlaySound("hit"); // names compare exactly
    m->PlaySound("Nothing", 1, 1);
    EXPECT_EQ(sfx->playingOneShots(), 0);
    // Unlike an unknown track, an unknown effect leaves no log entry.
    EXPECT_TRUE(log.entries().empty());

    m->PlaySound("Click");
    EXPECT_EQ(log.Count(LogLevel::Info, "AudioManager PlaySound() CLICK"), 1);
}

// Clips still being synthesised: the manager plays them without reading them, so nothing waits
// for the synthesis (and on the null device nothing asks for it).
TEST_F(AudioManagerTest, ClipsStillBeingMadePlayWithoutWaiting) {
    AudioManager* m = MakeManager();
    std::promise<std::vector<std::int16_t>> track, hit;
    int asked = 0;
    auto pending = [&](const char* name, std::promise<std::vector<std::int16_t>>& p) {
        // The callback counts requests for the samples, so `asked` staying at 0 shows that nobody
        // needed them.
        return std::make_shared<SoundClip>(
            SoundClip{name, AudioClip::Pending(name, 1, 1000, p.get_future(), [&] { ++asked; })});
    };
    m->clips = {pending("FightingMusic_1", track), pending("Hit", hit)};
    m->PlayMusic("FightingMusic_1");
    m->PlaySound("Hit");
    m->PlayMusic("FightingMusic_1"); // the same track: compared, not read
    Run(0.5f);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(music->isPlaying());
    // With its samples not delivered, the effect still counts as playing.
    EXPECT_EQ(sfx->playingOneShots(), 1);
    // 100 samples at 1000 a second are shorter than the 0.5 s already run, so the effect ends on
    // the next ticks. The track's promise stays unfulfilled and its music plays on.
    hit.set_value(std::vector<std::int16_t>(100, 1)); // 0.1 s, already over
    Run(0.1f);
    EXPECT_EQ(sfx->playingOneShots(), 0);
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(AudioManagerTest, WeaponClipsComeAndGoByEntry) {
    AudioManager* m = MakeManager();
    const game::SoundClipList weapon = {Entry("Hit", 1.0f), Entry("Swing", 0.3f)};
    const auto authoredHit = m->clips[2];
    m->AddSoundClips(weapon);
    // Entries of the same name are kept side by side: four authored plus two from the weapon, with
    // "Hit" present twice.
    ASSERT_EQ(m->clips.size(), 6u);
    m->PlaySound("Swing");
    EXPECT_EQ(sfx->playingOneShots(), 1);
    // Removal goes by the entry itself and not by its name; matching names would take the authored
    // "Hit" as well.
    m->RemoveSoundClips(weapon);
    ASSERT_EQ(m->clips.size(), 4u);
    EXPECT_EQ(m->clips[2], authoredHit); // the authored entry of the same name stays
    m->RemoveSoundClips(weapon);         // removing again changes nothing
    EXPECT_EQ(m->clips.size(), 4u);
}

TEST_F(AudioManagerTest, WithoutSourcesNothingHappens) {
    AudioManager* m = MakeManager();
    m->sfxAudioSource = nullptr;
    m->musicAudioSource = nullptr;
    bool called = false;
    m->PlaySound("Hit");
    m->PlayMusic("MainMenuMusic");
    // With no music source there is no fade to finish, so the callback is dropped and not run at
    // once.
    m->StopMusic([&] { called = true; });
    Run(1.5f);
    EXPECT_FALSE(called);
    // The fixture still points at the sources the manager has lost, so these checks show that
    // neither was touched.
    EXPECT_EQ(sfx->playingOneShots(), 0);
    EXPECT_FALSE(music->isPlaying());
}
