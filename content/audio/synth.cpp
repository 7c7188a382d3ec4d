// The synthesiser behind the game's sounds.
#include "content/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace content::synth {

namespace {
constexpr float kTwoPi = 6.28318530718f;
}

// Xorshift generator: the same seed repeats the same noise, so a sound comes out alike on each
// run. The state must not be zero, as zero only yields zero again. Dividing by 2^31 and
// subtracting 1 maps the state to -1..1.
float Noise::Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
}

// Call once per sample: the state carries over, and the low, band and high outputs of the latest
// call are read afterwards. The clamp holds the cutoff at a third of the rate, where f = 2 *
// sin(pi / 6) = 1.
void Svf::Run(float in, float cutoffHz) {
    // Two passes at twice the rate keep the filter stable up to a third of the sample rate.
    const float f = 2.0f * std::sin(3.14159265f * std::clamp(cutoffHz, 20.0f, kRate / 3.0f) / (2.0f * kRate));
    // The order matters: high_ needs the low_ just updated, and band_ then takes in that new
    // high_.
    for (int i = 0; i < 2; ++i) {
        low_ += f * band_;
        high_ = in - low_ - damp_ * band_;
        band_ += f * high_;
    }
}

float OnePole::Run(float in, float cutoffHz) {
    // Stays between 0 and 1 for any positive cutoff, so the output moves towards the input without
    // overshooting.
    const float a = 1.0f - std::exp(-kTwoPi * cutoffHz / kRate);
    y_ += a * (in - y_);
    return y_;
}

// Phase is in cycles, not radians, and is wrapped here (-0.25 becomes 0.75), so callers may let it
// grow.
float Osc(Wave wave, float phase) {
    phase -= std::floor(phase);
    switch (wave) {
        case Wave::Sine: return std::sin(kTwoPi * phase);
        case Wave::Triangle: return 4.0f * std::abs(phase - 0.5f) - 1.0f;
        // The tanh bends the ramp, and the division brings its ends back to -1 and 1; the square
        // below is scaled the same way.
        case Wave::Saw: return std::tanh(2.0f * (2.0f * phase - 1.0f)) / std::tanh(2.0f);
        case Wave::Square: return std::tanh(4.0f * std::sin(kTwoPi * phase)) / std::tanh(4.0f);
    }
    return 0;
}

// 6.9078 is ln 1000, so the level is 0.001 (-60 dB) at t = t60. Negative times are silent, which
// lets callers pass the time since a later onset.
float Decay(float t, float t60) { return t < 0 ? 0.0f : std::exp(-6.9078f * t / t60); }

// The decay starts from 1 just where the linear rise ends, so there is no step between them. An
// attack of 0 goes straight to the decay and never divides.
float AttackDecay(float t, float attack, float t60) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return Decay(t - attack, t60);
}

// Note 69 is A4 at 440 Hz and 12 semitones double the frequency: 81 gives 880.
float MidiToHz(float midi) { return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f); }

// Returns -1 for a rest or an unknown letter. Steps count from C because octave numbers change
// there: "A4" is 9 + 12 * 5 = 69, "Bb1" is 11 - 1 + 12 * 2 = 34. Without a number the octave is 4.
int ParseNote(const std::string& note) {
    if (note.empty() || note == "r") return -1;
    static const int steps[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    const char letter = static_cast<char>(std::toupper(note[0]));
    if (letter < 'A' || letter > 'G') return -1;
    int midi = steps[letter - 'A'];
    size_t i = 1;
    if (i < note.size() && note[i] == '#') { ++midi; ++i; }
    else if (i < note.size() && note[i] == 'b') { --midi; ++i; }
    const int octave = i < note.size() ? std::atoi(note.c_str() + i) : 4;
    return midi + 12 * (octave + 1);
}

void Normalize(Buffer& b, float peak) {
    float m = 0;
    for (float s : b) m = std::max(m, std::abs(s));
    // A silent or empty buffer is left as it is, which avoids dividing by zero.
    if (m <= 0) return;
    for (float& s : b) s *= peak / m;
}

void FadeEdges(Buffer& b, float seconds) {
    // At most half the buffer, so the two ramps never overlap on a short sound. The first and last
    // samples become 0, which prevents clicks.
    const int n = std::min<int>(Frames(seconds), static_cast<int>(b.size()) / 2);
    for (int i = 0; i < n; ++i) {
        const float g = static_cast<float>(i) / n;
        b[static_cast<size_t>(i)] *= g;
        b[b.size() - 1 - static_cast<size_t>(i)] *= g;
    }
}

// --- Track -----------------------------------------------------------------------------------

Track::Track(float bpm, float beats) : bpm_(bpm), out_(static_cast<size_t>(Frames(beats * 60.0f / bpm))) {}

// Whatever runs past the end wraps to the start, so the last notes ring into the first bar when
// the track is looped. `start` must not be negative.
void Track::Add(int start, const Buffer& sound) {
    const int n = static_cast<int>(out_.size());
    for (size_t i = 0; i < sound.size(); ++i) out_[static_cast<size_t>((start + static_cast<int>(i)) % n)] += sound[i];
}

namespace {

// `seconds` is the held part; the buffer is longer by the release, over which the gate falls to
// about 0.001 before the sound is cut off.
Buffer RenderInstrument(Instrument inst, float hz, float seconds, Noise& noise) {
    const float release = inst == Instrument::Pad ? 0.4f : 0.12f;
    Buffer b(static_cast<size_t>(Frames(seconds + release)));
    Svf filter(inst == Instrument::Bass ? 1.2f : 0.8f);
    float phase = 0, phase2 = 0.37f;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float gate = t < seconds ? 1.0f : Decay(t - seconds, release);
        const float vibrato = 1.0f + (t > 0.15f ? 0.004f * std::sin(kTwoPi * 5.5f * t) : 0.0f);
        // Accumulated rather than computed from t, so vibrato bends the pitch without jumps. It
        // must stay unwrapped: the bass takes a tone an octave lower from half of it, which would
        // otherwise restart every cycle.
        phase += hz * vibrato / kRate;
        phase2 += hz * 1.005f / kRate;
        float s = 0;
        switch (inst) {
            case Instrument::Lead: // bright square, its filter opening at each note
                filter.Run(0.6f * Osc(Wave::Square, phase) + 0.4f * Osc(Wave::Saw, phase2),
                           900 + 3000 * Decay(t, 0.5f));
                s = filter.low() * AttackDecay(t, 0.005f, 1.6f);
                break;
            case Instrument::SoftLead: // flute-like triangle with a breath of noise
                s = (0.8f * Osc(Wave::Triangle, phase) + 0.2f * Osc(Wave::Sine, 2 * phase) + 0.03f * noise.Next()) *
                    std::min(1.0f, t / 0.03f) * Decay(t, 3.0f);
                break;
            case Instrument::Bass: // round saw bass
                filter.Run(Osc(Wave::Saw, phase) + 0.5f * Osc(Wave::Sine, 0.5f * phase), 300 + 900 * Decay(t, 0.25f));
                s = filter.low() * AttackDecay(t, 0.004f, 1.2f);
                break;
            case Instrument::Pluck: // quickly decaying bell-like pluck
                s = (Osc(Wave::Sine, phase) + 0.3f * Osc(Wave::Sine, 2 * phase) * Decay(t, 0.2f) +
                     0.15f * Osc(Wave::Sine, 3 * phase) * Decay(t, 0.1f)) * AttackDecay(t, 0.002f, 0.9f);
                break;
            case Instrument::Pad: // two detuned saws, soft attack, dark filter
                filter.Run(0.5f * (Osc(Wave::Saw, phase) + Osc(Wave::Saw, phase2)), 1200);
                // No decay of its own: the pad holds its level until the gate closes.
                s = filter.low() * std::min(1.0f, t / 0.25f);
                break;
        }
        b[i] = s * gate;
    }
    return b;
}

} // namespace

