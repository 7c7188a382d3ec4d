// The output device (OpenAL Soft or the null device), clip buffers, the mixer and sources.
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Device

namespace {

struct DeviceState {
    bool open = false;
    ALCdevice* device = nullptr; // null on the null device
    ALCcontext* context = nullptr;
    std::uint64_t generation = 1;
    // Every OpenAL name made on the current device, deleted when it closes.
    std::unordered_set<ALuint> sources, buffers;
};

// Never destroyed: clips held by static registries may outlive everything else.
DeviceState& Dev() {
    static DeviceState* state = new DeviceState;
    return *state;
}

bool Real() { return Dev().context != nullptr; }

void EnsureOpen() {
    if (!Dev().open) AudioDevice::Open();
}

} // namespace

void AudioDevice::Open() {
    DeviceState& d = Dev();
    if (d.open) return;
    d.open = true;
    d.device = alcOpenDevice(nullptr);
    if (d.device) {
        d.context = alcCreateContext(d.device, nullptr);
        if (!d.context || !alcMakeContextCurrent(d.context)) {
            if (d.context) alcDestroyContext(d.context);
            alcCloseDevice(d.device);
            d.context = nullptr;
            d.device = nullptr;
        }
    }
    if (!d.device) {
        Log::Info("Audio: no sound device; playing silently on the null device");
        return;
    }
    // OpenAL's own clean-up at exit reports a device still open; close it before that runs.
    static const bool closeAtExit = std::atexit([] { AudioDevice::Close(); }) == 0;
    (void)closeAtExit;
    alDistanceModel(AL_NONE); // the game's sounds are not placed in space
    const char* name = alcGetString(d.device, ALC_DEVICE_SPECIFIER);
    Log::Info(std::string("Audio: playing on ") + (name ? name : "the default device"));
}

void AudioDevice::OpenNull() {
    Close();
    Dev().open = true;
}

void AudioDevice::Close() {
    DeviceState& d = Dev();
    if (d.context) {
        for (ALuint s : d.sources) alSourceStop(s);
        for (ALuint s : d.sources) alDeleteSources(1, &s);
        for (ALuint b : d.buffers) alDeleteBuffers(1, &b);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(d.context);
        alcCloseDevice(d.device);
    }
    d.sources.clear();
    d.buffers.clear();
    d.context = nullptr;
    d.device = nullptr;
    d.open = false;
    ++d.generation;
}

bool AudioDevice::isOpen() { return Dev().open; }
bool AudioDevice::isReal() { return Real(); }
std::uint64_t AudioDevice::generation() { return Dev().generation; }

// ---------------------------------------------------------------------------------------------
// Clips

AudioClip::~AudioClip() {
    if (buffer_ && bufferGeneration_ == Dev().generation && Real()) {
        Dev().buffers.erase(buffer_);
        alDeleteBuffers(1, &buffer_);
    }
}

unsigned AudioClip::BufferId() const {
    EnsureOpen();
    if (!ready()) return 0; // asked again once the PCM is there
    pcm();
    if (bufferGeneration_ != Dev().generation) {
        buffer_ = 0;
        bufferGeneration_ = Dev().generation;
        if (Real() && !pcm_.empty()) {
            alGetError();
            alGenBuffers(1, &buffer_);
            alBufferData(buffer_, channels_ == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm_.data(),
                         static_cast<ALsizei>(pcm_.size() * sizeof(std::int16_t)), frequency_);
            if (alGetError() != AL_NO_ERROR) {
                Log::Error("Audio: the device refused the clip " + name_);
                alDeleteBuffers(1, &buffer_);
                buffer_ = 0;
            } else {
                Dev().buffers.insert(buffer_);
            }
        }
    }
    return buffer_;
}

// ---------------------------------------------------------------------------------------------
// Mixer

