#pragma once
// Audio: clips, sources that play them, and a mixer whose groups scale their sources by a
// decibel parameter. Output goes through OpenAL Soft when a device opens; otherwise a null
// device keeps every source's state (playing, position, one-shots ending) logically, in real
// time, so game logic and tests behave the same without a sound card.
//
// Everything runs on the main thread. OpenAL stays inside the .cpp files.
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace engine {

// Decoded sound: interleaved signed 16-bit PCM, one or two channels.
class AudioClip {
public:
    AudioClip(std::string name, int channels, int frequency, std::vector<std::int16_t> pcm);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // A clip made in code from samples in -1..1 (clamped), mono or interleaved stereo.
    static std::shared_ptr<AudioClip> FromFloats(std::string name, int channels, int frequency,
                                                 const std::vector<float>& samples);
    // The 16-bit PCM of such samples (safe to call from any thread).
    static std::vector<std::int16_t> PcmFromFloats(const std::vector<float>& samples);
    // A clip whose PCM is still being made (on another thread). `whenNeeded` is called, on this
    // thread, the first time something needs the PCM before it is there (to start making it);
    // reading the PCM, the length or the samples then waits for it. Sources do not wait: a clip
    // played before it is ready starts sounding once it is (see AudioSource).
    static std::shared_ptr<AudioClip> Pending(std::string name, int channels, int frequency,
                                              std::future<std::vector<std::int16_t>> pcm,
                                              std::function<void()> whenNeeded);
    // Loads a WAV (PCM 8/16/24/32-bit or 32-bit float) or Ogg Vorbis file, chosen by its content.
    // A missing, unreadable or damaged file logs one error and gives a silent clip of that name.
    static std::shared_ptr<AudioClip> Load(const std::string& path);
    // The same for a file already in memory; `what` names it in the error message.
    static std::shared_ptr<AudioClip> LoadFromMemory(std::string name, const std::vector<std::uint8_t>& bytes,
                                                     const std::string& what);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Sample frames (one value per channel each).
    int samples() const { return channels_ > 0 ? static_cast<int>(pcm().size()) / channels_ : 0; }
    // Length in seconds.
    float length() const { return frequency_ > 0 ? static_cast<float>(samples()) / frequency_ : 0.0f; }
    const std::vector<std::int16_t>& pcm() const {
        if (pending_.valid()) Resolve();
        return pcm_;
    }
    // False while the PCM of a pending clip is still being made (never waits).
    bool ready() const;
    // Asks for the PCM of a pending clip to be made, without waiting for it.
    void Prepare() const;

    // The device's buffer for this clip (0 on the null device or for an empty clip). Internal.
    unsigned BufferId() const;

private:
    void Resolve() const;
    std::string name_;
    int channels_;
    int frequency_;
    mutable std::vector<std::int16_t> pcm_;
    mutable std::future<std::vector<std::int16_t>> pending_;
    mutable std::function<void()> whenNeeded_;
    mutable unsigned buffer_ = 0;
    mutable std::uint64_t bufferGeneration_ = 0;
};

// A group of the mixer: every source routed to it is scaled by its decibel level.
class AudioMixerGroup {
public:
    explicit AudioMixerGroup(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    float decibels() const { return decibels_; }
    // Linear factor of the level; −80 dB and below is silence.
    float gain() const;

private:
    friend class AudioMixer;
    std::string name_;
    float decibels_ = 0;
};

// A mixer: named groups, each with one exposed float parameter in decibels (−80 .. 20).
class AudioMixer {
public:
    // Adds a group whose level is exposed as `parameter`. Returns the group.
    std::shared_ptr<AudioMixerGroup> AddGroup(const std::string& groupName, const std::string& parameter);
    std::shared_ptr<AudioMixerGroup> FindGroup(const std::string& groupName) const;
    // Sets an exposed parameter (clamped to −80 .. 20 dB). False when no group exposes it.
    bool SetFloat(const std::string& parameter, float decibels);
    // Reads an exposed parameter. False (and `decibels` untouched) when no group exposes it.
    bool GetFloat(const std::string& parameter, float& decibels) const;

private:
    struct Exposed {
        std::string parameter;
        std::shared_ptr<AudioMixerGroup> group;
    };
    std::vector<Exposed> groups_;
};

// The output device, opened on first use (or explicitly at start).
class AudioDevice {
public:
    // Opens the default OpenAL device; when there is none, the null device (one information line).
    // Does nothing when a device is already open. An OpenAL device still open when the program
    // exits is closed then.
    static void Open();
    // Uses the null device (closing a real one first): playback is logical only.
    static void OpenNull();
    // Closes the device: every source keeps its logical state and continues on the null device.
    // The next use opens a device again.
    static void Close();
    static bool isOpen();
    // True when sound really comes out (an OpenAL device is open).
    static bool isReal();
    // Bumped whenever the device changes; OpenAL names from an older device are stale. Internal.
    static std::uint64_t generation();
};

// Plays clips. The main voice plays `clip` (looping or once); PlayOneShot adds overlapping
// voices from a small pool (the oldest is cut when all are busy). The gain of every voice is
// volume × group gain (× the one-shot's scale); volume is kept within 0..1, pitch above 0.
class AudioSource : public Component {
public:
    // Voices a source plays one-shots on at the same time.
    static constexpr int kOneShotVoices = 8;

    AudioSource();
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // Changing the clip stops the main voice (as assigning a clip does on any source).
    void SetClip(std::shared_ptr<AudioClip> clip);
    float volume() const { return volume_; }
    void SetVolume(float volume);
    float pitch() const { return pitch_; }
    void SetPitch(float pitch);
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    const std::shared_ptr<AudioMixerGroup>& outputAudioMixerGroup() const { return group_; }
    void SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group);

    // Starts `clip` from the beginning on the main voice (without a clip nothing plays).
    void Play();
    // Stops the main voice (one-shots keep playing).
    void Stop();
    // Plays `clip` once on a voice of its own, overlapping whatever this source already plays.
    // Uses the current pitch and volume; a null or empty clip plays nothing.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);

    // Whether the main voice plays (a looping clip plays until stopped).
    bool isPlaying() const;
    // Playback position of the main voice in seconds.
    float time() const;
    // One-shot voices still sounding.
    int playingOneShots() const;

    void Update() override;
    void OnDisable() override;

    struct Voice; // internal

private:
    void Refresh();
    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    std::shared_ptr<AudioMixerGroup> group_;
    std::unique_ptr<Voice> main_;
    std::vector<std::unique_ptr<Voice>> oneShots_;
};

} // namespace engine
