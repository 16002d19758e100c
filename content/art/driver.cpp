/*
 * Builds a seated human figure as a mesh of named parts and bends its arms at run time. The seed
 * picks the colours, and one set of joint constants shapes both the limbs and the rest chains that
 * the arm solver starts from. On waking, the component keeps an unchanging rest mesh beside a mesh
 * of its own to deform. Late in each frame it turns the hand goals into mesh space, solves each
 * arm whose target or pole has changed, and rewrites the arm vertices from the rest mesh, so
 * errors never build up from frame to frame.
 */
#include "content/art/driver.h"

#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <span>
#include <vector>

#include "content/art/hunter.h"
#include "content/art/mesh_builder.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

namespace content::art {

namespace {

// Joints of the seated figure (metres; origin on the seat under the hips).
constexpr float kShoulderX = 0.2f;
// These are the joints of the +x side; mirror() with -1 gives the other. The mesh, the rest chains
// and the reach all read them, so moving one keeps the skin and the solver in step.
const Vec3 kShoulder{kShoulderX, 0.52f, -0.06f};
const Vec3 kElbow{0.27f, 0.25f, 0.12f};
const Vec3 kPalm{0.2f, 0.3f, 0.4f};
const Vec3 kHip{0.095f, 0.0f, 0.0f};
const Vec3 kKnee{0.11f, 0.06f, 0.46f};
const Vec3 kAnkle{0.12f, -0.36f, 0.56f};

Vec3 mirror(Vec3 p, float sx) {
  return {p.x * sx, p.y, p.z};
}

struct Palette {
  Vec4 skin, shirt, shirt_dark, trousers, boots, hat, band;
};

// The order of the draws matters: skin tone first, then brightness, so an extra draw before them
// changes the look of every seed. The brightness touches skin and shirt alone, and even the palest
// skin stays below 1: 0.93 * 1.05 = 0.977.
Palette palette_for(uint32_t seed) {
  eng::Random rng(seed, 0x64726976u);
  static constexpr std::array<Vec3, 5> kSkin = {
      Vec3(0.93f, 0.76f, 0.64f), Vec3(0.82f, 0.6f, 0.45f), Vec3(0.66f, 0.46f, 0.32f),
      Vec3(0.48f, 0.33f, 0.22f), Vec3(0.35f, 0.24f, 0.16f)};
  const Vec3 skin = kSkin[static_cast<size_t>(rng.range(0, static_cast<int>(kSkin.size())))];
  const float k = rng.range(0.94f, 1.05f);
  Palette p;
  p.skin = rgb(skin.x * k, skin.y * k, skin.z * k);
  p.shirt = rgb(0.74f * k, 0.67f * k, 0.5f * k);
  p.shirt_dark = rgb(0.6f, 0.54f, 0.4f);
  p.trousers = rgb(0.42f, 0.4f, 0.28f);
  p.boots = rgb(0.3f, 0.2f, 0.12f);
  p.hat = rgb(0.7f, 0.6f, 0.42f);
  p.band = rgb(0.25f, 0.17f, 0.1f);
  return p;
}

// Indexed by side, 0 for left and 1 for right, as in DriverFigure::index(). make_driver names the
// parts with these and make_driver_rig finds them by the same strings.
const char* kArm[2] = {"arm_l", "arm_r"};
const char* kForearm[2] = {"forearm_l", "forearm_r"};

// Takes a point p to q * (p - pivot_from) + pivot_to, so the joint itself lands exactly on
// pivot_to whatever the turn.
eng::Mat4 turn_about(Vec3 pivot_from, Vec3 pivot_to, eng::Quat q) {
  return glm::translate(eng::Mat4(1.0f), pivot_to) * glm::mat4_cast(q) *
         glm::translate(eng::Mat4(1.0f), -pivot_from);
}

}  // namespace

eng::Vec3 driver_rest_hand(eng::IkLimb limb) {
  return mirror(kPalm, limb == eng::IkLimb::RightHand ? 1.0f : -1.0f);
}

// The length of the arm held straight: 0.332 + 0.293, about 0.625 m. At rest the palm is 0.51 m
// from the shoulder, which leaves the elbow its bend.
float driver_arm_reach() {
  return glm::distance(kShoulder, kElbow) + glm::distance(kElbow, kPalm);
}

eng::MeshData make_driver(uint32_t seed) {
  const Palette c = palette_for(seed);
  MeshBuilder mb("Driver");
  const int body = mb.begin_part("body", -1, Vec3(0.0f));
  mb.set_color(c.trousers);
  mb.add_tube(Vec3(0, -0.04f, -0.02f), Vec3(0, 0.12f, -0.04f), Vec2(0.17f, 0.12f),
              Vec2(0.17f, 0.11f),
              8);  // hips on the seat
  for (float sx : {-1.0f, 1.0f}) {
    const Vec3 hip = mirror(kHip, sx), knee = mirror(kKnee, sx), ankle = mirror(kAnkle, sx);
    mb.set_color(c.trousers);
    mb.add_tube(hip, knee, 0.085f, 0.065f, 7);
    // The shin stops 0.08 above the ankle while the wider boot starts at 0.12, so the two overlap
    // and no gap shows.
    mb.add_tube(knee, ankle + Vec3(0, 0.08f, 0), 0.064f, 0.055f, 7);
    mb.set_color(c.boots);
    mb.add_tube(ankle + Vec3(0, 0.12f, 0), ankle, 0.058f, 0.056f, 7);
    mb.add_box(ankle + Vec3(0, -0.04f, 0.06f), Vec3(0.055f, 0.05f, 0.12f));
  }

  const int torso = mb.begin_part("torso", body, Vec3(0, 0.1f, -0.04f));
  mb.set_color(c.shirt);
  mb.add_tube(Vec3(0, 0.08f, -0.04f), Vec3(0, 0.5f, -0.07f), Vec2(0.165f, 0.11f), Vec2(0.2f, 0.12f),
              8);
  mb.add_ellipsoid(Vec3(0, 0.5f, -0.07f), Vec3(0.21f, 0.06f, 0.12f), eng::kQuatIdentity, 8, 4);
  mb.set_color(c.shirt_dark);
  for (float sx : {-1.0f, 1.0f})
    mb.add_box(Vec3(sx * 0.085f, 0.39f, 0.045f), Vec3(0.045f, 0.05f, 0.008f));
  mb.set_color(c.skin);
  mb.add_tube(Vec3(0, 0.5f, -0.06f), Vec3(0, 0.62f, -0.05f), 0.05f, 0.048f, 6);  // neck

  mb.begin_part("head", torso, Vec3(0, 0.6f, -0.05f));
  mb.set_color(c.skin);
  mb.add_ellipsoid(Vec3(0, 0.72f, -0.04f), Vec3(0.09f, 0.112f, 0.102f), eng::kQuatIdentity, 8, 5);
  mb.add_box(Vec3(0, 0.71f, 0.06f), Vec3(0.014f, 0.03f, 0.018f));  // nose
  mb.set_color(rgb(0.12f, 0.09f, 0.07f));
  for (float sx : {-1.0f, 1.0f})
    mb.add_box(Vec3(sx * 0.034f, 0.74f, 0.05f), Vec3(0.012f, 0.008f, 0.006f));
  mb.set_color(c.hat);
  mb.add_tube(Vec3(0, 0.8f, -0.04f), Vec3(0, 0.815f, -0.04f), 0.175f, 0.172f, 12);
  mb.add_tube(Vec3(0, 0.81f, -0.04f), Vec3(0, 0.915f, -0.04f), 0.104f, 0.088f, 10);
  mb.set_color(c.band);
  // Slightly wider than the crown of the hat (0.107 against 0.104), or the crown would hide it.
  mb.add_tube(Vec3(0, 0.815f, -0.04f), Vec3(0, 0.84f, -0.04f), 0.107f, 0.105f, 10);

  for (int side = 0; side < 2; ++side) {
    const float sx = side == 0 ? -1.0f : 1.0f;
    const Vec3 shoulder = mirror(kShoulder, sx), elbow = mirror(kElbow, sx),
               palm = mirror(kPalm, sx);
    // The bare forearm stops at four fifths of the way to the palm; the hand's box, centred on the
    // palm, carries on from there.
    const Vec3 wrist = glm::mix(elbow, palm, 0.8f);
    const int upper = mb.begin_part(kArm[side], torso, shoulder);
    mb.set_color(c.shirt);
    mb.add_tube(shoulder, elbow, 0.058f, 0.05f, 6);
    mb.begin_part(kForearm[side], upper, elbow);
    mb.set_color(c.shirt_dark);  // the rolled-up sleeve
    mb.add_tube(elbow, glm::mix(elbow, wrist, 0.25f), 0.056f, 0.054f, 6);
    mb.set_color(c.skin);
    mb.add_tube(elbow, wrist, 0.043f, 0.034f, 6);
    // The hand closed round a grip at the palm, across the forearm.
    const Quat along = rotation_from_up(palm - elbow);
    mb.add_box(palm, Vec3(0.035f, 0.05f, 0.03f), along);
    mb.add_box(palm + along * Vec3(-sx * 0.03f, 0.02f, 0.0f), Vec3(0.012f, 0.03f, 0.012f), along);
  }
  eng::MeshData mesh = mb.finish();
  // Pairs the very palette values the parts were painted with, so a new clothing colour needs an
  // entry here too. Skin and eyes are left out.
  const GarmentColor garments[] = {{c.shirt, Garment::Shirt},       {c.shirt_dark, Garment::Shirt},
                                   {c.trousers, Garment::Trousers}, {c.boots, Garment::Leather},
                                   {c.band, Garment::Leather},      {c.hat, Garment::Hat}};
  mark_garments(mesh, garments);
  return mesh;
}

// A part that isn't found keeps its index of -1, which awake() and pose() skip. The rest joints
// come from the constants and not from the mesh, so they fit a mesh from make_driver.
DriverRig make_driver_rig(const eng::MeshData& mesh) {
  DriverRig rig;
  rig.part_count = mesh.parts.size();
  for (int side = 0; side < 2; ++side) {
    for (size_t i = 0; i < mesh.parts.size(); ++i) {
      if (mesh.parts[i].name == kArm[side]) rig.arm[side] = static_cast<int>(i);
      if (mesh.parts[i].name == kForearm[side]) rig.forearm[side] = static_cast<int>(i);
    }
    const float sx = side == 0 ? -1.0f : 1.0f;
    rig.rest[side] = {mirror(kShoulder, sx), mirror(kElbow, sx), mirror(kPalm, sx)};
  }
  return rig;
}

// --- DriverFigure --------------------------------------------------------------

DriverFigure::DriverFigure(const DriverFigure& other)
    : Component(other), seed_(other.seed_), rest_(other.rest_) {}

// A copy takes over the seed and the rest mesh, so copying a woken figure saves building it again,
// but each figure creates its own mesh to bend.
void DriverFigure::awake() {
  if (!rest_) rest_ = std::make_shared<const eng::MeshData>(make_driver(seed_));
  rig_ = make_driver_rig(*rest_);
  mesh_ = eng::Mesh::create(*rest_);
  auto* renderer = game_object().get_component<eng::MeshRenderer>();
  if (!renderer)
    renderer = &game_object().add_component<eng::MeshRenderer>(
        mesh_, eng::Material::create("Driver", eng::Color::white));
  // Also replaces the mesh of a renderer that was already there, whose material is kept.
  renderer->mesh = mesh_;
  goals_ = game_object().get_component<eng::IkGoals>();
  if (!goals_) goals_ = &game_object().add_component<eng::IkGoals>();
  // Lets arm() give the rest pose until the first pose() has run.
  for (int side = 0; side < 2; ++side) posed_[side] = rig_.rest[side];
  // The box of everything but the arms, which never moves.
  std::vector<bool> arm(rest_->vertices.size(), false);
  for (int side = 0; side < 2; ++side)
    for (int part : {rig_.arm[side], rig_.forearm[side]})
      if (part >= 0)
        for (uint32_t i : rest_->parts[static_cast<size_t>(part)].vertices)
          if (i < arm.size()) arm[i] = true;
  // Starts inside out, so the first vertex counted sets both corners.
  still_lo_ = Vec3(std::numeric_limits<float>::max());
  still_hi_ = Vec3(std::numeric_limits<float>::lowest());
  for (size_t i = 0; i < rest_->vertices.size(); ++i) {
    if (arm[i]) continue;
    still_lo_ = glm::min(still_lo_, rest_->vertices[i].position);
    still_hi_ = glm::max(still_hi_, rest_->vertices[i].position);
  }
}

eng::TwoBoneChain DriverFigure::arm(eng::IkLimb limb) const {
  const eng::TwoBoneChain& c = posed_[index(limb)];
  const eng::Transform& t = transform();
  return {t.transform_point(c.root), t.transform_point(c.mid), t.transform_point(c.end)};
}

void DriverFigure::late_update() {
  if (mesh_ && goals_) pose();
}

void DriverFigure::pose() {
  const eng::Transform& t = transform();
  bool moved = !posed_once_;
  for (int side = 0; side < 2; ++side) {
    const eng::IkLimb limb = side == 0 ? eng::IkLimb::LeftHand : eng::IkLimb::RightHand;
    const eng::TwoBoneChain& rest = rig_.rest[side];
    const eng::IkGoal& goal = goals_->goal(limb);
    const eng::IkHint& hint = goals_->hint(limb);
    // Weight 0 leaves the hand at rest, 1 puts it on the goal, 0.5 halfway. Goals are in world
    // space and the chain in mesh space, hence the inverse transform.
    const Vec3 target =
        glm::mix(rest.end, t.inverse_transform_point(goal.position), goal.position_weight);
    // Elbows out and down by default; a hint pulls them its way.
    const Vec3 out = rest.mid + Vec3(side == 0 ? -0.3f : 0.3f, -0.2f, 0.0f);
    const Vec3 pole = glm::mix(out, t.inverse_transform_point(hint.position), hint.weight);
    // Hands still on a wheel held still: the pose stands as it is.
    if (posed_once_ && target == last_target_[side] && pole == last_pole_[side]) continue;
    moved = true;
    last_target_[side] = target;
    last_pole_[side] = pole;
    // Solved from the rest chain each time, not from the last pose, because both turns are applied
    // to rest vertices.
    const eng::TwoBoneIkSolution s = eng::solve_two_bone_ik(rest, target, pole);
    posed_[side] = s.chain;
    reached_[side] = s.reached;
    upper_[side] = turn_about(rest.root, s.chain.root, s.upper);
    // Carries the forearm from the rest elbow to the solved one, which keeps it joined to the
    // upper arm. The upper arm's matrix is not multiplied in, so this turn has to be the whole
    // turn from rest.
    lower_[side] = turn_about(rest.mid, s.chain.mid, s.lower);
  }
  if (!moved) return;
  posed_once_ = true;
  const eng::MeshData& rest = *rest_;
  // Only the arms move: the rest of the figure's box is known already.
  mesh_->update_vertices_and_bounds([&](std::span<eng::MeshVertex> v, Vec3& lo, Vec3& hi) {
    // The new box joins the still part with both arms, so both are walked even if one moved; the
    // other reuses its kept matrix.
    lo = glm::min(lo, still_lo_);
    hi = glm::max(hi, still_hi_);
    for (int side = 0; side < 2; ++side) {
      for (int which = 0; which < 2; ++which) {
        const int part = which == 0 ? rig_.arm[side] : rig_.forearm[side];
        if (part < 0) continue;
        const eng::Mat4& m = which == 0 ? upper_[side] : lower_[side];
        // The matrix is a turn and a shift without scale, so the same 3x3 serves positions and
        // normals.
        const glm::mat3 turn(m);
        const Vec3 shift(m[3]);
        for (uint32_t i : rest.parts[static_cast<size_t>(part)].vertices) {
          if (i >= v.size()) continue;
          const Vec3 p = turn * rest.vertices[i].position + shift;
          v[i].position = p;
          v[i].normal = turn * rest.vertices[i].normal;
          lo = glm::min(lo, p);
          hi = glm::max(hi, p);
        }
      }
    }
  });
}

}  // namespace content::art
