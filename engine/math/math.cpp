#include "engine/math/math.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <utility>

namespace eng {

namespace {

constexpr double kPiD = 3.14159265358979323846;

// Wraps an angle in radians to degrees in [0, 360). The float conversion can
// round 359.9999999 up to 360, which is folded back to 0.
float wrap_degrees(double radians) {
  double deg = std::fmod(radians * (180.0 / kPiD), 360.0);
  if (deg < 0.0) deg += 360.0;
  auto out = static_cast<float>(deg);
  return out >= 360.0f ? 0.0f : out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Scalars

float move_towards(float current, float target, float max_delta) {
  if (std::fabs(target - current) <= max_delta) return target;
  return current + sign(target - current) * max_delta;
}

float repeat(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  float r = t - std::floor(t / length) * length;
  // Rounding can land a hair outside [0, length) for values just below a
  // multiple of length.
  if (r < 0.0f) r = 0.0f;
  return r >= length ? 0.0f : r;
}

float ping_pong(float t, float length) {
  t = repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}

float delta_angle(float current, float target) {
  float d = repeat(target - current, 360.0f);
  return d > 180.0f ? d - 360.0f : d;
}

float lerp_angle(float a, float b, float t) {
  return a + delta_angle(a, b) * clamp01(t);
}

float move_towards_angle(float current, float target, float max_delta) {
  float d = delta_angle(current, target);
  if (-max_delta < d && d < max_delta) return target;
  return move_towards(current, current + d, max_delta);
}

int round_to_int(float v) {
  if (std::isnan(v)) return 0;
  double fl = std::floor(static_cast<double>(v));
  double frac = static_cast<double>(v) - fl;
  double r = fl;
  if (frac > 0.5 || (frac == 0.5 && std::fmod(fl, 2.0) != 0.0)) r = fl + 1.0;
  if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(r);
}

bool approximately(float a, float b) {
  float tol = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                       std::numeric_limits<float>::epsilon() * 8.0f);
  return std::fabs(b - a) < tol;
}

// ---------------------------------------------------------------------------
// Vectors

Vec3 safe_normalize(Vec3 v) {
  float len = glm::length(v);
  return len > 1e-5f ? v / len : kVecZero;
}

bool approximately(Vec3 a, Vec3 b) {
  Vec3 d = a - b;
  return glm::dot(d, d) < 1e-10f;
}

float angle(Vec3 from, Vec3 to) {
  // atan2 of |cross| and dot stays accurate near 0 and 180 degrees, where
  // acos of the normalized dot loses everything.
  float la = glm::length(from);
  float lb = glm::length(to);
  if (la == 0.0f || lb == 0.0f) return 0.0f;
  Vec3 a = from / la;
  Vec3 b = to / lb;
  return std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b)) * kRad2Deg;
}

float signed_angle(Vec3 from, Vec3 to, Vec3 axis) {
  return angle(from, to) * sign(glm::dot(axis, glm::cross(from, to)));
}

Vec3 project_on_plane(Vec3 v, Vec3 normal) {
  float nn = glm::dot(normal, normal);
  if (nn < std::numeric_limits<float>::min()) return v;
  return v - normal * (glm::dot(v, normal) / nn);
}

Vec3 move_towards(Vec3 current, Vec3 target, float max_delta) {
  Vec3 d = target - current;
  float sq = glm::dot(d, d);
  if (sq == 0.0f || (max_delta >= 0.0f && sq <= max_delta * max_delta)) return target;
  return current + d * (max_delta / std::sqrt(sq));
}

Vec3 clamp_magnitude(Vec3 v, float max_length) {
  max_length = std::max(max_length, 0.0f);
  float sq = glm::dot(v, v);
  if (sq <= max_length * max_length) return v;
  return v * (max_length / std::sqrt(sq));
}

// ---------------------------------------------------------------------------
// Rotations

