// The game's sound effects and music, synthesised once on a worker thread (see Synthesis).
#include <cmath>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

#include "content/audio/audio_content.h"
#include "content/audio/synth.h"
#include "engine/audio/audio.h"

namespace content {

using namespace synth;

namespace {

constexpr float kTwoPi = 6.28318530718f;

// Renders `seconds` of sound from a function of time; the result is normalised to `peak`.
Buffer Render(float seconds, float peak, const std::function<float(float)>& at) {
    Buffer b(static_cast<size_t>(Frames(seconds)));
    for (size_t i = 0; i < b.size(); ++i) b[i] = at(static_cast<float>(i) / kRate);
    FadeEdges(b);
    Normalize(b, peak);
    return b;
}

// A sine whose frequency follows `hz(t)` (phase accumulated, so sweeps are smooth).
struct Sweep {
    float phase = 0;
    float Next(float hz, Wave wave = Wave::Sine) {
        phase += hz / kRate;
        return Osc(wave, phase);
    }
};

// --- Effects ---------------------------------------------------------------------------------

// A soft, low footfall: lowpassed noise with a little body.
Buffer FootStep() {
    Noise n(11);
    Svf f(0.8f);
    Sweep body;
    return Render(0.14f, 0.8f, [&](float t) {
        f.Run(n.Next(), 600);
        return f.low() * AttackDecay(t, 0.003f, 0.07f) + 0.5f * body.Next(95 - 30 * t) * AttackDecay(t, 0.002f, 0.09f);
    });
}

// A heavy thud: a falling low tone with a dull smack on top.
Buffer Hit() {
    Noise n(21);
    Svf f(0.9f);
    Sweep tone;
    return Render(0.3f, 0.9f, [&](float t) {
        f.Run(n.Next(), 1800 * Decay(t, 0.05f) + 200);
        return std::tanh(2.0f * tone.Next(55 + 120 * Decay(t, 0.06f))) * Decay(t, 0.25f) +
               0.8f * f.low() * Decay(t, 0.06f);
    });
}

// The weight under a heavy blow: a deep body thump that drops in pitch, a short crack on top.
Buffer HitImpact() {
    Noise n(23);
    Svf f(0.7f);
    Sweep body;
    return Render(0.4f, 0.95f, [&](float t) {
        f.Run(n.Next(), 3200 * Decay(t, 0.02f) + 300);
        return std::tanh(3.0f * body.Next(48 + 90 * Decay(t, 0.04f))) * Decay(t, 0.16f) +
               0.6f * f.band() * Decay(t, 0.025f);
    });
}

// A ringing metal clash: inharmonic partials that ring out, struck by a bright scrape.
Buffer MetalClashing() {
    Noise n(31);
    Svf f(1.0f);
    const float partials[] = {1187, 1763, 2419, 3307, 4153, 5230};
    const float rings[] = {1.2f, 1.0f, 0.8f, 0.6f, 0.45f, 0.3f};
    return Render(1.3f, 0.85f, [&](float t) {
        float s = 0;
        for (int k = 0; k < 6; ++k)
            s += std::sin(kTwoPi * partials[k] * t * (1 + 0.002f * std::sin(kTwoPi * 6 * t))) * Decay(t, rings[k]) /
                 (1 + 0.3f * k);
        f.Run(n.Next(), 5000);
        return 0.5f * s + 0.9f * f.high() * Decay(t, 0.04f);
    });
}

// Air cut by a blade: noise through a band that sweeps up and back down.
Buffer Swoosh(float seconds, float lowHz, float highHz, std::uint32_t seed) {
    Noise n(seed);
    Svf f(2.5f);
    return Render(seconds, 0.8f, [&, seconds](float t) {
        const float x = t / seconds;
        const float shape = std::sin(3.14159f * x);
        f.Run(n.Next(), lowHz + (highHz - lowHz) * shape);
        return f.band() * shape * shape;
    });
}

// A blast: a deep falling boom under a roar whose brightness dies away, with crackles.
Buffer Explosion() {
    Noise n(41), crackle(42);
    Svf roar(0.7f);
    Sweep boom;
    return Render(1.8f, 0.95f, [&](float t) {
        roar.Run(n.Next(), 150 + 3500 * Decay(t, 0.4f));
        const float c = (crackle.Next() > 0.995f ? crackle.Next() : 0.0f) * Decay(t, 0.8f);
        return 1.2f * roar.low() * AttackDecay(t, 0.004f, 1.5f) +
               std::tanh(3.0f * boom.Next(30 + 50 * Decay(t, 0.3f))) * AttackDecay(t, 0.004f, 1.0f) + c;
    });
}

// Coins: bright two-note chime (collect) or a few coins chinking together (spend).
Buffer CoinCollect() {
    return Render(0.45f, 0.7f, [](float t) {
        const float hz = t < 0.08f ? 987.8f : 1318.5f; // B5 then E6
        const float local = t < 0.08f ? t : t - 0.08f;
        return (0.7f * Osc(Wave::Square, hz * t) + 0.3f * std::sin(kTwoPi * 2 * hz * t)) *
               AttackDecay(local, 0.002f, 0.35f);
    });
}

Buffer ConsumeCoin() {
    const float when[] = {0.0f, 0.06f, 0.13f, 0.19f};
    const float pitch[] = {1.0f, 1.12f, 0.94f, 1.2f};
    return Render(0.55f, 0.7f, [&](float t) {
        float s = 0;
        for (int k = 0; k < 4; ++k) {
            const float u = t - when[k];
            if (u < 0) continue;
            const float f0 = 2600 * pitch[k];
            s += (std::sin(kTwoPi * f0 * u) + 0.6f * std::sin(kTwoPi * f0 * 1.52f * u) +
                  0.4f * std::sin(kTwoPi * f0 * 2.31f * u)) *
                 AttackDecay(u, 0.001f, 0.25f);
        }
        return s;
    });
}

// A crisp interface click.
Buffer Click() {
    Noise n(51);
    return Render(0.05f, 0.6f, [&](float t) {
        return (0.6f * std::sin(kTwoPi * 1600 * t) + 0.4f * n.Next()) * AttackDecay(t, 0.0005f, 0.02f);
    });
}

// A low double buzz: "not allowed".
Buffer Error() {
    OnePole smooth;
    return Render(0.36f, 0.6f, [&](float t) {
        const bool on = t < 0.14f || (t > 0.19f && t < 0.33f);
        const float s = 0.5f * (Osc(Wave::Square, 150 * t) + Osc(Wave::Saw, 151.5f * t));
        return smooth.Run(on ? s : 0.0f, 2500);
    });
}

// A voice: a buzzing glottal source through three formant filters that glide between vowels.
struct Vowel {
    float f1, f2, f3;
};
Buffer Voice(float seconds, const std::function<float(float)>& pitchHz, Vowel from, Vowel to,
             const std::function<float(float)>& loudness, float peak) {
    Svf a(8), b(10), c(12);
    Noise breath(61);
    Sweep glottis;
    return Render(seconds, peak, [&, seconds](float t) {
        const float x = std::min(1.0f, t / seconds);
        const float src = glottis.Next(pitchHz(t), Wave::Saw) + 0.15f * breath.Next();
        a.Run(src, from.f1 + (to.f1 - from.f1) * x);
        b.Run(src, from.f2 + (to.f2 - from.f2) * x);
        c.Run(src, from.f3 + (to.f3 - from.f3) * x);
        return (a.band() + 0.6f * b.band() + 0.25f * c.band()) * loudness(t);
    });
}

constexpr Vowel kU{320, 800, 2300};
constexpr Vowel kA{750, 1150, 2500};

// A pained grunt, "uh-aah".
Buffer Uhaa() {
    return Voice(
        0.55f, [](float t) { return 135 - 40 * t + 6 * std::sin(kTwoPi * 7 * t); }, kU, kA,
        [](float t) {
            return std::min(1.0f, t / 0.03f) * (t < 0.1f ? 0.7f : 1.0f) * Decay(std::max(0.0f, t - 0.2f), 0.5f);
        },
        0.8f);
}

// A cry that falls away: "aaaah" dropping in pitch and fading as the fighter drops.
Buffer Falling() {
    return Voice(1.6f, [](float t) { return 420 * std::pow(0.45f, t) + 12 * std::sin(kTwoPi * 6 * t); }, kA, kA,
                 [](float t) { return std::min(1.0f, t / 0.05f) * Decay(t, 2.2f); }, 0.8f);
}

// A quick rising whoosh for a kung-fu jump.
Buffer KungfuJump() {
    Noise n(71);
    Svf f(3.0f);
    return Render(0.32f, 0.8f, [&](float t) {
        f.Run(n.Next(), 500 + 6000 * t);
        return f.band() * std::sin(3.14159f * t / 0.32f);
    });
}

// The growing hammer: a heavy whoosh down into a deep impact.
Buffer HugeHammer() {
    const Buffer whoosh = Swoosh(0.5f, 150, 900, 81);
    Sweep boom;
    Noise n(82);
    Svf f(0.8f);
    Buffer impact = Render(0.9f, 1.0f, [&](float t) {
        f.Run(n.Next(), 120 + 1500 * Decay(t, 0.08f));
        return std::tanh(3.0f * boom.Next(35 + 70 * Decay(t, 0.1f))) * Decay(t, 0.7f) + f.low() * Decay(t, 0.2f);
    });
    Buffer out(whoosh.size() / 2 + impact.size());
    for (size_t i = 0; i < whoosh.size(); ++i) out[i] += 0.5f * whoosh[i];
    for (size_t i = 0; i < impact.size(); ++i) out[whoosh.size() / 2 + i] += impact[i];
    Normalize(out, 0.95f);
    return out;
}

// A bowstring released: plucked string (Karplus–Strong) with a quick "thwip".
Buffer ArrowShooted() {
    Noise n(91);
    const int period = kRate / 160;
    Buffer line(static_cast<size_t>(period));
    for (float& s : line) s = n.Next();
    size_t at = 0;
    Svf air(2.0f);
    return Render(0.45f, 0.8f, [&](float t) {
        const size_t next = (at + 1) % line.size();
        const float s = line[at];
        line[at] = 0.497f * (line[at] + line[next]);
        at = next;
        air.Run(n.Next(), 2000 + 4000 * t / 0.45f);
        return s * Decay(t, 0.5f) + 0.4f * air.band() * AttackDecay(t, 0.02f, 0.2f);
    });
}

// An arrow striking home: a short woody thunk.
Buffer ArrowHitted() {
    Noise n(101);
    Svf f(4.0f);
    Sweep tone;
    return Render(0.22f, 0.85f, [&](float t) {
        f.Run(n.Next(), 900);
        return 0.8f * f.band() * Decay(t, 0.06f) + tone.Next(180 - 200 * t) * Decay(t, 0.12f);
    });
}

// A shotgun blast: a sharp crack, a low punch and a short rumbling tail.
Buffer ShotGun() {
    Noise n(111);
    Svf f(0.7f);
    Sweep punch;
    return Render(0.8f, 0.95f, [&](float t) {
        f.Run(n.Next(), 300 + 7000 * Decay(t, 0.05f));
        return std::tanh(2.5f * (f.low() * AttackDecay(t, 0.001f, 0.6f) +
                                 0.8f * punch.Next(50 + 100 * Decay(t, 0.04f)) * Decay(t, 0.2f)));
    });
}

// A bomb on its way: the classic falling whistle.
Buffer BombComing() {
    Sweep whistle;
    return Render(1.4f, 0.6f, [&](float t) {
        const float hz = 1500 - 700 * t / 1.4f + 15 * std::sin(kTwoPi * 5 * t);
        return whistle.Next(hz) * std::min(1.0f, t / 0.2f) * (t > 1.25f ? (1.4f - t) / 0.15f : 1.0f);
    });
}

// Time slows: a deep whoosh that swells and sinks, under a tone gliding down.
Buffer SlowMotion() {
    Noise n(121);
    Svf f(1.5f);
    Sweep tone;
    return Render(1.3f, 0.8f, [&](float t) {
        const float x = t / 1.3f;
        const float swell = std::sin(3.14159f * std::pow(x, 0.6f));
        f.Run(n.Next(), 1800 * (1 - x) + 150);
        return swell * (0.9f * f.band() + 0.5f * tone.Next(320 * std::pow(0.25f, x)));
    });
}

// --- Music -----------------------------------------------------------------------------------

// Calm menu theme, C major, 100 bpm: soft lead over plucked arpeggios, bass and a light beat.
Buffer MainMenuMusic() {
    Track t(100, 32);
    const char* chords[] = {"C3 E3 G3 C4", "A2 C3 E3 A3", "F2 A2 C3 F3", "G2 B2 D3 G3"};
    const char* roots[] = {"C2", "A1", "F1", "G1"};
    for (int bar = 0; bar < 8; ++bar) {
        const float b0 = bar * 4.0f;
        const int c = bar % 4;
        std::string arp;
        for (int rep = 0; rep < 2; ++rep) {
            std::istringstream in(chords[c]);
            std::string note;
            while (in >> note) arp += note + ":0.5 ";
        }
        t.Line(Instrument::Pluck, b0, arp, 0.18f, 12);
        t.Line(Instrument::Bass, b0, std::string(roots[c]) + ":1.5 " + roots[c] + ":0.5 r:1 " + roots[c] + ":1", 0.35f,
               12);
        t.Kick(b0, 0.5f);
        t.Kick(b0 + 2.5f, 0.35f);
        t.Snare(b0 + 1, 0.18f);
        t.Snare(b0 + 3, 0.18f);
        for (int h = 0; h < 8; ++h) t.Hat(b0 + h * 0.5f, h % 2 ? 0.06f : 0.1f);
    }
    t.Line(Instrument::SoftLead, 0,
           "E5:1 G5:1 C6:1.5 B5:0.5 A5:1 G5:1 E5:2 "
           "F5:1 A5:1 C6:1 A5:1 G5:1.5 F5:0.5 D5:2 "
           "E5:1 G5:1 C6:1.5 D6:0.5 E6:1 D6:1 C6:1 A5:1 "
           "A5:1 C6:1 B5:1 A5:0.5 F5:0.5 G5:3 r:1",
           0.35f);
    return t.Finish(0.8f);
}

// Fight theme 1, A minor, 140 bpm: driving eighth-note bass, square lead, four-on-the-floor.
Buffer FightingMusic1() {
    Track t(140, 32);
    const char* roots[] = {"A1", "F1", "C2", "G1"};
    for (int bar = 0; bar < 8; ++bar) {
        const float b0 = bar * 4.0f;
        const std::string r = roots[bar % 4];
        for (int e = 0; e < 8; ++e) // eighths on the root, jumping an octave on the off-beats of 2 and 4
            t.Note(Instrument::Bass, b0 + e * 0.5f, 0.5f, ParseNote(r) + (e == 3 || e == 7 ? 12 : 0), 0.4f);
        for (int q = 0; q < 4; ++q) t.Kick(b0 + q, 0.6f);
        t.Snare(b0 + 1, 0.35f);
        t.Snare(b0 + 3, 0.35f);
        if (bar % 4 == 3) { t.Snare(b0 + 3.5f, 0.25f); t.Snare(b0 + 3.75f, 0.25f); }
        for (int h = 0; h < 8; ++h) t.Hat(b0 + h * 0.5f, 0.1f, h % 2 == 1);
    }
    const std::string phrase =
        "A4:0.5 C5:0.5 E5:1 D5:0.5 C5:0.5 B4:0.5 C5:0.5 "
        "A4:0.5 C5:0.5 F5:1 E5:0.5 C5:0.5 A4:1 "
        "G4:0.5 C5:0.5 E5:1 G5:1 E5:0.5 D5:0.5 "
        "B4:0.5 D5:0.5 G5:1 F5:0.5 E5:0.5 D5:1 ";
    t.Line(Instrument::Lead, 0, phrase + "A4:0.5 C5:0.5 E5:1 A5:1 G5:0.5 E5:0.5 F5:1.5 E5:0.5 C5:1 A4:1 "
                                        "G4:0.5 C5:0.5 E5:1 G5:1.5 A5:0.5 B5:1 G5:1 E5:1 D5:1",
           0.22f);
    return t.Finish(0.8f);
}

// Fight theme 2, D minor, 150 bpm: syncopated bass, pad chords, a busier beat and a lead riff.
Buffer FightingMusic2() {
    Track t(150, 32);
    const char* roots[] = {"D2", "Bb1", "C2", "A1"};
    const char* pads[] = {"D3 F3 A3", "Bb2 D3 F3", "C3 E3 G3", "A2 C#3 E3"};
    for (int bar = 0; bar < 8; ++bar) {
        const float b0 = bar * 4.0f;
        const std::string r = roots[bar % 4];
        t.Line(Instrument::Bass, b0, r + ":0.75 " + r + ":0.75 " + r + ":0.5 r:0.5 " + r + ":0.5 " + r + ":1", 0.4f);
        std::istringstream in(pads[bar % 4]);
        std::string note;
        while (in >> note) t.Note(Instrument::Pad, b0, 4, ParseNote(note), 0.09f);
        t.Kick(b0, 0.6f);
        t.Kick(b0 + 1.5f, 0.45f);
        t.Kick(b0 + 2.5f, 0.5f);
        t.Snare(b0 + 1, 0.35f);
        t.Snare(b0 + 3, 0.35f);
        for (int h = 0; h < 16; ++h) t.Hat(b0 + h * 0.25f, h % 4 == 2 ? 0.1f : 0.05f);
    }
    const std::string riff = "D5:0.5 F5:0.5 A5:0.75 G5:0.25 F5:0.5 E5:0.5 D5:1 ";
    t.Line(Instrument::Lead, 0,
           riff + "Bb4:0.5 D5:0.5 F5:0.75 E5:0.25 D5:0.5 C5:0.5 Bb4:1 "
                  "C5:0.5 E5:0.5 G5:0.75 F5:0.25 E5:0.5 D5:0.5 C5:1 "
                  "A4:0.5 C#5:0.5 E5:1 A5:2 " +
               riff + "Bb4:0.5 D5:0.5 F5:0.5 Bb5:1.5 A5:1 "
                      "G5:0.5 E5:0.5 C5:0.5 E5:0.5 G5:1 C6:1 "
                      "A5:0.5 G5:0.5 F5:0.5 E5:0.5 C#5:1 r:1",
           0.2f);
    return t.Finish(0.8f);
}

} // namespace

namespace {

struct Recipe {
    const char* name;
    std::function<Buffer()> make;
    bool music;
};

const std::vector<Recipe>& Recipes() {
    static const std::vector<Recipe> recipes = {
        {"MainMenuMusic", MainMenuMusic, true},
        {"FightingMusic_1", FightingMusic1, true},
        {"FightingMusic_2", FightingMusic2, true},
        {"Click", Click, false},
        {"Error", Error, false},
        {"CoinCollect", CoinCollect, false},
        {"ConsumeCoin", ConsumeCoin, false},
        {"FootStep", FootStep, false},
        {"KungfuJump", KungfuJump, false},
        {"Falling", Falling, false},
        {"Uhaa", Uhaa, false},
        {"Hit", Hit, false},
        {"HitImpact", HitImpact, false},
        {"MetalClashing", MetalClashing, false},
        {"HugeHammer", HugeHammer, false},
        {"SwooshSlash", [] { return Swoosh(0.4f, 500, 3200, 131); }, false},
        {"ArrowShooted", ArrowShooted, false},
        {"ArrowHitted", ArrowHitted, false},
        {"ShotGun", ShotGun, false},
        {"BombComing", BombComing, false},
        {"explosion", Explosion, false},
        {"SlowMotion", SlowMotion, false},
    };
    return recipes;
}

// Synthesis of every clip, once, on a worker thread that makes PCM and nothing else: a clip asked
// for comes next, the rest follow in order, effects (short, wanted at once) before music (which
// fades in). Where no thread can be started, a clip is made when it is first needed. At exit the
// worker stops after the clip it is on.
class Synthesis {
public:
    Synthesis() : promises_(Recipes().size()), made_(Recipes().size(), false) {
        for (bool music : {false, true})
            for (size_t i = 0; i < Recipes().size(); ++i)
                if (Recipes()[i].music == music) order_.push_back(i);
    }
    ~Synthesis() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        if (worker_.joinable()) worker_.join();
    }
    std::future<std::vector<std::int16_t>> Future(size_t i) { return promises_[i].get_future(); }