float AudioMixerGroup::gain() const { return decibels_ <= -80.0f ? 0.0f : std::pow(10.0f, decibels_ / 20.0f); }

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(const std::string& groupName, const std::string& parameter) {
    auto group = std::make_shared<AudioMixerGroup>(groupName);
    groups_.push_back({parameter, group});
    return group;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(const std::string& groupName) const {
    for (const Exposed& e : groups_)
        if (e.group->name() == groupName) return e.group;
    return nullptr;
}

bool AudioMixer::SetFloat(const std::string& parameter, float decibels) {
    for (Exposed& e : groups_)
        if (e.parameter == parameter) {
            e.group->decibels_ = std::isnan(decibels) ? -80.0f : std::clamp(decibels, -80.0f, 20.0f);
            return true;
        }
    return false;
}

bool AudioMixer::GetFloat(const std::string& parameter, float& decibels) const {
    for (const Exposed& e : groups_)
        if (e.parameter == parameter) {
            decibels = e.group->decibels_;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Sources

// One playing clip: an OpenAL source on a real device, and always the logical state the null
// device (and a device that closed mid-play) goes on with.
struct AudioSource::Voice {
    ALuint al = 0;
    std::uint64_t generation = 0;
    std::shared_ptr<AudioClip> clip;
    double position = 0; // seconds
    bool playing = false;
    bool loop = false;
    float pitch = 1;
    float scale = 1; // one-shot volume scale
    std::uint64_t startedAt = 0;
    bool waiting = false; // playing a clip whose PCM is still being made

    bool live() const { return al != 0 && generation == AudioDevice::generation(); }

    void Start(std::shared_ptr<AudioClip> c, bool looping, float p, float gain, std::uint64_t serial) {
        Halt();
        clip = std::move(c);
        position = 0;
        loop = looping;
        pitch = p;
        startedAt = serial;
        // A clip still being made plays from the moment it is there (Advance), on time; on the
        // null device nothing needs its PCM, so nothing asks for it.
        waiting = clip && !clip->ready();
        if (waiting) {
            playing = true;
            if (Real()) clip->Prepare();
            return;
        }
        playing = clip && clip->samples() > 0;
        if (!playing) return;
        Sound(gain);
    }

    // Starts the device's source at the voice's position (none on the null device).
    void Sound(float gain) {
        const ALuint buffer = clip->BufferId();
        if (!buffer) return; // null device: logical only
        if (!live()) {
            al = 0;
            alGetError();
            alGenSources(1, &al);
            if (alGetError() != AL_NO_ERROR) { al = 0; return; }
            generation = AudioDevice::generation();
            Dev().sources.insert(al);
            alSourcei(al, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(al, AL_POSITION, 0, 0, 0);
            alSourcef(al, AL_MAX_GAIN, 10.0f);
        }
        alSourcei(al, AL_BUFFER, static_cast<ALint>(buffer));
        if (position > 0) alSourcef(al, AL_SEC_OFFSET, static_cast<ALfloat>(position));
        Apply(gain);
        alSourcePlay(al);
    }

    void Apply(float gain) const {
        if (!live()) return;
        alSourcef(al, AL_GAIN, gain);
        alSourcef(al, AL_PITCH, pitch);
        alSourcei(al, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }

    void Halt() {
        playing = false;
        waiting = false;
        if (live()) {
            alSourceStop(al);
            alSourcei(al, AL_BUFFER, 0);
        }
    }

    // Advances by `dt` seconds of real time.
    void Advance(float dt) {
        if (!playing) return;
        if (live()) {
            ALint state = AL_STOPPED;
            alGetSourcei(al, AL_SOURCE_STATE, &state);
            ALfloat offset = 0;
            alGetSourcef(al, AL_SEC_OFFSET, &offset);
            playing = state == AL_PLAYING || state == AL_PAUSED;
            position = playing ? offset : 0;
            return;
        }
        position += static_cast<double>(dt) * pitch;
        const bool arrived = waiting && clip->ready();
        if (waiting && !arrived) return;
        waiting = false;
        const double length = clip ? clip->length() : 0;
        if (position >= length) {
            if (loop && length > 0) position = std::fmod(position, length);
            else { playing = false; position = 0; return; }
        }
        if (arrived) Sound(0); // the clip just came: it sounds from where the voice has got to
    }

    void Release() {
        if (live()) {
            alSourceStop(al);
            alDeleteSources(1, &al);
            Dev().sources.erase(al);
        }
        al = 0;
        playing = false;
    }
};

namespace {
std::uint64_t NextSerial() {
    static std::uint64_t serial = 0;
    return ++serial;
}
} // namespace

AudioSource::AudioSource() : main_(std::make_unique<Voice>()) { EnsureOpen(); }

AudioSource::~AudioSource() {
    main_->Release();
    for (auto& v : oneShots_) v->Release();
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    main_->Halt();
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    Refresh();
}

void AudioSource::SetPitch(float pitch) {
    pitch_ = std::isfinite(pitch) ? std::clamp(pitch, 0.01f, 10.0f) : 1.0f;
    main_->pitch = pitch_;
    Refresh();
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    main_->loop = loop;
    Refresh();
}

void AudioSource::SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) {
    group_ = std::move(group);
    Refresh();
}

void AudioSource::Play() {
    main_->Start(clip_, loop_, pitch_, 0, NextSerial());
    Refresh();
}

void AudioSource::Stop() { main_->Halt(); }

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!clip || (clip->ready() && clip->samples() == 0)) return;
    Voice* voice = nullptr;
    for (auto& v : oneShots_)
        if (!v->playing) { voice = v.get(); break; }
    if (!voice && static_cast<int>(oneShots_.size()) < kOneShotVoices) {
        oneShots_.push_back(std::make_unique<Voice>());
        voice = oneShots_.back().get();
    }
    if (!voice) // every voice busy: cut the oldest
        voice = std::min_element(oneShots_.begin(), oneShots_.end(),
                                 [](const auto& a, const auto& b) { return a->startedAt < b->startedAt; })->get();
    voice->scale = std::max(0.0f, volumeScale);
    voice->Start(clip, false, pitch_, 0, NextSerial());
    Refresh();
}

bool AudioSource::isPlaying() const { return main_->playing; }
float AudioSource::time() const { return static_cast<float>(main_->position); }

int AudioSource::playingOneShots() const {
    return static_cast<int>(
        std::count_if(oneShots_.begin(), oneShots_.end(), [](const auto& v) { return v->playing; }));
}

// Pushes the current volume, group level and pitch to every voice. One-shots keep the pitch they
// were started with, as each is an independent voice.
void AudioSource::Refresh() {
    const float base = volume_ * (group_ ? group_->gain() : 1.0f);
    main_->Apply(base);
    for (auto& v : oneShots_) v->Apply(base * v->scale);
}

void AudioSource::Update() {
    const float dt = Time::unscaledDeltaTime();
    main_->Advance(dt);
    for (auto& v : oneShots_) v->Advance(dt);
    Refresh(); // the mixer's levels may have changed
}

void AudioSource::OnDisable() {
    main_->Halt();
    for (auto& v : oneShots_) v->Halt();
}

} // namespace engine
