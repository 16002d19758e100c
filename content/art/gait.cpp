#include "content/art/gait.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace content::art {

namespace {

using eng::Vec3;

constexpr float kGravity = 9.81f;

float sane(float v) {
  return std::isfinite(v) && v > 0.0f ? v : 0.0f;
}

float smooth01(float t) {
  t = eng::clamp01(t);
  return t * t * (3.0f - 2.0f * t);
}

float wave(float cycles) {
  // Wrap first so large clocks keep their precision.
  const float f = cycles - std::floor(cycles);
  return std::sin(2.0f * eng::kPi * f);
}

eng::Quat pitch(float degrees) {
  return eng::angle_axis(degrees, Vec3(1, 0, 0));
}
eng::Quat yaw(float degrees) {
  return eng::angle_axis(degrees, Vec3(0, 1, 0));
}
eng::Quat roll(float degrees) {
  return eng::angle_axis(degrees, Vec3(0, 0, 1));
}

// Where in its cycle each leg is (fraction of a stride), per pattern.
float leg_phase(GaitPattern pattern, const GaitRig::Leg& leg, bool biped) {
  if (biped) return leg.left ? 0.0f : 0.5f;
  switch (pattern) {
    case GaitPattern::Stand:
      return 0.0f;
    case GaitPattern::Walk:  // four-beat: hind left, fore left, hind right, fore right
      if (!leg.fore) return leg.left ? 0.0f : 0.5f;
      return leg.left ? 0.25f : 0.75f;
    case GaitPattern::Trot:  // diagonal pairs together
      return (leg.fore == leg.left) ? 0.0f : 0.5f;
    case GaitPattern::Gallop:  // hind pair then fore pair, each slightly split
      if (!leg.fore) return leg.left ? 0.0f : 0.1f;
      return leg.left ? 0.5f : 0.6f;
  }
  return 0.0f;
}

struct Stride {
  float amplitude = 0.0f;  // leg swing, degrees either way
  float length = 1.0f;     // metres per cycle
};

Stride stride_for(GaitPattern pattern, float leg) {
  switch (pattern) {
    case GaitPattern::Stand:
      return {};
    case GaitPattern::Walk:
      return {22.0f, 1.4f * leg};
    case GaitPattern::Trot:
      return {30.0f, 2.2f * leg};
    case GaitPattern::Gallop:
      return {40.0f, 3.2f * leg};
  }
  return {};
}

}  // namespace

GaitRig make_gait_rig(const eng::MeshData& mesh) {
  GaitRig rig;
  rig.part_count = mesh.parts.size();
  auto lowest = [&](const eng::MeshPart& part) {
    float y = std::numeric_limits<float>::max();
    for (uint32_t v : part.vertices)
      if (v < mesh.vertices.size()) y = std::min(y, mesh.vertices[v].position.y);
    return y == std::numeric_limits<float>::max() ? part.pivot.y : y;
  };
  for (size_t i = 0; i < mesh.parts.size(); ++i) {
    const eng::MeshPart& part = mesh.parts[i];
    const int idx = static_cast<int>(i);
    const std::string& n = part.name;
    if (n == "body")
      rig.body = idx;
    else if (n == "neck")
      rig.neck = idx;
    else if (n == "head")
      rig.head = idx;
    else if (n == "jaw")
      rig.jaw = idx;
    else if (n == "tail")
      rig.tail = idx;
    else if (n == "trunk")
      rig.trunk = idx;
    else if (n == "ear_l")
      rig.ear_l = idx;
    else if (n == "ear_r")
      rig.ear_r = idx;
    else if (n.size() == 6 && n.compare(0, 4, "leg_") == 0 && (n[4] == 'f' || n[4] == 'h') &&
             (n[5] == 'l' || n[5] == 'r')) {
      GaitRig::Leg leg;
      leg.part = idx;
      leg.fore = n[4] == 'f';
      leg.left = n[5] == 'l';
      const float low = lowest(part);
      leg.length = std::max(0.0f, part.pivot.y - low);
      // The corners of the sole, which are what meet the ground as the leg swings.
      for (uint32_t v : part.vertices) {
        if (v >= mesh.vertices.size() || mesh.vertices[v].position.y > low + 0.005f) continue;
        const Vec3 rel = mesh.vertices[v].position - part.pivot;
        const bool seen = std::any_of(leg.sole.begin(), leg.sole.end(),
                                      [&](const Vec3& s) { return glm::distance(s, rel) < 1e-3f; });
        if (!seen && leg.sole.size() < 16) leg.sole.push_back(rel);
      }
      rig.leg_length = std::max(rig.leg_length, leg.length);
      rig.legs.push_back(leg);
    }
  }
  // How it lies dead. Most animals roll onto their left side (roll +90
  // turns -X down); flat ones, wider than tall, roll onto their back. Either
  // way the body pivot ends up as high as the mesh reaches on the side that
  // goes down.
  if (rig.body >= 0) {
    const eng::MeshPart& body = mesh.parts[rig.body];
    const Vec3 pivot = body.pivot;
    float ground = std::numeric_limits<float>::max();
    for (const auto& v : mesh.vertices) ground = std::min(ground, v.position.y);
    rig.body_height = mesh.vertices.empty() ? 0.0f : pivot.y - ground;
    Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (uint32_t v : body.vertices)
      if (v < mesh.vertices.size())
        lo = glm::min(lo, mesh.vertices[v].position), hi = glm::max(hi, mesh.vertices[v].position);
    rig.lies_on_back = !body.vertices.empty() && (hi.x - lo.x) > (hi.y - lo.y);
    float reach = 0.0f;
    for (const auto& v : mesh.vertices)
      reach = std::max(reach, rig.lies_on_back ? v.position.y - pivot.y : pivot.x - v.position.x);
    rig.lie_height = reach;
  }
  // How far the neck (or head) bows for the muzzle to reach the grass: the
  // least turn that takes the lowest point of it and what hangs from it
  // down to a few centimetres above the ground.
  if (const int bow = rig.neck >= 0 ? rig.neck : rig.head; bow >= 0) {
    std::vector<bool> below(mesh.parts.size(), false);
    below[bow] = true;
    for (size_t i = bow + 1; i < mesh.parts.size(); ++i) {
      const int up = mesh.parts[i].parent;
      below[i] = up >= 0 && static_cast<size_t>(up) < i && below[up];
    }
    const Vec3 pivot = mesh.parts[bow].pivot;
    float ground = std::numeric_limits<float>::max();
    for (const auto& v : mesh.vertices) ground = std::min(ground, v.position.y);
    for (float deg = 0.0f; deg <= 100.0f; deg += 2.0f) {
      const float c = std::cos(deg * eng::kDeg2Rad), s = std::sin(deg * eng::kDeg2Rad);
      float low = std::numeric_limits<float>::max();
      for (size_t i = 0; i < mesh.parts.size(); ++i) {
        if (!below[i]) continue;
        for (uint32_t v : mesh.parts[i].vertices) {
          if (v >= mesh.vertices.size()) continue;
          const Vec3 r = mesh.vertices[v].position - pivot;
          low = std::min(low, pivot.y + r.y * c - r.z * s);
        }
      }
      rig.graze_angle = deg;
      if (low <= ground + 0.04f) break;
    }
  }
  return rig;
}