Quat quat_from_euler(Vec3 degrees) {
  // Built in double so large or awkward angles still give a clean quaternion.
  auto axis_rot = [](float deg, glm::dvec3 axis) {
    double rad = std::fmod(static_cast<double>(deg), 360.0) * (kPiD / 180.0);
    return glm::angleAxis(rad, axis);
  };
  glm::dquat qx = axis_rot(degrees.x, {1.0, 0.0, 0.0});
  glm::dquat qy = axis_rot(degrees.y, {0.0, 1.0, 0.0});
  glm::dquat qz = axis_rot(degrees.z, {0.0, 0.0, 1.0});
  return Quat(qy * qx * qz);
}

Vec3 euler_from_quat(Quat q) {
  double w = q.w, x = q.x, y = q.y, z = q.z;
  double n = std::sqrt(w * w + x * x + y * y + z * z);
  if (!(n > 1e-12) || !std::isfinite(n)) return kVecZero;
  w /= n, x /= n, y /= n, z /= n;

  // Entries m[row][col] of R = Ry(yaw) * Rx(pitch) * Rz(roll), worked in
  // double so that the angles read back are those of an exact rotation even
  // close to the poles, where yaw and roll come from near-zero entries.
  // Column 2 is forward: (sin(yaw) cos(pitch), -sin(pitch), cos(yaw) cos(pitch)).
  double m00 = 1.0 - 2.0 * (y * y + z * z);
  double m02 = 2.0 * (x * z + w * y);
  double m10 = 2.0 * (x * y + w * z);
  double m11 = 1.0 - 2.0 * (x * x + z * z);
  double m12 = 2.0 * (y * z - w * x);
  double m20 = 2.0 * (x * z - w * y);
  double m22 = 1.0 - 2.0 * (x * x + y * y);

  // Pitch is the elevation of forward.
  double cos_pitch = std::hypot(m02, m22);
  double pitch = std::atan2(-m12, cos_pitch);
  double yaw;
  double roll;
  if (cos_pitch < 1e-6) {
    // Looking straight up or down: yaw and roll turn about the same axis and
    // only their difference (down) or sum (up) shows. With roll taken as 0,
    // m00 = cos(yaw) and m20 = -sin(yaw) carry that combined turn. Reading it
    // here costs at most cos(pitch) * |roll| < 4e-6 radians of accuracy.
    yaw = std::atan2(-m20, m00);
    roll = 0.0;
  } else {
    // Row 1 is (cos(pitch) sin(roll), cos(pitch) cos(roll), -sin(pitch)).
    yaw = std::atan2(m02, m22);
    roll = std::atan2(m10, m11);
  }
  return {wrap_degrees(pitch), wrap_degrees(yaw), wrap_degrees(roll)};
}

