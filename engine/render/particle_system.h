#pragma once
// Particle effects, simulated on the CPU every frame (so headless runs can count live particles)
// and drawn by the GL renderer as camera-facing soft discs.
//
// Particles leave along the object's up (+y) direction, spread within `spreadAngle` degrees of it
// (180 sends them every way), and live in world space: moving the emitter does not drag them.
// Activating the object (or enabling the component) restarts the effect when `playOnAwake` is set,
// which is how pooled hit effects play each time they are taken from their pool.
#include <cstdint>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

// What a particle effect is, as data: fill one per effect and hand it to Configure (or write the
// fields of a ParticleSystem, which is one).
struct ParticleSettings {
    struct Burst {
        float time = 0; // seconds into the cycle
        int count = 10;
    };

    float duration = 1.0f;  // s: length of one emission cycle
    bool looping = false;
    bool playOnAwake = true;
    float startLifetime = 1.0f;  // s
    float startSpeed = 5.0f;     // m/s
    float startSize = 0.2f;      // m: diameter
    float randomness = 0.3f;     // 0..1: how far lifetime, speed and size vary below their start value
    float spreadAngle = 30.0f;   // degrees from the up direction
    float gravityModifier = 0.0f; // 1 = full gravity (9.81 m/s² down)
    float drag = 0.0f;            // 1/s: fraction of speed lost per second
    float rateOverTime = 0.0f;   // particles per second while emitting
    std::vector<Burst> bursts{};
    Color startColor = Color::White(); // colour over life: start to end
    Color endColor{1, 1, 1, 0};
    float endSize = 1.0f;        // size over life: factor reached at the end of a particle's life
    int maxParticles = 1000;
};

class ParticleSystem : public Component, public ParticleSettings {
public:
    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age = 0;
        float lifetime = 1;
        float size = 1;
    };

    // Takes every setting of `settings` (live particles keep going).
    void Configure(const ParticleSettings& settings) { static_cast<ParticleSettings&>(*this) = settings; }

    void Play();    // starts (or resumes) emitting from the current cycle time
    void Stop();    // stops emitting; live particles finish their lives
    void Clear();   // removes every live particle
    void Restart(); // Clear, rewind the cycle, Play
    void Emit(int count);

    bool isPlaying() const { return playing_; }
    // Playing or still showing particles.
    bool isAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // A live particle's colour and size (diameter) from its age.
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

    // Advances the effect by `dt` seconds (Update does this with the scaled frame time).
    void Simulate(float dt);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    float Random01();
    void Spawn(const Vec3& origin, const Quat& rotation);

    std::vector<Particle> particles_;
    bool playing_ = false;
    float cycleTime_ = 0;
    float emitDebt_ = 0;
    bool firstFrame_ = false;
    std::uint32_t rng_ = 0;
};

} // namespace engine
