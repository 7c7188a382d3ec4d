/*
 * Exercises clip decoding, mixer levels, playback timing and the opening and closing of the audio
 * device. Sounds are built in memory as WAV images or flat tones, so a test knows each sample and
 * length it should get back. Playback tests share a fixture that opens the null device, where
 * positions move with scene ticks and not with the wall clock. The device is static state of the
 * process, so a test that needs it opened in another way must close it first. Log captures count
 * error and information lines as part of the expected behaviour.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A little-endian RIFF/WAVE image with the given format fields and raw sample bytes.
std::vector<std::uint8_t> Wav(int format, int channels, int rate, int bits, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> b;
    // The headers take 44 bytes: 12 for RIFF and WAVE, 24 for the format chunk with its own tag
    // and size, and 8 for the tag and size of the data chunk.
    b.reserve(44 + data.size());
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) { b.push_back(v & 0xFF); b.push_back(static_cast<std::uint8_t>(v >> 8)); };
    auto tag = [&](const char* t) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i])); };
    // The RIFF size leaves out its own tag and size field, hence 44 - 8 = 36 plus the samples.
    tag("RIFF"); u32(static_cast<std::uint32_t>(36 + data.size())); tag("WAVE");
    tag("fmt "); u32(16); u16(static_cast<std::uint16_t>(format)); u16(static_cast<std::uint16_t>(channels));
    // Bytes per second, then bytes per frame below: 16-bit stereo at 22050 Hz gives 88200 and 4.
    u32(static_cast<std::uint32_t>(rate)); u32(static_cast<std::uint32_t>(rate * channels * bits / 8));
    u16(static_cast<std::uint16_t>(channels * bits / 8)); u16(static_cast<std::uint16_t>(bits));
    tag("data"); u32(static_cast<std::uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Writes each sample low byte first, as WAV stores it: -100 is 0xFF9C and becomes 9C FF.
std::vector<std::uint8_t> Pcm16(std::initializer_list<std::int16_t> v) {
    std::vector<std::uint8_t> b;
    for (std::int16_t s : v) {
        b.push_back(static_cast<std::uint8_t>(s & 0xFF));
        b.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
    }
    return b;
}

// Opens the null device before each test and closes it afterwards. The scene is a member, so it is
// destroyed only after TearDown has closed the device, and the sources in it must cope with
// outliving that device.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { AudioDevice::OpenNull(); }
    void TearDown() override { AudioDevice::Close(); }
    // Runs the scene for `seconds` at 60 frames a second.
    void Run(float seconds) {
        // Rounded, because a product that falls just short of a whole number would otherwise lose
        // a frame. 0.25 s gives 15 ticks and 1.3 s gives 78.
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) scene.Tick(1.0f / 60);
    }
    AudioSource* MakeSource() { return scene.CreateGameObject("Speaker")->AddComponent<AudioSource>(); }
    Scene scene;
};

// Every sample is 0.5, as the tests look at length and position and not at the sound. At the
// default rate half a second is 500 samples.
std::shared_ptr<AudioClip> Tone(float seconds, int rate = 1000) {
    return AudioClip::FromFloats("tone", 1, rate, std::vector<float>(static_cast<size_t>(seconds * rate), 0.5f));
}

} // namespace

TEST(AudioClipTest, DecodesWavSampleFormats) {
    struct Case { const char* what; std::vector<std::uint8_t> file; int channels; std::vector<std::int16_t> pcm; };
    float f[2] = {0.5f, -1.0f};
    std::vector<std::uint8_t> floats(8);
    std::memcpy(floats.data(), f, 8);
    // Every format ends up as 16-bit samples. 8-bit data is unsigned around 128, so 255 becomes
    // 127 << 8 and 0 becomes -32768. 24-bit data keeps its upper two bytes, so 00 34 12 becomes
    // 0x1234. Floats are scaled by 32767, so 0.5 gives 16383.5, rounded to 16384, and -1 gives
    // -32767.
    const Case cases[] = {
        {"16-bit stereo", Wav(1, 2, 22050, 16, Pcm16({100, -100, 32767, -32768})), 2, {100, -100, 32767, -32768}},
        {"8-bit mono", Wav(1, 1, 8000, 8, {128, 255, 0}), 1, {0, 127 << 8, -32768}},
        {"24-bit mono", Wav(1, 1, 48000, 24, {0x00, 0x34, 0x12, 0x00, 0x00, 0x80}), 1, {0x1234, -32768}},
        {"32-bit float", Wav(3, 1, 44100, 32, floats), 1, {16384, -32767}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        auto clip = AudioClip::LoadFromMemory("x", c.file, c.what);
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << c.what;
        EXPECT_EQ(clip->channels(), c.channels) << c.what;
        EXPECT_EQ(clip->pcm(), c.pcm) << c.what;
    }
    // samples() counts frames, not single values: eight values in two channels are four frames,
    // which last 0.004 s at 1000 Hz.
    auto stereo = AudioClip::LoadFromMemory("s", Wav(1, 2, 1000, 16, Pcm16({1, 2, 3, 4, 5, 6, 7, 8})), "s");
    EXPECT_EQ(stereo->samples(), 4);
    EXPECT_FLOAT_EQ(stereo->length(), 0.004f);
}

// A failed load still returns a clip that can be dereferenced, with its name set and no samples,
// so callers need no null check for bad data.
TEST(AudioClipTest, DamagedFilesLogOneErrorAndGiveASilentClip) {
    std::vector<std::uint8_t> cut = Wav(1, 1, 22050, 16, Pcm16({1, 2, 3}));
    cut.resize(20); // the format chunk is cut off
    std::vector<std::uint8_t> noData = Wav(1, 1, 22050, 16, {});
    // 36 bytes keep the RIFF header and the whole format chunk and end just before the data tag.
    noData.resize(36);
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"empty", {}},
        {"not a sound", {'h', 'e', 'l', 'l', 'o'}},
        {"cut-off header", cut},
        {"no data chunk", noData},
        {"unsupported encoding", Wav(2, 1, 22050, 4, {1, 2, 3, 4})},
        {"five channels", Wav(1, 5, 22050, 16, Pcm16({1, 2, 3, 4, 5}))},
        {"damaged Ogg", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const auto& [what, bytes] : cases) {
        // A new capture for each case keeps the errors of earlier cases out of the count.
        LogCapture log;
        auto clip = AudioClip::LoadFromMemory("broken", bytes, what);
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << what;
        // The label goes in as the origin of the bytes, and the error line has to repeat it so
        // that the log tells which sound is broken.
        EXPECT_TRUE(log.Contains(what)) << what;
        EXPECT_EQ(clip->samples(), 0) << what;
        EXPECT_EQ(clip->length(), 0.0f) << what;
        EXPECT_EQ(clip->name(), "broken");
    }
}

TEST(AudioClipTest, LoadsFromDiskAndReportsAMissingFile) {
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("brawlora-audio-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto bytes = Wav(1, 1, 1000, 16, Pcm16({1, 2, 3, 4}));
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before it is loaded.
    std::ofstream(dir / "beep.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auto clip = AudioClip::Load((dir / "beep.wav").string());
    EXPECT_EQ(clip->name(), "beep");
    EXPECT_FLOAT_EQ(clip->length(), 0.004f);

    LogCapture log;
    auto missing = AudioClip::Load((dir / "missing.ogg").string());
    EXPECT_EQ(log.Count(LogLevel::Error, "missing.ogg"), 1);
    EXPECT_EQ(missing->samples(), 0);
    fs::remove_all(dir);
}

TEST(AudioMixerTest, ExposedParametersSetGroupLevelsInDecibels) {
    AudioMixer mixer;
    auto music = mixer.AddGroup("Music", "MusicVolume");
    // An arbitrary value that a failed read must leave untouched.
    float db = 123;
    EXPECT_FALSE(mixer.GetFloat("Missing", db));
    EXPECT_EQ(db, 123);
    EXPECT_FALSE(mixer.SetFloat("Missing", 0));
    EXPECT_EQ(mixer.FindGroup("Music"), music);

    // The gain is 10^(dB / 20), so -6.0206 gives 0.5 and 20 gives 10. Levels are held between -80
    // and 20, which is why 40 gives no more than 20 does.
    const std::pair<float, float> cases[] = {{0, 1},   {-6.0206f, 0.5f}, {-80, 0}, {-200, 0},
                                             {20, 10}, {40, 10},         {NAN, 0}};
    for (auto [set, gain] : cases) {
        ASSERT_TRUE(mixer.SetFloat("MusicVolume", set));
        EXPECT_NEAR(music->gain(), gain, 1e-4) << set;
    }
    // NaN was the last level set, so this reads what it was stored as: the floor of -80.
    ASSERT_TRUE(mixer.GetFloat("MusicVolume", db));
    EXPECT_EQ(db, -80);
}

TEST(AudioDeviceTest, NoDeviceGivesTheNullDeviceWithOneInformationLine) {
    AudioDevice::Close();
    // OpenAL Soft picks its backends from this variable, and an unknown name leaves it none to
    // open. The variable stays set after this test; the exit test at the end sets its own value.
    setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
    LogCapture log;
    AudioDevice::Open();
    AudioDevice::Open(); // already open: nothing more
    EXPECT_TRUE(AudioDevice::isOpen());
    EXPECT_FALSE(AudioDevice::isReal());
    EXPECT_EQ(log.Count(LogLevel::Info, "null device"), 1);
    // Counts the lines of every level, so a warning or error beside the information line would
    // fail the test.
    EXPECT_EQ(log.entries().size(), 1u);
    AudioDevice::Close();
}

TEST_F(AudioTest, PlayStopAndTimeAdvanceOnTheNullDevice) {
    AudioSource* s = MakeSource();
    s->Play(); // no clip: nothing plays
    EXPECT_FALSE(s->isPlaying());

    s->SetClip(Tone(0.5f));
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    Run(0.25f);
    // The tolerance is slightly more than one frame of 1/60 s.
    EXPECT_NEAR(s->time(), 0.25f, 0.02f);
    s->SetPitch(2); // twice as fast
    Run(0.2f);
    EXPECT_FALSE(s->isPlaying()); // 0.25 + 0.4 > 0.5
    EXPECT_EQ(s->time(), 0);

    s->SetPitch(1);
    s->SetLoop(true);
    s->Play();
    Run(1.3f);
    EXPECT_TRUE(s->isPlaying());
    // 1.3 s of a looping 0.5 s clip wraps twice and leaves 0.3 s.
    EXPECT_NEAR(s->time(), 0.3f, 0.02f);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());

    s->Play();
    s->SetClip(Tone(1)); // a new clip stops the old one
    EXPECT_FALSE(s->isPlaying());
}

// A clip still being made on another thread: playing it neither waits nor asks for it on the
// null device, its voices keep time meanwhile, and reading its PCM asks for it and waits.
TEST_F(AudioTest, APendingClipPlaysOnTimeOnceItIsMadeAndOnlyReadingWaits) {
    std::promise<std::vector<std::int16_t>> made;
    int asked = 0;
    // The callback is how the clip asks for its samples to be made, so the counter shows whether
    // anything needed them.
    auto clip = AudioClip::Pending("later", 1, 1000, made.get_future(), [&] { ++asked; });
    EXPECT_FALSE(clip->ready());
    AudioSource* s = MakeSource();
    s->SetClip(clip);
    s->Play();
    s->PlayOneShot(clip);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->playingOneShots(), 1);
    Run(0.3f);
    EXPECT_EQ(asked, 0) << "nothing on the null device needs the samples";
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.3f, 0.02f);

    made.set_value(std::vector<std::int16_t>(500, 1000)); // half a second
    EXPECT_TRUE(clip->ready());
    Run(0.1f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.4f, 0.02f) << "it goes on from where it had got to";
    // This brings both voices to 0.6 s, past the 0.5 s that the clip turned out to have.
    Run(0.2f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->playingOneShots(), 0);

    // Reading asks for the samples (once) and waits for them.
    std::promise<std::vector<std::int16_t>> slow;
    auto other = AudioClip::Pending("slow", 2, 1000, slow.get_future(), [&] { ++asked; });
    std::thread maker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // 801 values in two channels make 400 frames and one value over, which is dropped: 800
        // values, or 0.4 s at 1000 Hz.
        slow.set_value(std::vector<std::int16_t>(801, 7)); // an odd count: whole frames are kept
    });
    // The maker thread delivers after some 20 ms, so this call normally gets there first and has
    // to block until the samples arrive.
    EXPECT_EQ(other->samples(), 400);
    EXPECT_EQ(other->pcm().size(), 800u);
    EXPECT_FLOAT_EQ(other->length(), 0.4f);
    EXPECT_EQ(asked, 1);
    // Must come before the end of the test: destroying a thread that is still joinable ends the
    // program, and the thread uses the local promise.
    maker.join();
}

TEST_F(AudioTest, OneShotsOverlapTheMainVoiceAndEachOther) {
    AudioSource* s = MakeSource();
    s->SetClip(Tone(10));
    s->SetLoop(true);
    s->Play();
    s->PlayOneShot(Tone(0.2f));
    Run(0.1f);
    s->PlayOneShot(Tone(0.2f));
    s->PlayOneShot(nullptr);                                  // nothing
    s->PlayOneShot(AudioClip::FromFloats("empty", 1, 1000, {})); // nothing
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->playingOneShots(), 2);
    // At 0.25 s the first one-shot, 0.2 s long, is over, while the second began at 0.1 s and lasts
    // until 0.3 s.
    Run(0.15f);
    EXPECT_EQ(s->playingOneShots(), 1);
    Run(0.1f);
    EXPECT_EQ(s->playingOneShots(), 0);
    EXPECT_TRUE(s->isPlaying());

    for (int i = 0; i < AudioSource::kOneShotVoices + 3; ++i) s->PlayOneShot(Tone(1)); // the oldest are cut
    EXPECT_EQ(s->playingOneShots(), AudioSource::kOneShotVoices);
}

TEST_F(AudioTest, VolumeAndPitchStayInRangeAndDisablingSilences) {
    AudioSource* s = MakeSource();
    // Volume is held between 0 and 1, and NaN counts as silence.
    const std::pair<float, float> volumes[] = {{0.5f, 0.5f}, {1.4f, 1}, {-1, 0}, {NAN, 0}};
    for (auto [set, got] : volumes) {
        s->SetVolume(set);
        EXPECT_EQ(s->volume(), got) << set;
    }
    // A pitch of zero is raised to something above zero, whereas NaN falls back to the normal
    // pitch of 1.
    s->SetPitch(0);
    EXPECT_GT(s->pitch(), 0);
    s->SetPitch(NAN);
    EXPECT_EQ(s->pitch(), 1);

    s->SetClip(Tone(1));
    s->Play();
    s->PlayOneShot(Tone(1));
    s->gameObject().SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->playingOneShots(), 0);
}

// OpenAL reports a device left open when the program ends; the device closes at exit instead.
TEST(AudioDeviceTest, TheDeviceIsClosedWhenTheProgramEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, whose OpenAL never ran
    // This backend of OpenAL Soft gives a true OpenAL device without hardware, so isReal() holds,
    // unlike with the engine's own null device.
    setenv("ALSOFT_DRIVERS", "null", 1);
    // The child leaves with code 3 if it got no real device, so that case cannot pass for a clean
    // exit. std::exit runs the exit handlers, which _Exit skips, and the matcher then searches the
    // child's error output for OpenAL's complaint.
    EXPECT_EXIT(
        {
            AudioDevice::Open();
            if (!AudioDevice::isReal()) std::_Exit(3);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("not closed")));
}