Quat angle_axis(float degrees, Vec3 axis) {
  float len = glm::length(axis);
  if (!(len > 0.0f)) return kQuatIdentity;
  return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quat from_to_rotation(Vec3 from, Vec3 to) {
  Vec3 a = safe_normalize(from);
  Vec3 b = safe_normalize(to);
  if (a == kVecZero || b == kVecZero) return kQuatIdentity;
  Vec3 c = glm::cross(a, b);
  float s = glm::length(c);
  float d = glm::dot(a, b);
  if (s < 1e-6f) {
    if (d > 0.0f) return kQuatIdentity;
    // Opposite: any perpendicular axis works; prefer up so a turn-around
    // stays upright, fall back to right when `from` is vertical.
    Vec3 axis = kVecUp - a * glm::dot(a, kVecUp);
    if (glm::dot(axis, axis) < 1e-6f) axis = kVecRight - a * glm::dot(a, kVecRight);
    return glm::angleAxis(kPi, glm::normalize(axis));
  }
  return glm::angleAxis(std::atan2(s, d), c / s);
}

Quat look_rotation(Vec3 forward, Vec3 up) {
  Vec3 f = safe_normalize(forward);
  if (f == kVecZero) return kQuatIdentity;
  Vec3 r = glm::cross(safe_normalize(up), f);
  float rl = glm::length(r);
  if (rl < 1e-6f) return from_to_rotation(kVecForward, f);
  r /= rl;
  Vec3 u = glm::cross(f, r);
  return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

float angle(Quat a, Quat b) {
  // Angle of the relative rotation, from its vector part and w; exact for
  // tiny angles unlike acos(dot).
  Quat r = glm::conjugate(glm::normalize(a)) * glm::normalize(b);
  float s = glm::length(Vec3(r.x, r.y, r.z));
  return 2.0f * std::atan2(s, std::fabs(r.w)) * kRad2Deg;
}

bool approximately(Quat a, Quat b) {
  return std::fabs(glm::dot(a, b)) > 1.0f - 1e-6f;
}

Quat rotate_towards(Quat from, Quat to, float max_degrees) {
  float a = angle(from, to);
  if (a == 0.0f) return to;
  if (max_degrees >= a) return to;
  return slerp_unclamped(from, to, max_degrees / a);
}

Quat slerp_unclamped(Quat a, Quat b, float t) {
  float d = glm::dot(a, b);
  if (d < 0.0f) {
    b = -b;
    d = -d;
  }
  if (d > 0.9995f) return glm::normalize(a + (b - a) * t);
  float theta = std::acos(std::min(d, 1.0f));
  float s = std::sin(theta);
  return glm::normalize(a * (std::sin((1.0f - t) * theta) / s) + b * (std::sin(t * theta) / s));
}

Quat slerp(Quat a, Quat b, float t) {
  return slerp_unclamped(a, b, clamp01(t));
}

Quat nlerp(Quat a, Quat b, float t) {
  t = clamp01(t);
  if (glm::dot(a, b) < 0.0f) b = -b;
  return glm::normalize(a * (1.0f - t) + b * t);
}

// ---------------------------------------------------------------------------
// Matrices

Mat4 trs(Vec3 position, Quat rotation, Vec3 scale) {
  Mat4 m = glm::mat4_cast(glm::normalize(rotation));
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vec4(position, 1.0f);
  return m;
}

Vec3 transform_point(const Mat4& m, Vec3 p) {
  Vec4 r = m * Vec4(p, 1.0f);
  if (r.w != 1.0f && r.w != 0.0f) return Vec3(r) / r.w;
  return Vec3(r);
}

Vec3 transform_direction(const Mat4& m, Vec3 d) {
  return Vec3(m * Vec4(d, 0.0f));
}

// ---------------------------------------------------------------------------
// Smoothing
//
// A critically damped spring with angular frequency omega = 2 / smooth_time,
// stepped exactly over dt. The exact step needs e^-x (x = omega * dt); the
// rational 1 / (1 + x + 0.48x^2 + 0.235x^3) stays within about 0.1% of it
// for x up to 1 (a frame is normally far below that), and for a long hitch
// it still falls toward 0 rather than going negative.

namespace {

float decay(float x) {
  return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}

}  // namespace

float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt,
                  float max_speed) {
  if (!(dt > 0.0f)) return current;
  smooth_time = std::max(0.0001f, smooth_time);
  float omega = 2.0f / smooth_time;
  float e = decay(omega * dt);

  // Never chase more than max_speed * smooth_time away, which caps the speed.
  float max_change = std::max(max_speed, 0.0f) * smooth_time;
  float change = clamp(current - target, -max_change, max_change);
  float goal = current - change;

  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = goal + (change + temp) * e;

  // Arrived (or would pass the real target): stop on it.
  if ((target - current) * (out - target) > 0.0f) {
    out = target;
    velocity = 0.0f;
  }
  return out;
}

Vec3 smooth_damp(Vec3 current, Vec3 target, Vec3& velocity, float smooth_time, float dt,
                 float max_speed) {
  if (!(dt > 0.0f)) return current;
  smooth_time = std::max(0.0001f, smooth_time);
  float omega = 2.0f / smooth_time;
  float e = decay(omega * dt);

  Vec3 change = clamp_magnitude(current - target, std::max(max_speed, 0.0f) * smooth_time);
  Vec3 goal = current - change;

  Vec3 temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  Vec3 out = goal + (change + temp) * e;

  if (glm::dot(target - current, out - target) > 0.0f) {
    out = target;
    velocity = kVecZero;
  }
  return out;
}

float smooth_damp_angle(float current, float target, float& velocity, float smooth_time, float dt,
                        float max_speed) {
  return smooth_damp(current, current + delta_angle(current, target), velocity, smooth_time, dt,
                     max_speed);
}

// ---------------------------------------------------------------------------
// Noise
//
// Classic 2D gradient noise: a pseudo-random unit gradient at each lattice
// point (picked by hashing the integer coordinates, so there is no table and
// no repeat period), blended with the quintic fade 6t^5 - 15t^4 + 10t^3.
// With unit gradients the raw value lies in [-1/sqrt(2), 1/sqrt(2)].

namespace {

uint32_t lattice_hash(uint32_t x, uint32_t y) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

float gradient_dot(uint32_t hash, float dx, float dy) {
  constexpr float kD = 0.70710678f;
  switch (hash & 7u) {
    case 0:
      return dx;
    case 1:
      return -dx;
    case 2:
      return dy;
    case 3:
      return -dy;
    case 4:
      return kD * (dx + dy);
    case 5:
      return kD * (-dx + dy);
    case 6:
      return kD * (dx - dy);
    default:
      return kD * (-dx - dy);
  }
}

float fade(float t) {
  return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// Integer lattice coordinate as an unsigned value (wrapping is fine: it only
// feeds the hash). Floats this large have no fractional part anyway.
uint32_t lattice(float floored) {
  float c = clamp(floored, -1e18f, 1e18f);
  return static_cast<uint32_t>(static_cast<int64_t>(c));
}

}  // namespace

float perlin_noise(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  float fx = std::floor(x);
  float fy = std::floor(y);
  uint32_t ix = lattice(fx);
  uint32_t iy = lattice(fy);
  float dx = x - fx;
  float dy = y - fy;

  float n00 = gradient_dot(lattice_hash(ix, iy), dx, dy);
  float n10 = gradient_dot(lattice_hash(ix + 1u, iy), dx - 1.0f, dy);
  float n01 = gradient_dot(lattice_hash(ix, iy + 1u), dx, dy - 1.0f);
  float n11 = gradient_dot(lattice_hash(ix + 1u, iy + 1u), dx - 1.0f, dy - 1.0f);

  float u = fade(dx);
  float v = fade(dy);
  float n = lerp_unclamped(lerp_unclamped(n00, n10, u), lerp_unclamped(n01, n11, u), v);
  return clamp01(0.5f + n * 0.70710678f);
}

float fractal_noise(float x, float y, int octaves) {
  float sum = 0.0f, amp = 0.5f, norm = 0.0f;
  for (int i = 0; i < octaves; ++i) {
    sum += (perlin_noise(x, y) - 0.5f) * amp;
    norm += amp;
    x *= 2.03f, y *= 2.03f, amp *= 0.5f;
  }
  return norm > 0.0f ? sum / norm : 0.0f;
}

// ---------------------------------------------------------------------------
// Animation curves

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::ease_in_out(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}});
  return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}, Keyframe{t1, v1, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}});
  float slope = (v1 - v0) / (t1 - t0);
  return AnimationCurve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

int AnimationCurve::add_key(Keyframe key) {
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                             [](const Keyframe& k, float t) { return k.time < t; });
  if (it != keys_.end() && it->time == key.time) return -1;
  it = keys_.insert(it, key);
  return static_cast<int>(it - keys_.begin());
}

float AnimationCurve::evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (!(time > keys_.front().time)) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;

  // First key strictly after `time`; the segment is [hi - 1, hi].
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& k0 = *(hi - 1);
  const Keyframe& k1 = *hi;
  float span = k1.time - k0.time;
  if (!std::isfinite(k0.out_tangent) || !std::isfinite(k1.in_tangent)) return k0.value;

  float s = (time - k0.time) / span;
  float s2 = s * s;
  float s3 = s2 * s;
  float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  float h10 = s3 - 2.0f * s2 + s;
  float h01 = -2.0f * s3 + 3.0f * s2;
  float h11 = s3 - s2;
  return h00 * k0.value + h10 * span * k0.out_tangent + h01 * k1.value + h11 * span * k1.in_tangent;
}

}  // namespace eng
