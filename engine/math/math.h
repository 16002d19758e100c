// Engine math: vector/quaternion aliases over glm plus the game-side helpers
// (Euler angles, look rotations, angle wrapping, damped smoothing, noise,
// animation curves).
//
// World axes: +X right, +Y up, +Z forward. This is a left-handed frame and
// all of the game's tuning numbers assume it.
//   - Positive yaw (about +Y) turns right: +Z rotates toward +X.
//   - Positive pitch (about +X) looks down: +Z rotates toward -Y.
//   - Roll is about +Z; positive roll rotates +X toward +Y.
// glm's plain rotations (angleAxis, rotate) already behave like this for these
// axes. Only directions built from cross products need care: with forward
// and up known, right = cross(up, forward).
//
// Euler angles are in degrees, stored as (pitch, yaw, roll) in (x, y, z) and
// applied roll first, then pitch, then yaw: q = qy * qx * qz.
#pragma once

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <vector>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

inline constexpr Vec3 kVecZero{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 kVecOne{1.0f, 1.0f, 1.0f};
inline constexpr Vec3 kVecRight{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kVecLeft{-1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kVecUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kVecDown{0.0f, -1.0f, 0.0f};
inline constexpr Vec3 kVecForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kVecBack{0.0f, 0.0f, -1.0f};
inline constexpr Quat kQuatIdentity{1.0f, 0.0f, 0.0f, 0.0f};  // (w, x, y, z)

// ---------------------------------------------------------------------------
// Scalars

inline float clamp(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
inline float clamp01(float v) {
  return clamp(v, 0.0f, 1.0f);
}
inline float lerp_unclamped(float a, float b, float t) {
  return a + (b - a) * t;
}
inline float lerp(float a, float b, float t) {
  return lerp_unclamped(a, b, clamp01(t));
}
// Where `v` sits between a and b, as a fraction clamped to [0, 1]; 0 when a == b.
inline float inverse_lerp(float a, float b, float v) {
  return a != b ? clamp01((v - a) / (b - a)) : 0.0f;
}
// +1 for zero and positive values (including -0), -1 for negative ones.
inline float sign(float v) {
  return v >= 0.0f ? 1.0f : -1.0f;
}

// Steps `current` toward `target` by at most `max_delta`, landing exactly on
// it. A negative delta moves away.
float move_towards(float current, float target, float max_delta);

// Wraps t into [0, length); never negative. Returns 0 for length <= 0.
float repeat(float t, float length);
// Bounces t back and forth between 0 and length.
float ping_pong(float t, float length);
// Shortest signed difference between two angles in degrees, in (-180, 180].
float delta_angle(float current, float target);
// Interpolates between angles the short way round (t clamped). The result is
// not wrapped, e.g. lerp_angle(350, 10, 0.5) == 360.
float lerp_angle(float a, float b, float t);
// Like move_towards, but the short way round the circle.
float move_towards_angle(float current, float target, float max_delta);
// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4);
// saturates at the int range.
int round_to_int(float v);

// Approximate equality the way game code wants it: relative 1e-6 for large
// values, an absolute floor of 8 float epsilons (~1e-6) near zero.
bool approximately(float a, float b);

// ---------------------------------------------------------------------------
// Vectors

inline Vec3 lerp_unclamped(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * t;
}
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
  return lerp_unclamped(a, b, clamp01(t));
}

// Vectors shorter than 1e-5 (the same distance `approximately` treats as
// equal) normalize to zero instead of blowing up.
Vec3 safe_normalize(Vec3 v);
// Equal when the squared distance is below 1e-10, i.e. closer than 1e-5.
bool approximately(Vec3 a, Vec3 b);
// Unsigned angle in degrees, [0, 180]; 0 if either vector is zero.
float angle(Vec3 from, Vec3 to);
// Angle in degrees, [-180, 180]: positive when `from` turns to `to` the way a
// positive rotation about `axis` turns it (as positive yaw does about up), so
// signed_angle(forward, right, up) == +90. Opposite vectors give +180.
float signed_angle(Vec3 from, Vec3 to, Vec3 axis);
// Removes the component along `normal` (which need not be unit length).
Vec3 project_on_plane(Vec3 v, Vec3 normal);
Vec3 move_towards(Vec3 current, Vec3 target, float max_delta);
Vec3 clamp_magnitude(Vec3 v, float max_length);

// ---------------------------------------------------------------------------
// Rotations

Quat quat_from_euler(Vec3 degrees);
// Each angle in [0, 360). Pitch comes back in [0, 90] or [270, 360). When the
// pitch is within a hair of +-90 (gimbal lock) yaw and roll describe the same
// turn; the whole turn is reported as yaw and roll is 0.
Vec3 euler_from_quat(Quat q);

// Rotation of `degrees` about `axis` (any length; zero gives identity).
Quat angle_axis(float degrees, Vec3 axis);
// Rotation taking +Z to `forward` with +Y as close to `up` as possible.
// Zero forward gives identity; forward parallel to up (or a zero up) falls
// back to the shortest rotation from +Z to forward.
Quat look_rotation(Vec3 forward, Vec3 up = kVecUp);
// Shortest rotation taking direction `from` onto `to`. Opposite directions
// turn 180 degrees about the up axis when possible (a horizontal U-turn).
Quat from_to_rotation(Vec3 from, Vec3 to);
// Turns `from` toward `to` by at most `max_degrees`; negative turns away.
Quat rotate_towards(Quat from, Quat to, float max_degrees);
// Angle in degrees, [0, 180], between two orientations; accurate for small angles.
float angle(Quat a, Quat b);
// Same orientation to within about 0.16 degrees (|dot| > 1 - 1e-6); q and -q
// count as equal.
bool approximately(Quat a, Quat b);
// Spherical interpolation along the shortest arc; t clamped to [0, 1].
Quat slerp(Quat a, Quat b, float t);
Quat slerp_unclamped(Quat a, Quat b, float t);
// Normalized linear interpolation, shortest arc; t clamped. Cheaper than slerp.
Quat nlerp(Quat a, Quat b, float t);

// ---------------------------------------------------------------------------
// Matrices

Mat4 trs(Vec3 position, Quat rotation, Vec3 scale);
inline Mat4 inverse(const Mat4& m) {
  return glm::inverse(m);
}
inline Quat inverse(Quat q) {
  return glm::inverse(q);
}
// Full point transform; divides by w, so projection matrices work too.
Vec3 transform_point(const Mat4& m, Vec3 p);
// Rotation and scale, no translation.
Vec3 transform_direction(const Mat4& m, Vec3 d);

// ---------------------------------------------------------------------------
// Smoothing
//
// Critically damped spring toward `target`: eases in and out, never
// overshoots. `velocity` is the caller's state, carried between frames.
// `smooth_time` is roughly the time to get there (clamped to >= 0.0001);
// `max_speed` caps the speed. With dt <= 0 nothing moves and velocity is left
// untouched.

float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt,
                  float max_speed = kInfinity);
Vec3 smooth_damp(Vec3 current, Vec3 target, Vec3& velocity, float smooth_time, float dt,
                 float max_speed = kInfinity);
// Angles in degrees, the short way round; the result is not wrapped.
float smooth_damp_angle(float current, float target, float& velocity, float smooth_time, float dt,
                        float max_speed = kInfinity);

// ---------------------------------------------------------------------------
// Noise

// 2D gradient noise in [0, 1]; 0.5 on integer lattice points, smooth in
// between, the same on every platform. Non-finite input gives 0.5.
float perlin_noise(float x, float y);
// perlin_noise summed over `octaves` scales (each 2.03 times finer and half
// as strong), centred on 0: about -0.5 .. 0.5.
float fractal_noise(float x, float y, int octaves);

// ---------------------------------------------------------------------------
// Animation curves

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  // Slopes in value per unit time, arriving at / leaving the key. A
  // non-finite out tangent on a key (or in tangent on the next) holds the
  // key's value until the next key (a stepped segment).
  float in_tangent = 0.0f;
  float out_tangent = 0.0f;
};

// A curve through keys, cubic Hermite between them, flat (clamped to the end
// values) outside the key range. An empty curve evaluates to 0.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);  // sorted by time here

  // Flat tangents at both ends: starts and ends at rest.
  static AnimationCurve ease_in_out(float t0, float v0, float t1, float v1);
  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve linear(float t0, float v0, float t1, float v1);

  float evaluate(float time) const;

  // Inserts in time order and returns the key's index, or -1 (and changes
  // nothing) when a key already sits at that time.
  int add_key(Keyframe key);
  int add_key(float time, float value) { return add_key(Keyframe{time, value, 0.0f, 0.0f}); }
  const std::vector<Keyframe>& keys() const { return keys_; }
  int size() const { return static_cast<int>(keys_.size()); }

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace eng
