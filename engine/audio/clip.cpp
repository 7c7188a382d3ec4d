// Audio clips: construction, clips made in code, and decoding of WAV and Ogg Vorbis files.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include "engine/audio/audio.h"
#include "engine/core/log.h"

namespace engine {

// Channels and rate are forced into usable ranges without converting the samples: 6 channels
// become 2, and 0 becomes 1, which also keeps the modulo below from dividing by zero. Five stereo
// samples are cut to four.
AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<std::int16_t> pcm)
    : name_(std::move(name)), channels_(std::clamp(channels, 1, 2)), frequency_(std::max(1, frequency)),
      pcm_(std::move(pcm)) {
    pcm_.resize(pcm_.size() - pcm_.size() % static_cast<size_t>(channels_)); // whole frames only
}

// Non-finite samples become silence and the others are clamped before scaling, so the rounded
// value fits 16 bits. The scale is symmetric: 1.0 gives 32767, -1.0 gives -32767, and 0.5 gives
// 16383.5, rounded away from zero to 16384.
std::vector<std::int16_t> AudioClip::PcmFromFloats(const std::vector<float>& samples) {
    std::vector<std::int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        const float s = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
        pcm[i] = static_cast<std::int16_t>(std::lround(s * 32767.0f));
    }
    return pcm;
}

std::shared_ptr<AudioClip> AudioClip::FromFloats(std::string name, int channels, int frequency,
                                                 const std::vector<float>& samples) {
    return std::make_shared<AudioClip>(std::move(name), channels, frequency, PcmFromFloats(samples));
}

// The clip starts with no samples; its channel count and rate are settled here, and Resolve later
// trims the samples to that count.
std::shared_ptr<AudioClip> AudioClip::Pending(std::string name, int channels, int frequency,
                                              std::future<std::vector<std::int16_t>> pcm,
                                              std::function<void()> whenNeeded) {
    auto clip = std::make_shared<AudioClip>(std::move(name), channels, frequency, std::vector<std::int16_t>{});
    clip->pending_ = std::move(pcm);
    clip->whenNeeded_ = std::move(whenNeeded);
    return clip;
}

// A zero wait polls without blocking. A clip with no future counts as ready; a deferred std::async
// future does not, as it runs only when asked for its result.
bool AudioClip::ready() const {
    return !pending_.valid() || pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void AudioClip::Prepare() const {
    if (!pending_.valid() || !whenNeeded_) return;
    // The callback is taken out and the member cleared before the call, so it runs at most once
    // even if it leads back into Prepare.
    auto ask = std::move(whenNeeded_);
    whenNeeded_ = nullptr;
    ask();
}

// Expects a valid pending_. If the samples are not there yet, Prepare asks for them first; get()
// then blocks until they arrive or rethrows the producer's exception. A std::exception is logged
// and leaves the clip empty.
void AudioClip::Resolve() const {
    if (!ready()) Prepare();
    try {
        pcm_ = pending_.get();
    } catch (const std::exception& e) {
        Log::Error("Audio: the clip " + name_ + " could not be made: " + e.what());
        pcm_.clear();
    }
    pcm_.resize(pcm_.size() - pcm_.size() % static_cast<size_t>(channels_)); // whole frames only
}

namespace {

struct Decoded {
    int channels = 0;
    int frequency = 0;
    std::vector<std::int16_t> pcm;
    std::string error; // empty on success
};

// Assembles little-endian bytes one by one, so neither host byte order nor alignment matters. The
// top byte is made unsigned before its shift to keep it out of the sign bit of int.
std::uint32_t ReadU32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// RIFF/WAVE with integer PCM (8, 16, 24, 32 bit) or 32-bit float samples, one or two channels.
Decoded DecodeWav(const std::vector<std::uint8_t>& b) {
    Decoded d;
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        d.error = "not a RIFF/WAVE file";
        return d;
    }
    int format = 0, bits = 0, channels = 0, rate = 0;
    const std::uint8_t* data = nullptr;
    size_t dataSize = 0;
    // Walks the chunks after the 12-byte header, each with an 8-byte head. Samples are decoded
    // after the loop, so the format and data chunks may come in either order, and unknown chunks
    // are skipped.
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = ReadU32(&b[at + 4]);
        const std::uint8_t* body = &b[at + 8];
        const size_t available = b.size() - (at + 8);
        if (std::memcmp(&b[at], "fmt ", 4) == 0) {
            if (size < 16 || available < 16) { d.error = "format chunk is too short"; return d; }
            format = ReadU16(body);
            channels = ReadU16(body + 2);
            rate = static_cast<int>(ReadU32(body + 4));
            bits = ReadU16(body + 14);
            // An extensible header keeps the real format code in the first two bytes of its
            // sub-format field, 24 bytes into the body.
            if (format == 0xFFFE && size >= 26 && available >= 26) format = ReadU16(body + 24); // extensible
        } else if (std::memcmp(&b[at], "data", 4) == 0) {
            data = body;
            dataSize = std::min<size_t>(size, available); // a cut-off file keeps what it has
        }
        if (size > available) break;
        // Chunks are padded to an even length: a 5-byte body moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    if (format == 0) { d.error = "no format chunk"; return d; }
    if (!data) { d.error = "no data chunk"; return d; }
    const bool intPcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool floatPcm = format == 3 && bits == 32;
    if (!intPcm && !floatPcm) {
        d.error = "unsupported sample format " + std::to_string(format) + "/" + std::to_string(bits) + " bit";
        return d;
    }
    if (channels < 1 || channels > 2) { d.error = "unsupported channel count " + std::to_string(channels); return d; }
    if (rate < 1000 || rate > 384000) { d.error = "unsupported sample rate " + std::to_string(rate); return d; }

    const size_t bytes = static_cast<size_t>(bits / 8);
    const size_t count = dataSize / bytes;
    d.pcm.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = data + i * bytes;
        std::int32_t v = 0;
        if (floatPcm) {
            float f;
            std::memcpy(&f, p, 4);
            v = std::isfinite(f) ? static_cast<std::int32_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f)) : 0;
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned around 128: 0 gives -32768, 128 gives 0 and 255 gives
            // 32512.
            v = (static_cast<int>(p[0]) - 128) << 8;
        } else if (bits == 16) {
            v = static_cast<std::int16_t>(ReadU16(p));
        } else if (bits == 24) {
            // The three bytes fill the top of a 32-bit word so that the sign lands in bit 31; the
            // shift then keeps the upper 16 bits. Bytes 00 00 80 give -32768.
            v = static_cast<std::int32_t>((std::uint32_t(p[0]) << 8) | (std::uint32_t(p[1]) << 16) |
                                          (std::uint32_t(p[2]) << 24)) >>
                16;
        } else {
            v = static_cast<std::int32_t>(ReadU32(p)) >> 16;
        }
        d.pcm[i] = static_cast<std::int16_t>(v);
    }
    d.channels = channels;
    d.frequency = rate;
    return d;
}

