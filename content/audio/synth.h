#pragma once
// A tiny synthesiser for the game's sounds: oscillators, envelopes, filters, a voice with
// formants, drums, and a note sequencer that renders into a looping buffer (notes that run past
// the end wrap to the start, so a track loops without a seam).
#include <cstdint>
#include <string>
#include <vector>

namespace content::synth {

constexpr int kRate = 22050;

using Buffer = std::vector<float>;

inline int Frames(float seconds) { return static_cast<int>(seconds * kRate); }

// Deterministic white noise in -1..1 (each sound is the same on every run).
class Noise {
public:
    explicit Noise(std::uint32_t seed = 1) : state_(seed ? seed : 1) {}
    float Next();

private:
    std::uint32_t state_;
};

// Chamberlin state-variable filter; cutoff may change every sample.
class Svf {
public:
    explicit Svf(float q = 0.7f) : damp_(1.0f / q) {}
    // Runs one sample; read low(), band() or high() afterwards.
    void Run(float in, float cutoffHz);
    float low() const { return low_; }
    float band() const { return band_; }
    float high() const { return high_; }

private:
    float damp_;
    float low_ = 0, band_ = 0, high_ = 0;
};

// One-pole low-pass, for gentle smoothing.
class OnePole {
public:
    float Run(float in, float cutoffHz);

private:
    float y_ = 0;
};

enum class Wave { Sine, Triangle, Saw, Square };
// Naive waveform at phase 0..1 (the saw and square are softened a little against harshness).
float Osc(Wave wave, float phase);

// Exponential decay reaching 1/1000 (−60 dB) after `t60` seconds.
float Decay(float t, float t60);
// Attack-decay envelope: linear rise over `attack`, then exponential decay with `t60`.
float AttackDecay(float t, float attack, float t60);

float MidiToHz(float midi);
// "C4", "F#3", "Bb5" → MIDI note number; "r" (rest) → −1.
int ParseNote(const std::string& note);

// Scales the buffer so its peak is `peak` (silence stays silence).
void Normalize(Buffer& b, float peak);
// Short fades at both ends against clicks (effects only; music loops).
void FadeEdges(Buffer& b, float seconds = 0.002f);

// A pitched sound rendered at `hz` for `seconds`, with an instrument's character.
enum class Instrument { Lead, SoftLead, Bass, Pluck, Pad };

// Renders a track of `beats` beats at `bpm` into a looping buffer.
class Track {
public:
    Track(float bpm, float beats);
    // Adds a note starting at `beat`, lasting `length` beats (tails may run past and wrap).
    void Note(Instrument instrument, float beat, float length, int midi, float gain);
    // A line of notes "C4:1 r:0.5 E4:0.5 ..." (name:beats) starting at `beat`; returns its end.
    float Line(Instrument instrument, float beat, const std::string& notes, float gain, int transpose = 0);
    // Drums.
    void Kick(float beat, float gain);
    void Snare(float beat, float gain);
    void Hat(float beat, float gain, bool open = false);
    float secondsPerBeat() const { return 60.0f / bpm_; }
    Buffer Finish(float peak);

private:
    void Add(int start, const Buffer& sound);
    float bpm_;
    Buffer out_;
    Noise noise_{12345};
};

} // namespace content::synth
