#include "engine/core/random.h"

#include <random>
#include <sstream>

namespace engine {
namespace {
std::mt19937& Engine() {
    static std::mt19937 gen(12345u);
    return gen;
}
} // namespace

void Random::InitState(std::uint32_t seed) { Engine().seed(seed); }

std::string Random::State() {
    std::ostringstream out;
    out << Engine();
    return out.str();
}

void Random::SetState(const std::string& state) {
    std::istringstream in(state);
    std::mt19937 restored;
    if (in >> restored) Engine() = restored;
}

int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    // Our own mapping, not std::uniform_int_distribution: the C++ libraries of the native and the
    // browser build map the generator's numbers differently, and a seed must draw the same
    // numbers everywhere. Draws below `threshold` are thrown away so every value of the span is
    // equally likely (2^32 is then a whole multiple of the span).
    const std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(hi) - lo);
    const std::uint32_t threshold = (0u - span) % span;
    std::uint32_t draw = Engine()();
    while (draw < threshold) draw = Engine()();
    return static_cast<int>(static_cast<std::int64_t>(lo) + draw % span);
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
