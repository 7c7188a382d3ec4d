#pragma once
// The one engine-wide seedable random source.
#include <cstdint>
#include <string>

#include "engine/core/math.h"

namespace engine {

class Random {
public:
    static void InitState(std::uint32_t seed);
    // Uniform whole number in [minInclusive, maxExclusive); returns min when max <= min.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive] (bounds may come in either order).
    static float Range(float minInclusive, float maxInclusive);
    // Uniform float in [0, 1].
    static float Value();
    // Uniform point inside the unit sphere.
    static Vec3 InsideUnitSphere();
    static Vec2 InsideUnitCircle();

    // Numbers drawn from the generator since the last InitState (State and SetState carry it).
    static std::uint64_t DrawCount();

    // The generator's whole state as text, and putting it back: work that must not change the
    // game's sequence of draws (building a model only to draw its icon) runs between the two.
    static std::string State();
    static void SetState(const std::string& state);
};

} // namespace engine