    void Start() {
        if (started_) return;
        started_ = true;
        try {
            worker_ = std::thread([this] {
                for (size_t i; Next(i);) Make(i);
            });
        } catch (const std::exception&) {
            threadless_ = true;
        }
    }
    // Clip `i` is needed now.
    void Need(size_t i) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            asked_.push_front(i);
        }
        Start();
        if (!threadless_) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (made_[i]) return;
            made_[i] = true;
        }
        Make(i);
    }

private:
    // The next clip to make (marked as taken); false when all are made or the program ends.
    bool Next(size_t& i) {
        std::lock_guard<std::mutex> lock(mutex_);
        while (!stop_) {
            if (!asked_.empty()) {
                i = asked_.front();
                asked_.pop_front();
            } else if (at_ < order_.size()) {
                i = order_[at_++];
            } else {
                return false;
            }
            if (made_[i]) continue;
            made_[i] = true;
            return true;
        }
        return false;
    }
    void Make(size_t i) {
        try {
            promises_[i].set_value(engine::AudioClip::PcmFromFloats(Recipes()[i].make()));
        } catch (...) {
            promises_[i].set_exception(std::current_exception());
        }
    }

    std::vector<std::promise<std::vector<std::int16_t>>> promises_;
    std::mutex mutex_;
    std::vector<bool> made_;          // taken by the worker or made (under mutex_)
    std::vector<size_t> order_;
    size_t at_ = 0;
    std::deque<size_t> asked_;
    bool stop_ = false;
    bool started_ = false, threadless_ = false;
    std::thread worker_;
};

Synthesis& Synth() {
    static Synthesis synthesis;
    return synthesis;
}

} // namespace

const game::SoundClipList& GameSoundClips() {
    static const game::SoundClipList clips = [] {
        Synthesis& synthesis = Synth(); // made before the clips, so it outlives them
        game::SoundClipList list;
        for (size_t i = 0; i < Recipes().size(); ++i)
            list.push_back(std::make_shared<game::SoundClip>(game::SoundClip{
                Recipes()[i].name, engine::AudioClip::Pending(Recipes()[i].name, 1, kRate, synthesis.Future(i),
                                                              [i] { Synth().Need(i); })}));
        PrepareGameSounds();
        return list;
    }();
    return clips;
}

void PrepareGameSounds() {
    if (engine::AudioDevice::isReal()) Synth().Start();
}

} // namespace content
