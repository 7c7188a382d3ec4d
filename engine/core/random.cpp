#include "engine/core/random.h"

#include <random>

namespace engine {
namespace {
std::mt19937& Engine() {
    static std::mt19937 gen(12345u);
    return gen;
}
} // namespace

void Random::InitState(std::uint32_t seed) { Engine().seed(seed); }

int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    std::uniform_int_distribution<std::int64_t> d(lo, static_cast<std::int64_t>(hi) - 1);
    return static_cast<int>(d(Engine()));
}

float Random::Value() {
    // 24 random bits mapped onto [0, 1] with both ends reachable.
    const std::uint32_t bits = Engine()() >> 8;
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float lo, float hi) { return lo + (hi - lo) * Value(); }

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        const Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}
Vec2 Random::InsideUnitCircle() {
    for (;;) {
        const Vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

} // namespace engine