// The library allocates out with malloc, so each return path frees it. frames counts samples per
// channel, hence the multiplication when copying.
Decoded DecodeOgg(const std::vector<std::uint8_t>& b) {
    Decoded d;
    short* out = nullptr;
    int channels = 0, rate = 0;
    const int frames = stb_vorbis_decode_memory(b.data(), static_cast<int>(b.size()), &channels, &rate, &out);
    if (frames < 0 || !out) {
        std::free(out);
        d.error = "damaged Ogg Vorbis stream";
        return d;
    }
    if (channels < 1 || channels > 2) {
        std::free(out);
        d.error = "unsupported channel count " + std::to_string(channels);
        return d;
    }
    d.pcm.assign(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels));
    std::free(out);
    d.channels = channels;
    d.frequency = rate;
    return d;
}

// Without a slash, npos + 1 wraps to 0 and the whole path is kept. A leading dot starts no
// extension: "a/hit.wav" gives "hit", while ".wav" stays as it is.
std::string BaseName(const std::string& path) {
    std::string base = path.substr(path.find_last_of('/') + 1);
    const size_t dot = base.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

} // namespace

// Picks the decoder by the leading bytes, not by the file name. A failure still yields a clip,
// empty and mono, so callers need no null check; `what` only labels the log message.
std::shared_ptr<AudioClip> AudioClip::LoadFromMemory(std::string name, const std::vector<std::uint8_t>& bytes,
                                                     const std::string& what) {
    Decoded d;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) d = DecodeOgg(bytes);
    else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) d = DecodeWav(bytes);
    else d.error = bytes.empty() ? "the file is empty" : "neither a WAV nor an Ogg Vorbis file";
    if (!d.error.empty()) {
        Log::Error("Audio: cannot read sound file " + what + ": " + d.error + "; the clip stays silent");
        return std::make_shared<AudioClip>(std::move(name), 1, 44100, std::vector<std::int16_t>{});
    }
    return std::make_shared<AudioClip>(std::move(name), d.channels, d.frequency, std::move(d.pcm));
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("Audio: cannot read sound file " + path + ": it cannot be opened; the clip stays silent");
        return std::make_shared<AudioClip>(BaseName(path), 1, 44100, std::vector<std::int16_t>{});
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return LoadFromMemory(BaseName(path), bytes, path);
}

} // namespace engine