float gait_rate(const GaitRig& rig, AnimState state, float speed) {
  speed = sane(speed);
  const float leg = std::max(rig.leg_length, 0.05f);
  const GaitPattern pattern = gait_pattern(state, speed, leg);
  if (pattern == GaitPattern::Stand) return 0.0f;
  // Trotting on the spot (run at zero speed) still steps.
  return std::max(speed / stride_for(pattern, leg).length, 0.8f / std::sqrt(leg));
}

GaitPattern gait_pattern(AnimState state, float speed, float leg_length) {
  speed = sane(speed);
  if (state != AnimState::Walk && state != AnimState::Run) return GaitPattern::Stand;
  if (speed < 0.05f) return state == AnimState::Run ? GaitPattern::Trot : GaitPattern::Stand;
  // Froude number: the same for animals of any size moving alike.
  const float froude = speed * speed / (kGravity * std::max(leg_length, 0.05f));
  if (state == AnimState::Walk) return froude < 0.5f ? GaitPattern::Walk : GaitPattern::Trot;
  return froude < 2.0f ? GaitPattern::Trot : GaitPattern::Gallop;
}

Pose evaluate_gait(const GaitRig& rig, const AnimParams& in) {
  Pose pose(rig.part_count);
  if (rig.part_count == 0) return pose;
  auto at = [&](int idx) -> PartPose* {
    return idx >= 0 && static_cast<size_t>(idx) < pose.size() ? &pose[idx] : nullptr;
  };
  const float t = sane(in.time);
  const float st = sane(in.state_time);
  const float speed = sane(in.speed);
  const float leg = std::max(rig.leg_length, 0.05f);
  const bool biped = std::none_of(rig.legs.begin(), rig.legs.end(), [](auto& l) { return l.fore; });

  const GaitPattern pattern = gait_pattern(in.state, speed, leg);
  const Stride sd = stride_for(pattern, leg);
  const float amplitude = sd.amplitude;
  const float rate = gait_rate(rig, in.state, speed);
  const float cycles = std::isfinite(in.cycles) && in.cycles >= 0.0f ? in.cycles : t * rate;

  // Legs swing about their joints; the body moves down (or up) so the
  // lowest sole stays on the ground.
  float drop = 0.0f;
  if (amplitude > 0.0f && !rig.legs.empty()) {
    drop = std::numeric_limits<float>::max();
    for (const auto& l : rig.legs) {
      const float angle = amplitude * wave(cycles + leg_phase(pattern, l, biped));
      const eng::Quat turn = pitch(angle);
      if (PartPose* p = at(l.part)) p->rotation = turn;
      for (const Vec3& s : l.sole) drop = std::min(drop, l.length + (turn * s).y);
      if (l.sole.empty())
        drop = std::min(drop, l.length * (1.0f - std::cos(angle * eng::kDeg2Rad)));
    }
  }

  PartPose* body = at(rig.body);
  PartPose* head = at(rig.head);
  PartPose* neck = at(rig.neck);
  PartPose* tail = at(rig.tail);
  PartPose* jaw = at(rig.jaw);
  PartPose* trunk = at(rig.trunk);

  if (body) body->offset.y -= drop;
  // Head nods twice per stride when moving; in idle it looks about slowly.
  const float nod = amplitude * 0.25f * wave(cycles * 2.0f);
  if (neck) neck->rotation = pitch(nod * 0.5f);
  if (head) {
    head->rotation = amplitude > 0.0f
                         ? pitch(nod * 0.5f)
                         : yaw(12.0f * wave(t * 0.11f)) * pitch(4.0f * wave(t * 0.23f));
  }
  if (tail) tail->rotation = yaw(15.0f * wave(t * 0.6f + cycles * 0.5f));
  if (trunk) trunk->rotation = pitch(-6.0f * wave(t * 0.3f)) * yaw(8.0f * wave(t * 0.17f));
  for (int ear : {rig.ear_l, rig.ear_r})
    if (PartPose* e = at(ear))
      e->rotation = yaw((ear == rig.ear_l ? 1.0f : -1.0f) * 10.0f * std::max(0.0f, wave(t * 0.4f)));
  if (body && in.state == AnimState::Idle) body->offset.y += 0.01f * leg * (wave(t * 0.25f) - 1.0f);
  // Grazing: the neck (or the head, with no neck) bows to the grass and
  // the head looks about less.
  const float graze = in.state == AnimState::Idle && std::isfinite(in.graze)
                          ? smooth01(in.graze) * rig.graze_angle
                          : 0.0f;
  if (graze > 0.0f) {
    PartPose* bow = neck ? neck : head;
    if (bow) bow->rotation = pitch(graze) * bow->rotation;
    if (neck && head)
      head->rotation = pitch(graze * 0.25f) * eng::slerp(head->rotation, eng::kQuatIdentity, 0.7f);
    // A slow chew.
    if (jaw)
      jaw->rotation =
          pitch(6.0f * std::max(0.0f, wave(t * 1.5f)) * graze / std::max(rig.graze_angle, 1.0f));
  }

  switch (in.state) {
    case AnimState::Idle:
    case AnimState::Walk:
    case AnimState::Run:
      break;
    case AnimState::Attack: {
      // One lunge a second: gather, strike forward with head and fore legs, recover.
      const float u = st - std::floor(st);
      const float strike = std::pow(std::sin(eng::kPi * u), 2.0f);
      if (body) {
        body->offset.z += 0.2f * leg * strike;
        body->rotation = pitch(-8.0f * strike);  // chest up
      }
      if (neck) neck->rotation = pitch(15.0f * strike);
      if (head) head->rotation = pitch(20.0f * strike);
      if (jaw) jaw->rotation = pitch(25.0f * strike);
      if (trunk) trunk->rotation = pitch(-50.0f * strike);
      for (const auto& l : rig.legs)
        if (PartPose* p = at(l.part))
          p->rotation = pitch(l.fore ? -35.0f * strike : 10.0f * strike);
      break;
    }
    case AnimState::Hit: {
      // A jolt that dies away in half a second.
      const float k = std::exp(-st * 7.0f) * std::sin(std::min(st, 2.0f) * 30.0f);
      if (body) {
        body->rotation = roll(10.0f * k) * pitch(6.0f * k);
        body->offset.z -= 0.05f * leg * std::abs(k);
      }
      if (head) head->rotation = pitch(-20.0f * k);
      if (neck) neck->rotation = pitch(-10.0f * k);
      if (tail) tail->rotation = pitch(-20.0f * std::abs(k));
      break;
    }
    case AnimState::Death: {
      // Over a second and a half: the knees give, then it rolls onto its
      // left side and lies still, legs out, head down.
      const float fall = smooth01(st / 1.5f);
      const float slump = smooth01(st / 0.5f);
      if (body) {
        body->rotation = roll((rig.lies_on_back ? 180.0f : 90.0f) * fall);
        body->offset = Vec3(0.0f, fall * (rig.lie_height - rig.body_height), 0.0f);
        // Before the roll the legs fold a little, lowering the body.
        body->offset.y -= (1.0f - fall) * slump * 0.15f * leg;
      }
      for (const auto& l : rig.legs)
        if (PartPose* p = at(l.part)) p->rotation = pitch((l.fore ? -1.0f : 1.0f) * 15.0f * slump);
      if (neck) neck->rotation = pitch(20.0f * fall);
      if (head) head->rotation = pitch(15.0f * fall);
      if (jaw) jaw->rotation = pitch(12.0f * fall);
      if (tail) tail->rotation = eng::kQuatIdentity;
      if (trunk) trunk->rotation = pitch(-30.0f * fall);
      break;
    }
  }
  return pose;
}

}  // namespace content::art