void Track::Note(Instrument instrument, float beat, float length, int midi, float gain) {
    if (midi < 0) return;
    // Holding 95% of the length leaves a small dip between repeated notes: one beat at 150 bpm
    // lasts 0.4 s and is held for 0.38 s.
    Buffer b =
        RenderInstrument(instrument, MidiToHz(static_cast<float>(midi)), length * secondsPerBeat() * 0.95f, noise_);
    for (float& s : b) s *= gain;
    Add(Frames(beat * secondsPerBeat()), b);
}

// Reads "name:length" tokens, lengths in beats and 1 if left out, and returns the beat after the
// last one: "C2:1.5 r:1 C2:1" from beat 4 returns 7.5. A length that is not a number makes
// std::stof throw.
float Track::Line(Instrument instrument, float beat, const std::string& notes, float gain, int transpose) {
    std::istringstream in(notes);
    std::string token;
    while (in >> token) {
        const size_t colon = token.find(':');
        const std::string name = token.substr(0, colon);
        const float length = colon == std::string::npos ? 1.0f : std::stof(token.substr(colon + 1));
        const int midi = ParseNote(name);
        // A rest must skip the transposition, since -1 + 12 would sound as note 11.
        Note(instrument, beat, length, midi < 0 ? -1 : midi + transpose, gain);
        beat += length;
    }
    return beat;
}

void Track::Kick(float beat, float gain) {
    Buffer b(static_cast<size_t>(Frames(0.35f)));
    float phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The pitch drops from 155 Hz towards 45 Hz, so phase is summed step by step to keep the
        // wave continuous.
        phase += (45.0f + 110.0f * Decay(t, 0.08f)) / kRate;
        b[i] = gain * std::tanh(1.5f * Osc(Wave::Sine, phase)) * Decay(t, 0.35f);
    }
    Add(Frames(beat * secondsPerBeat()), b);
}

void Track::Snare(float beat, float gain) {
    Buffer b(static_cast<size_t>(Frames(0.25f)));
    Svf f(0.9f);
    float phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        phase += 190.0f / kRate;
        // Draws on the track's shared noise, so successive hits differ and adding one changes the
        // noise of those after it.
        f.Run(noise_.Next(), 4500);
        b[i] = gain * (0.7f * f.band() * Decay(t, 0.2f) + 0.4f * Osc(Wave::Sine, phase) * Decay(t, 0.08f));
    }
    Add(Frames(beat * secondsPerBeat()), b);
}

void Track::Hat(float beat, float gain, bool open) {
    const float t60 = open ? 0.25f : 0.05f;
    // As long as its own t60, so the hit has faded to about a thousandth when the buffer ends.
    Buffer b(static_cast<size_t>(Frames(t60)));
    Svf f(1.0f);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        f.Run(noise_.Next(), 7000);
        b[i] = gain * f.high() * Decay(t, t60);
    }
    Add(Frames(beat * secondsPerBeat()), b);
}

// Call once, after the last note: it reshapes the mix in place, so a second call would saturate it
// again.
Buffer Track::Finish(float peak) {
    // Soft saturation keeps loud chords from clipping; then the track is set to its level.
    for (float& s : out_) s = std::tanh(s);
    Normalize(out_, peak);
    return out_;
}

} // namespace content::synth
