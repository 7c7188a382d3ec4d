/*
 * Moves, expires and emits particles on the CPU, one Simulate step per Update. A step ages the
 * live particles first, then covers the stretch of the emission cycle that dt spans, firing bursts
 * and adding rateOverTime to a fractional debt that is paid in whole particles. Stopping ends
 * emission alone, so particles already out still finish. Enabling enters the draw list and may
 * restart the cycle; disabling stops it and leaves the list.
 */
#include "engine/render/particle_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/draw_lists.h"

namespace engine {

namespace {
// Each effect draws from its own small generator, so particles never consume the engine-wide
// random sequence that makes a seeded headless match repeatable.
std::uint32_t NextSeed() {
    // The low bit is forced on because a zero seed would read as unseeded in Random01.
    static std::uint32_t counter = 0x9E3779B9u;
    counter += 0x6D2B79F5u;
    return counter | 1u;
}
} // namespace

// Xorshift: a non-zero state never reaches zero, so seeding happens once, on first use.
float ParticleSystem::Random01() {
    if (rng_ == 0) rng_ = NextSeed();
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result stays below 1.
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Play() { playing_ = true; }
void ParticleSystem::Stop() { playing_ = false; }
void ParticleSystem::Clear() { particles_.clear(); }
void ParticleSystem::Restart() {
    Clear();
    cycleTime_ = 0;
    emitDebt_ = 0;
    // Bursts at time 0 go out on the first simulated frame.
    firstFrame_ = true;
    Play();
}

void ParticleSystem::OnEnable() {
    EnterDrawList(*this);
    if (playOnAwake) Restart();
}
void ParticleSystem::OnDisable() {
    Stop();
    LeaveDrawList(*this);
}
void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::Emit(int count) {
    const Vec3 origin = transform().position();
    const Quat rotation = transform().rotation();
    for (int i = 0; i < count; ++i) Spawn(origin, rotation);
}

void ParticleSystem::Spawn(const Vec3& origin, const Quat& rotation) {
    // At the cap a particle is dropped, not postponed; the caller's debt is still paid.
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    // Direction: uniform over the spherical cap of half-angle spreadAngle around +y.
    const float cosMax = std::cos(Clamp(spreadAngle, 0.0f, 180.0f) * kDeg2Rad);
    // Even steps in the cosine cover equal areas of the sphere. At 180 degrees cosMax is -1, so
    // cosT spans 1 down to -1.
    const float cosT = 1.0f - Random01() * (1.0f - cosMax);
    const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
    const float phi = 2.0f * kPi * Random01();
    const Vec3 dir = rotation * Vec3(sinT * std::cos(phi), cosT, sinT * std::sin(phi));
    auto vary = [this](float v) { return v * (1.0f - Clamp01(randomness) * Random01()); };
    Particle p;
    p.position = origin;
    p.velocity = dir * vary(startSpeed);
    // The floor keeps age / lifetime defined in ColorOf and SizeOf.
    p.lifetime = std::max(0.001f, vary(startLifetime));
    p.size = vary(startSize);
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0) dt = 0;
    // Age and move the live particles.
    const Vec3 gravity(0, -9.81f * gravityModifier, 0);
    // Clamped so strong drag halts a particle instead of reversing it: drag 5 with dt 0.3 gives 0,
    // not -0.5.
    const float dragFactor = std::max(0.0f, 1.0f - drag * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + gravity * dt) * dragFactor;
        p.position += p.velocity * dt;
    }
    particles_.erase(
        std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
        particles_.end());
    if (!playing_) return;

    // Emission over the part of the cycle this frame covers.
    const float from = cycleTime_;
    float to = cycleTime_ + dt;
    const Vec3 origin = transform().position();
    const Quat rotation = transform().rotation();
    // The span excludes a and includes b, so a burst on a frame boundary fires once; includeStart
    // admits one at the very start.
    auto burstsIn = [&](float a, float b, bool includeStart) {
        for (const Burst& burst : bursts)
            if ((burst.time > a || (includeStart && burst.time == a)) && burst.time <= b)
                for (int i = 0; i < burst.count; ++i) Spawn(origin, rotation);
    };
    burstsIn(from, std::min(to, duration), firstFrame_);
    firstFrame_ = false;
    // At rate 10 and dt 0.25 the debt grows by 2.5: two particles leave and 0.5 carries over.
    emitDebt_ += rateOverTime * (std::min(to, duration) - from);
    if (to >= duration) {
        // A zero duration must not enter the loop below, which would never end.
        if (looping && duration > 0) {
            // Wrap into the next cycle (possibly several for a long frame).
            while (to >= duration) {
                to -= duration;
                burstsIn(0, std::min(to, duration), true);
                emitDebt_ += rateOverTime * std::min(to, duration);
            }
        } else {
            playing_ = false;
            to = duration;
        }
    }
    cycleTime_ = to;
    while (emitDebt_ >= 1.0f) {
        Spawn(origin, rotation);
        emitDebt_ -= 1.0f;
    }
}

Color ParticleSystem::ColorOf(const Particle& p) const { return Color::Lerp(startColor, endColor, p.age / p.lifetime); }
float ParticleSystem::SizeOf(const Particle& p) const { return p.size * Lerp(1.0f, endSize, p.age / p.lifetime); }

} // namespace engine
