#include "engine/anim/two_bone_ik.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kTiny = 1e-6f;
constexpr float kReachTolerance = 1e-4f;

bool finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The part of `v` square to the unit vector `dir`.
Vec3 across(Vec3 v, Vec3 dir) {
  return v - dir * glm::dot(v, dir);
}

// Any unit vector square to the unit vector `dir`.
Vec3 any_across(Vec3 dir) {
  Vec3 c = glm::cross(dir, std::fabs(dir.y) < 0.9f ? kVecUp : kVecRight);
  return glm::normalize(c);
}

float weight01(float w) {
  return std::isfinite(w) ? clamp01(w) : 0.0f;
}

}  // namespace

TwoBoneIkSolution solve_two_bone_ik(const TwoBoneChain& rest, Vec3 target, Vec3 pole) {
  TwoBoneIkSolution out;
  out.chain = rest;
  out.reached = finite(target) && glm::distance(rest.end, target) <= kReachTolerance;
  if (!finite(rest.root) || !finite(rest.mid) || !finite(rest.end) || !finite(target)) return out;

  const Vec3 upper0 = rest.mid - rest.root, lower0 = rest.end - rest.mid;
  const float a = glm::length(upper0), b = glm::length(lower0);
  const Vec3 to_target = target - rest.root;
  const float d = glm::length(to_target);
  if (a < kTiny || b < kTiny || d < kTiny) return out;
  const Vec3 dir = to_target / d;

  // Which way the middle joint goes: toward the pole, else the rest bend.
  Vec3 bend = finite(pole) ? across(pole - rest.root, dir) : Vec3(0.0f);
  if (glm::length(bend) < kTiny * (a + b)) bend = across(upper0, dir);
  bend = glm::length(bend) < kTiny * a ? any_across(dir) : glm::normalize(bend);

  // The law of cosines at the root, on a distance the bones can span.
  const float reach = std::clamp(d, std::fabs(a - b), a + b);
  const float cos_root = clamp((a * a + reach * reach - b * b) / (2.0f * a * reach), -1.0f, 1.0f);
  const float sin_root = std::sqrt(std::max(0.0f, 1.0f - cos_root * cos_root));
  out.chain.mid = rest.root + a * (cos_root * dir + sin_root * bend);
  out.chain.end = rest.root + reach * dir;
  out.reached = glm::distance(out.chain.end, target) <= kReachTolerance;

  // The upper bone's turn carries the rest bend plane onto the new one, so
  // the limb does not twist about itself; a chain straight at rest has no
  // plane and takes the shortest turn.
  const Vec3 u0 = upper0 / a, u1 = (out.chain.mid - rest.root) / a;
  const Vec3 n1 = glm::normalize(glm::cross(bend, dir));
  const Vec3 rest_normal = glm::cross(u0, lower0 / b);
  if (glm::length(rest_normal) > 1e-4f) {
    const Vec3 n0 = glm::normalize(rest_normal);
    out.upper = glm::normalize(look_rotation(u1, n1) * inverse(look_rotation(u0, n0)));
  } else {
    out.upper = from_to_rotation(u0, u1);
  }
  const Vec3 lower1 = out.chain.end - out.chain.mid;
  out.lower = glm::normalize(from_to_rotation(out.upper * lower0, lower1) * out.upper);
  return out;
}

// --- IkGoals -------------------------------------------------------------------

void IkGoals::set_goal_position(IkLimb limb, Vec3 position) {
  if (finite(position)) goals_[index(limb)].position = position;
}

void IkGoals::set_goal_rotation(IkLimb limb, Quat rotation) {
  float n = glm::length(rotation);
  if (std::isfinite(n) && n > kTiny) goals_[index(limb)].rotation = rotation / n;
}

void IkGoals::set_goal_position_weight(IkLimb limb, float weight) {
  goals_[index(limb)].position_weight = weight01(weight);
}

void IkGoals::set_goal_rotation_weight(IkLimb limb, float weight) {
  goals_[index(limb)].rotation_weight = weight01(weight);
}

void IkGoals::set_hint_position(IkLimb limb, Vec3 position) {
  if (finite(position)) hints_[index(limb)].position = position;
}

void IkGoals::set_hint_weight(IkLimb limb, float weight) {
  hints_[index(limb)].weight = weight01(weight);
}

void IkGoals::set_look_at_weight(float weight) {
  look_at_.weight = weight01(weight);
}

}  // namespace eng
