#include "engine/core/random.h"

#include <random>
#include <sstream>

namespace engine {
namespace {
std::mt19937& Generator() {
    static std::mt19937 gen(12345u);
    return gen;
}
std::uint64_t drawCount = 0;

std::uint32_t Draw() {
    ++drawCount;
    return Generator()();
}
} // namespace

void Random::InitState(std::uint32_t seed) {
    Generator().seed(seed);
    drawCount = 0;
}

std::uint64_t Random::DrawCount() { return drawCount; }

std::string Random::State() {
    std::ostringstream out;
    out << Generator() << ' ' << drawCount;
    return out.str();
}

void Random::SetState(const std::string& state) {
    std::istringstream in(state);
    std::mt19937 restored;
    std::uint64_t count = 0;
    if (in >> restored >> count) {
        Generator() = restored;
        drawCount = count;
    }
}

int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    // Our own mapping, not std::uniform_int_distribution: the C++ libraries of the native and the
    // browser build map the generator's numbers differently, and a seed must draw the same
    // numbers everywhere. Draws below `threshold` are thrown away so every value of the span is
    // equally likely (2^32 is then a whole multiple of the span).
    const std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(hi) - lo);
    const std::uint32_t threshold = (0u - span) % span;
    std::uint32_t draw = Draw();
    while (draw < threshold) draw = Draw();
    return static_cast<int>(static_cast<std::int64_t>(lo) + draw % span);
}

float Random::Value() {
    // 24 random bits mapped onto [0, 1] with both ends reachable.
    const std::uint32_t bits = Draw() >> 8;
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float lo, float hi) { return lo + (hi - lo) * Value(); }

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        // One draw after the other: the order of a call's arguments is the compiler's choice.
        const float x = Range(-1.0f, 1.0f);
        const float y = Range(-1.0f, 1.0f);
        const float z = Range(-1.0f, 1.0f);
        const Vec3 p(x, y, z);
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}
Vec2 Random::InsideUnitCircle() {
    for (;;) {
        const float x = Range(-1.0f, 1.0f);
        const float y = Range(-1.0f, 1.0f);
        const Vec2 p(x, y);
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

} // namespace engine
