#pragma once
// Math on glm with the conventions the game uses:
//  - quaternions are written (x, y, z, w) and multiply as Hamilton products (a * b applies b first);
//  - Euler angles are degrees, applied about z, then x, then y, all about fixed axes: q = qy * qx * qz;
//  - +z is forward and +y is up for look rotations;
//  - angles are degrees unless a quaternion component is meant.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

// A quaternion from its components in (x, y, z, w) order. Not normalised.
inline Quat MakeQuat(float x, float y, float z, float w) { return Quat(w, x, y, z); }
inline Quat Identity() { return Quat(1, 0, 0, 0); }

// Rotation of `degrees` about `axis` (normalised here; a zero axis gives the identity).
Quat AngleAxis(float degrees, const Vec3& axis);
// Rotation about z, then x, then y (degrees, fixed axes).
Quat Euler(float x, float y, float z);
inline Quat Euler(const Vec3& e) { return Euler(e.x, e.y, e.z); }
// The Euler angles of `q` in degrees, each in [0, 360); Euler(EulerAngles(q)) == q.
Vec3 EulerAngles(const Quat& q);
// Rotation taking +z to `forward` and +y as close to `up` as possible. Zero forward gives the identity.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
// Shortest rotation taking direction `from` to direction `to`.
Quat FromToRotation(const Vec3& from, const Vec3& to);
// Normalised linear interpolation along the shorter arc; t clamped to 0..1.
Quat Lerp(const Quat& a, const Quat& b, float t);
// Spherical interpolation along the shorter arc; t clamped to 0..1.
Quat Slerp(const Quat& a, const Quat& b, float t);
// Angle in degrees between two rotations.
float Angle(const Quat& a, const Quat& b);
// Rotates `from` towards `to` by at most `maxDegrees`.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
// Unit quaternion (identity for a zero quaternion).
Quat Normalized(const Quat& q);

// Angle in degrees between two directions (0 when either is near zero).
float Angle(const Vec3& a, const Vec3& b);
// Signed angle in degrees from `a` to `b` about `axis`.
float SignedAngle(const Vec3& a, const Vec3& b, const Vec3& axis);
// Unit vector, or zero for vectors shorter than 1e-5.
Vec3 Normalized(const Vec3& v);
Vec2 Normalized(const Vec2& v);
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal);
Vec3 ClampMagnitude(const Vec3& v, float maxLength);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);

// Critically damped spring towards `target` (the usual game smooth-damp); `velocity` is state kept
// by the caller. `maxSpeed` caps the speed; `deltaTime` <= 0 returns `current`.
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float maxSpeed, float deltaTime);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// 1 for v >= 0, -1 otherwise (zero counts as positive).
inline float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }
float MoveTowards(float current, float target, float maxDelta);
// Shortest difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
float Repeat(float t, float length);
bool IsFinite(float v);
bool IsFinite(const Vec3& v);
bool IsFinite(const Quat& q);

} // namespace engine
