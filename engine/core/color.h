/*
 * Pairs a float colour for arithmetic with a compact byte colour. Bytes turn into floats
 * implicitly, while the lossy way back is explicit and has to be spelled out. Color's converting
 * constructor is defined last because it reads members of Color32, which is still incomplete
 * inside Color.
 */
#pragma once
// Colour types: floats in 0..1 and bytes in 0..255, convertible into each other.
#include <cstdint>

namespace engine {

struct Color32;

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    inline Color(const Color32& c);
    friend constexpr bool operator==(const Color&, const Color&) = default;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // Componentwise linear interpolation, t clamped to 0..1.
    static Color Lerp(const Color& a, const Color& b, float t) {
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
};

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
        : r(r_), g(g_), b(b_), a(a_) {}
    explicit Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}
    friend constexpr bool operator==(const Color32&, const Color32&) = default;

private:
    static std::uint8_t ToByte(float v) {
        v = v < 0 ? 0 : (v > 1 ? 1 : v);
        // Adding 0.5 makes the truncating cast round to nearest: 0.5 becomes 127.5 + 0.5 = 128.
        // The clamp comes first because converting a float outside the byte's range is undefined.
        return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
    }
};

inline Color::Color(const Color32& c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

} // namespace engine
