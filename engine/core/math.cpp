/*
 * Builds rotations from angles and directions, blends between them, and steps values towards
 * targets, on top of glm. Near-zero axes, directions and quaternions get a fallback instead of a
 * division by a tiny length. EulerAngles depends on the multiplication order in Euler,
 * RotateTowards on the cut-off in the quaternion Angle, and the scalar SmoothDamp on the vector
 * one.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <cmath>

namespace engine {

Quat AngleAxis(float degrees, const Vec3& axis) {
    const float len = glm::length(axis);
    if (len < 1e-9f) return Identity();
    return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quat Euler(float x, float y, float z) {
    const Quat qx = glm::angleAxis(x * kDeg2Rad, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(y * kDeg2Rad, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(z * kDeg2Rad, Vec3(0, 0, 1));
    return qy * qx * qz;
}

Vec3 EulerAngles(const Quat& qIn) {
    const glm::mat3 m = glm::mat3_cast(Normalized(qIn)); // m[col][row]
    auto at = [&](int row, int col) { return m[col][row]; };
    // In the matrix of qy * qx * qz, row 1 column 2 is -sin x; rounding can push it just past 1,
    // where asin gives NaN, hence the clamp.
    const float sx = Clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Near x = 90 or -90, y and z turn about the same axis, so y takes the whole turn:
        // Euler(90, 30, 10) comes back as about (90, 20, 0).
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0;
    }
    auto wrap = [](float rad) {
        float d = rad * kRad2Deg;
        d = std::fmod(d, 360.0f);
        if (d < 0) d += 360.0f;
        // A tiny negative angle plus 360 can round to exactly 360 in float, which would leave the
        // range.
        if (d >= 360.0f) d -= 360.0f;
        return d;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-9f || !IsFinite(forward)) return Identity();
    const Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // `up` parallel to `forward`: pick any perpendicular.
        r = glm::cross(std::abs(f.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), f);
    }
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f); // columns
    return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    const Vec3 a = Normalized(from), b = Normalized(to);
    if (glm::length(a) == 0 || glm::length(b) == 0) return Identity();
    const float d = glm::dot(a, b);
    if (d > 0.999999f) return Identity();
    if (d < -0.999999f) {
        // Opposite directions have a zero cross product, so any perpendicular axis serves for the
        // half turn; the x axis fails when `a` lies along it, so y steps in.
        Vec3 axis = glm::cross(Vec3(1, 0, 0), a);
        if (glm::length(axis) < 1e-6f) axis = glm::cross(Vec3(0, 1, 0), a);
        return glm::angleAxis(kPi, glm::normalize(axis));
    }
    const Vec3 c = glm::cross(a, b);
    // (1 + cos, cross) is a multiple of the half-angle quaternion: from +x to +y it has w = 1 and
    // z = 1, which normalises to 90 degrees about z.
    return glm::normalize(Quat(1 + d, c.x, c.y, c.z));
}

Quat Normalized(const Quat& q) {
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (len < 1e-12f || !std::isfinite(len)) return Identity();
    return Quat(q.w / len, q.x / len, q.y / len, q.z / len);
}

Quat Lerp(const Quat& a, const Quat& bIn, float t) {
    t = Clamp01(t);
    Quat b = bIn;
    if (glm::dot(a, b) < 0) b = -b;
    return Normalized(Quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                           a.z + (b.z - a.z) * t));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    return Normalized(glm::slerp(Normalized(a), Normalized(b), Clamp01(t)));
}

float Angle(const Quat& a, const Quat& b) {
    // The absolute value makes q and -q count as equal. Angles under about 0.16 degrees read as 0,
    // as acos is imprecise near 1.
    const float d = std::min(std::abs(glm::dot(Normalized(a), Normalized(b))), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = Angle(from, to);
    // Avoids a division by zero below. With 90 degrees to go and a limit of 30, t is 1/3.
    if (angle == 0.0f) return to;
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

float Angle(const Vec3& a, const Vec3& b) {
    const float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-15f) return 0.0f;
    return std::acos(Clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

float SignedAngle(const Vec3& a, const Vec3& b, const Vec3& axis) {
    const float angle = Angle(a, b);
    return glm::dot(axis, glm::cross(a, b)) < 0 ? -angle : angle;
}

Vec3 Normalized(const Vec3& v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3(0);
}
Vec2 Normalized(const Vec2& v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec2(0);
}
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal) {
    const float n2 = glm::dot(normal, normal);
    if (n2 < 1e-12f) return v;
    // Dividing by n2 lets the normal have any length: (1, 2, 0) with normal (0, 2, 0) gives (1, 0,
    // 0).
    return v - normal * (glm::dot(v, normal) / n2);
}
Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
    const float len = glm::length(v);
    return len > maxLength && len > 0 ? v * (maxLength / len) : v;
}
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    const Vec3 d = target - current;
    const float len = glm::length(d);
    if (len <= maxDelta || len == 0) return target;
    return current + d / len * maxDelta;
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& targetIn, Vec3& velocity, float smoothTime,
                float maxSpeed, float deltaTime) {
    if (deltaTime <= 0) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x): smoothTime 0.2 and deltaTime 0.02 give x = 0.2 and e of about 0.819.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - targetIn;
    const Vec3 originalTo = targetIn;
    // Caps the distance to cover, not the velocity: maxSpeed 10 and smoothTime 0.2 allow 2 units.
    // `target` moves closer to match, so originalTo keeps the real one.
    change = ClampMagnitude(change, maxSpeed * smoothTime);
    const Vec3 target = current - change;
    const Vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    Vec3 output = target + (change + temp) * e;
    // A positive dot product means the step went past the real target; the result then stops there
    // and the velocity becomes zero.
    if (glm::dot(originalTo - current, output - originalTo) > 0) {
        output = originalTo;
        velocity = (output - originalTo) / deltaTime;
    }
    return output;
}

float SmoothDamp(float current, float targetIn, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    Vec3 v(velocity, 0, 0);
    const float r = SmoothDamp(Vec3(current, 0, 0), Vec3(targetIn, 0, 0), v, smoothTime, maxSpeed, deltaTime).x;
    velocity = v.x;
    return r;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}
// `length` must be positive. floor handles negative input, so Repeat(-30, 360) is 330; the clamp
// catches results that rounding puts outside the range.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    // From 10 to 350, Repeat gives 340, which becomes -20; exactly 180 stays positive.
    if (d > 180.0f) d -= 360.0f;
    return d;
}
bool IsFinite(float v) { return std::isfinite(v); }
bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

} // namespace engine
