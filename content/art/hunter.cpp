/*
 * Builds a hunter and a pair of first-person arms out of tubes, boxes and ellipsoids, then poses
 * the full figure by formula. A seed fixes the outfit, so both meshes built from one seed share
 * their skin and shirt colours. The part names given while building are the link to the rig, which
 * looks them up and measures the legs and the depth of what sticks out behind. The pose comes from
 * that rig, the input and a stride count that human_stride_rate can advance. Nothing is kept
 * between calls, so equal inputs give equal poses.
 */
#include "content/art/hunter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "content/art/mesh_builder.h"
#include "engine/math/random.h"

namespace content::art {

namespace {

// From light to dark; a seed picks one and shades it a little.
constexpr std::array<Vec3, 6> kSkin = {Vec3(0.96f, 0.80f, 0.69f), Vec3(0.89f, 0.68f, 0.53f),
                                       Vec3(0.78f, 0.57f, 0.42f), Vec3(0.63f, 0.44f, 0.30f),
                                       Vec3(0.47f, 0.32f, 0.21f), Vec3(0.34f, 0.23f, 0.15f)};
constexpr std::array<Vec3, 3> kShirt = {Vec3(0.76f, 0.68f, 0.50f), Vec3(0.62f, 0.60f, 0.42f),
                                        Vec3(0.80f, 0.74f, 0.60f)};
constexpr std::array<Vec3, 3> kTrousers = {Vec3(0.42f, 0.40f, 0.27f), Vec3(0.55f, 0.47f, 0.33f),
                                           Vec3(0.36f, 0.33f, 0.25f)};

// One set of colours shared by the body and the first-person arms. The garment marking compares
// vertex colours with these same values, so a colour changed after painting would no longer match.
struct Outfit {
  Vec4 skin, shirt, shirt_dark, trousers, boots, hat, band, pack, pack_dark, belt;
  float height = 1.0f;  // scale of the whole figure
};

// Takes a Vec3, so callers that darken a finished Vec4 colour narrow it first and the alpha is
// dropped and set anew by rgb.
Vec4 shade(Vec3 c, float k) {
  return rgb(c.x * k, c.y * k, c.z * k);
}

Outfit outfit_for(uint32_t seed) {
  // The second argument is fixed, so the outfit depends on the seed alone.
  eng::Random rng(seed, 0x68756e74u);
  auto pick = [&](size_t n) { return static_cast<size_t>(rng.range(0, static_cast<int>(n))); };
  Outfit o;
  // The order of the draws is part of the result: a draw added, removed or moved changes what
  // every later line gets for the same seed. Changing the length of a colour table also changes
  // which entry a seed picks.
  const Vec3 skin = kSkin[pick(kSkin.size())];
  const Vec3 shirt = kShirt[pick(kShirt.size())];
  const Vec3 trousers = kTrousers[pick(kTrousers.size())];
  o.skin = shade(skin, rng.range(0.95f, 1.05f));
  o.shirt = shade(shirt, rng.range(0.95f, 1.05f));
  // Darkened from the table colour, not from the varied o.shirt, so the contrast differs a little
  // by seed: 0.82 against anything from 0.95 to 1.05.
  o.shirt_dark = shade(shirt, 0.82f);
  o.trousers = shade(trousers, rng.range(0.95f, 1.05f));
  o.boots = shade(Vec3(0.30f, 0.20f, 0.12f), rng.range(0.85f, 1.1f));
  o.hat = shade(Vec3(0.70f, 0.60f, 0.42f), rng.range(0.9f, 1.08f));
  o.band = rgb(0.25f, 0.17f, 0.10f);
  o.pack = shade(Vec3(0.33f, 0.36f, 0.24f), rng.range(0.9f, 1.1f));
  o.pack_dark = shade(Vec3(0.33f, 0.36f, 0.24f), 0.7f);
  o.belt = rgb(0.28f, 0.18f, 0.10f);
  o.height = rng.range(0.95f, 1.05f);
  return o;
}

// Joints of the standing figure at height 1 (metres).
constexpr float kHip = 0.93f, kKnee = 0.50f, kAnkle = 0.10f, kWaist = 1.05f, kShoulder = 1.42f,
                kElbow = 1.14f, kWrist = 0.88f, kNeck = 1.50f;
// Half the distance between the joints; the left side negates them.
constexpr float kHipX = 0.095f, kShoulderX = 0.215f;

}  // namespace

// Points at the middle of the garment's texel in a strip one row high. The added half keeps the
// sample off the border, where filtering would mix in the neighbour: value 0 gives 0.5 /
// kGarmentTexels, value 1 gives 1.5 / kGarmentTexels.
eng::Vec2 garment_uv(Garment garment) {
  return {(static_cast<float>(garment) + 0.5f) / static_cast<float>(kGarmentTexels), 0.5f};
}

// Recognises garments by vertex colour, with each channel, alpha included, allowed to differ by
// less than 0.0001. The first match in the list wins. Every vertex's uv is overwritten, and those
// with no match get the texel of Garment::None.
void mark_garments(eng::MeshData& mesh, std::span<const GarmentColor> colors) {
  for (eng::MeshVertex& v : mesh.vertices) {
    Garment g = Garment::None;
    for (const GarmentColor& c : colors)
      if (glm::all(glm::lessThan(glm::abs(v.color - c.color), Vec4(1e-4f)))) {
        g = c.garment;
        break;
      }
    v.uv = garment_uv(g);
  }
}

eng::MeshData make_hunter(uint32_t seed) {
  const Outfit o = outfit_for(seed);
  MeshBuilder mb("Hunter");
  const float h = o.height;
  // Scales a point or an offset by the figure's height. Sizes and radii do not pass through it and
  // need their own * h, or a tall hunter would get thin limbs.
  auto at = [h](float x, float y, float z) { return Vec3(x, y, z) * h; };

  // A parent part is begun before its children because they need the index it returns. The third
  // argument is the joint the part turns about, which the rig later reads back to measure the
  // legs.
  const int body = mb.begin_part("body", -1, at(0.0f, kHip + 0.02f, 0.0f));
  mb.set_color(o.trousers);
  mb.add_tube(at(0, kHip - 0.07f, 0), at(0, kWaist + 0.01f, 0), Vec2(0.165f, 0.11f) * h,
              Vec2(0.17f, 0.11f) * h, 8);
  mb.set_color(o.belt);
  mb.add_tube(at(0, kWaist - 0.035f, 0), at(0, kWaist + 0.015f, 0), Vec2(0.175f, 0.118f) * h,
              Vec2(0.175f, 0.118f) * h, 8);
  mb.set_color(rgb(0.75f, 0.65f, 0.30f));
  mb.add_box(at(0, kWaist - 0.01f, 0.118f), Vec3(0.022f, 0.02f, 0.006f) * h);  // buckle

  // The shirt starts 0.02 below the waist joint, inside the trousers and belt, so leaning the
  // torso does not open a gap.
  const int torso = mb.begin_part("torso", body, at(0, kWaist, 0));
  mb.set_color(o.shirt);
  mb.add_tube(at(0, kWaist - 0.02f, 0), at(0, kShoulder - 0.02f, 0), Vec2(0.165f, 0.11f) * h,
              Vec2(0.2f, 0.125f) * h, 8);
  // Shoulders: a flattened cap over the top of the chest.
  mb.add_ellipsoid(at(0, kShoulder - 0.02f, 0), Vec3(0.215f, 0.06f, 0.125f) * h, eng::kQuatIdentity,
                   8, 4);
  mb.set_color(o.shirt_dark);
  for (float sx : {-1.0f, 1.0f}) {  // chest pockets and their flaps
    mb.add_box(at(sx * 0.085f, 1.30f, 0.122f), Vec3(0.045f, 0.05f, 0.008f) * h);
    mb.add_box(at(sx * 0.085f, 1.355f, 0.128f), Vec3(0.048f, 0.012f, 0.008f) * h);
  }
  mb.add_tube(at(0, kShoulder + 0.02f, 0), at(0, kShoulder + 0.06f, 0.0f), Vec2(0.075f, 0.07f) * h,
              Vec2(0.07f, 0.065f) * h, 8);  // collar
  // Backpack with a rolled blanket on top and straps over the shoulders.
  mb.set_color(o.pack);
  mb.add_box(at(0, 1.24f, -0.205f), Vec3(0.145f, 0.18f, 0.08f) * h);
  mb.set_color(o.pack_dark);
  mb.add_box(at(0, 1.16f, -0.29f), Vec3(0.11f, 0.07f, 0.02f) * h);  // outer pocket
  for (float sx : {-1.0f, 1.0f})
    mb.add_box(at(sx * 0.1f, 1.28f, 0.0f), Vec3(0.02f, 0.15f, 0.13f) * h);
  mb.set_color(rgb(0.55f, 0.22f, 0.16f));
  mb.add_tube(at(-0.16f, 1.465f, -0.2f), at(0.16f, 1.465f, -0.2f), 0.055f * h, 0.055f * h, 7);
  mb.set_color(o.skin);
  // The neck belongs to the torso but ends at 1.56, above the bottom of the head ellipsoid at
  // about 1.52, so the head can turn without showing a hole.
  mb.add_tube(at(0, kShoulder, 0.005f), at(0, kNeck + 0.06f, 0.01f), 0.05f * h, 0.048f * h, 6);

  mb.begin_part("head", torso, at(0, kNeck, 0.0f));
  mb.set_color(o.skin);
  mb.add_ellipsoid(at(0, 1.635f, 0.01f), Vec3(0.09f, 0.112f, 0.102f) * h, eng::kQuatIdentity, 8, 5);
  mb.add_box(at(0, 1.625f, 0.11f), Vec3(0.014f, 0.03f, 0.018f) * h);  // nose
  for (float sx : {-1.0f, 1.0f})
    mb.add_ellipsoid(at(sx * 0.09f, 1.63f, 0.0f), Vec3(0.015f, 0.03f, 0.02f) * h,
                     eng::kQuatIdentity, 5, 3);  // ears
  mb.set_color(rgb(0.12f, 0.09f, 0.07f));
  for (float sx : {-1.0f, 1.0f})
    mb.add_box(at(sx * 0.034f, 1.655f, 0.1f), Vec3(0.012f, 0.008f, 0.006f) * h);
  mb.set_color(shade(Vec3(o.skin), 0.8f));
  mb.add_box(at(0, 1.575f, 0.098f), Vec3(0.028f, 0.006f, 0.006f) * h);  // mouth
  // Bush hat: wide brim, a crown and a dark band.
  mb.set_color(o.hat);
  mb.add_tube(at(0, 1.715f, 0.0f), at(0, 1.73f, 0.0f), 0.175f * h, 0.172f * h, 12);
  mb.add_tube(at(0, 1.725f, 0.0f), at(0, 1.83f, 0.0f), 0.104f * h, 0.088f * h, 10);
  mb.set_color(o.band);
  // The band is 4 to 6 mm wider than the tapering crown at the same height, which keeps the two
  // surfaces from flickering through each other.
  mb.add_tube(at(0, 1.73f, 0.0f), at(0, 1.755f, 0.0f), 0.107f * h, 0.105f * h, 10);

  for (int side = 0; side < 2; ++side) {
    // The parts named _l lie at negative x and those named _r at positive x; the signs of the roll
    // angles in the gait depend on this.
    const float sx = side == 0 ? -1.0f : 1.0f;
    const char* arm = side == 0 ? "arm_l" : "arm_r";
    const char* forearm = side == 0 ? "forearm_l" : "forearm_r";
    const char* leg = side == 0 ? "leg_l" : "leg_r";
    const char* shin = side == 0 ? "shin_l" : "shin_r";

    const Vec3 shoulder = at(sx * kShoulderX, kShoulder, 0.0f);
    const Vec3 elbow = at(sx * (kShoulderX + 0.035f), kElbow, -0.005f);
    const Vec3 wrist = at(sx * (kShoulderX + 0.045f), kWrist, 0.02f);
    const int upper = mb.begin_part(arm, torso, shoulder);
    mb.set_color(o.shirt);
    mb.add_tube(shoulder + at(0, 0.03f, 0), elbow, 0.058f * h, 0.05f * h, 6);
    mb.set_color(o.shirt_dark);  // the rolled-up sleeve
    // The cuff stays with the upper arm and is wider than the forearm (0.056 against 0.043), so it
    // covers the elbow joint as the forearm bends.
    mb.add_tube(elbow + at(0, 0.05f, 0), elbow + at(0, -0.005f, 0), 0.056f * h, 0.056f * h, 6);
    mb.begin_part(forearm, upper, elbow);
    mb.set_color(o.skin);
    mb.add_tube(elbow, wrist, 0.043f * h, 0.034f * h, 6);
    mb.add_box(wrist + at(0, -0.055f, 0.005f), Vec3(0.022f, 0.05f, 0.038f) * h);           // hand
    mb.add_box(wrist + at(-sx * 0.012f, -0.04f, 0.04f), Vec3(0.01f, 0.028f, 0.012f) * h);  // thumb

    const Vec3 hip = at(sx * kHipX, kHip, 0.0f);
    const Vec3 knee = at(sx * kHipX, kKnee, 0.01f);
    const Vec3 ankle = at(sx * kHipX, kAnkle, 0.0f);
    const int thigh = mb.begin_part(leg, body, hip);
    mb.set_color(o.trousers);
    // Begins 0.05 above the hip joint, inside the trousers of the body part, to hide the seam when
    // the leg swings.
    mb.add_tube(hip + at(0, 0.05f, 0), knee, 0.088f * h, 0.066f * h, 7);
    mb.set_color(shade(Vec3(o.trousers), 0.85f));
    mb.add_box(hip + at(sx * 0.085f, -0.2f, 0.0f), Vec3(0.012f, 0.07f, 0.05f) * h);  // side pocket
    mb.begin_part(shin, thigh, knee);
    mb.set_color(o.trousers);
    // Overlaps the thigh by 0.02 with the same radius of 0.066, so the knee stays closed for small
    // bends.
    mb.add_tube(knee + at(0, 0.02f, 0), ankle + at(0, 0.08f, 0), 0.066f * h, 0.055f * h, 7);
    mb.set_color(o.boots);
    mb.add_tube(ankle + at(0, 0.12f, 0), ankle, 0.058f * h, 0.056f * h, 7);  // boot top
    mb.add_box(at(sx * kHipX, 0.055f, 0.035f), Vec3(0.055f, 0.055f, 0.125f) * h);
    mb.set_color(rgb(0.12f, 0.09f, 0.07f));
    mb.add_box(at(sx * kHipX, 0.012f, 0.035f), Vec3(0.058f, 0.012f, 0.13f) * h);  // sole
  }
  eng::MeshData mesh = mb.finish();
  // Each entry must repeat the value the part was painted with, including the 0.85 shade of the
  // side pockets. Skin, buckle, blanket, eyes, mouth and soles are left out and so become
  // Garment::None.
  const GarmentColor garments[] = {
      {o.shirt, Garment::Shirt},       {o.shirt_dark, Garment::Shirt},
      {o.trousers, Garment::Trousers}, {shade(Vec3(o.trousers), 0.85f), Garment::Trousers},
      {o.boots, Garment::Leather},     {o.belt, Garment::Leather},
      {o.band, Garment::Leather},      {o.hat, Garment::Hat},
      {o.pack, Garment::Pack},         {o.pack_dark, Garment::Pack}};
  mark_garments(mesh, garments);
  return mesh;
}

// The two arms are separate root parts in fixed coordinates around the weapon. The outfit's height
// is not applied, so the hands fit the grip and the fore-end for any seed.
eng::MeshData make_fp_arms(uint32_t seed) {
  const Outfit o = outfit_for(seed);
  MeshBuilder mb("FirstPersonArms");
  const Quat grip_tilt = eng::angle_axis(-18.0f, Vec3(1, 0, 0));  // as the rifle's grip

  // Right: the hand round the grip, the forearm back and down to the right.
  const Vec3 r_elbow(0.11f, -0.30f, -0.40f), r_wrist(0.02f, -0.10f, -0.05f);
  mb.begin_part("arm_r", -1, r_elbow);
  mb.set_color(o.skin);
  mb.add_box(Vec3(0.008f, -0.065f, -0.004f), Vec3(0.03f, 0.048f, 0.038f), grip_tilt);  // palm
  mb.add_box(Vec3(-0.004f, -0.07f, 0.038f), Vec3(0.03f, 0.04f, 0.011f), grip_tilt);    // fingers
  mb.add_box(Vec3(0.0f, -0.035f, 0.055f), Vec3(0.007f, 0.01f, 0.018f));  // finger on the trigger
  mb.add_tube(Vec3(-0.022f, -0.04f, -0.02f), Vec3(-0.026f, -0.012f, 0.03f), 0.011f, 0.009f, 5);
  // Positions along the forearm are fractions from wrist to elbow: skin up to 0.62, cuff from 0.60
  // to 0.72, shirt from 0.70. Each piece overlaps the next by 0.02, about 8 mm on this arm, so no
  // gap shows.
  mb.add_tube(r_wrist, glm::mix(r_wrist, r_elbow, 0.62f), 0.034f, 0.042f, 7);
  mb.set_color(o.shirt_dark);  // rolled sleeve
  mb.add_tube(glm::mix(r_wrist, r_elbow, 0.6f), glm::mix(r_wrist, r_elbow, 0.72f), 0.05f, 0.051f,
              7);
  mb.set_color(o.shirt);
  mb.add_tube(glm::mix(r_wrist, r_elbow, 0.7f), r_elbow, 0.048f, 0.055f, 7);

  // Left: the hand under the fore-end, fingers up its right side, thumb up
  // its left; the forearm back and down to the left.
  const Vec3 l_elbow(-0.17f, -0.29f, -0.02f), l_wrist(-0.035f, -0.045f, 0.25f);
  mb.begin_part("arm_l", -1, l_elbow);
  mb.set_color(o.skin);
  mb.add_box(Vec3(-0.002f, -0.017f, 0.3f), Vec3(0.038f, 0.018f, 0.05f));  // palm
  mb.add_box(Vec3(0.036f, 0.018f, 0.305f), Vec3(0.01f, 0.026f, 0.045f));  // fingers
  mb.add_tube(Vec3(-0.034f, -0.01f, 0.27f), Vec3(-0.034f, 0.03f, 0.32f), 0.011f, 0.009f, 5);
  mb.add_tube(l_wrist, glm::mix(l_wrist, l_elbow, 0.62f), 0.033f, 0.041f, 7);
  mb.set_color(o.shirt_dark);
  mb.add_tube(glm::mix(l_wrist, l_elbow, 0.6f), glm::mix(l_wrist, l_elbow, 0.72f), 0.049f, 0.05f,
              7);
  mb.set_color(o.shirt);
  mb.add_tube(glm::mix(l_wrist, l_elbow, 0.7f), l_elbow, 0.047f, 0.054f, 7);
  return mb.finish();
}

HumanRig make_human_rig(const eng::MeshData& mesh) {
  HumanRig rig;
  rig.part_count = mesh.parts.size();
  for (size_t i = 0; i < mesh.parts.size(); ++i) {
    const std::string& n = mesh.parts[i].name;
    const int idx = static_cast<int>(i);
    // Pairs each name with the rig field it fills. A field is written just while it is negative,
    // so the first part of a given name wins and a duplicate is ignored.
    const std::pair<const char*, int*> slots[] = {
        {"body", &rig.body},           {"torso", &rig.torso},  {"head", &rig.head},
        {"arm_l", &rig.arm_l},         {"arm_r", &rig.arm_r},  {"forearm_l", &rig.forearm_l},
        {"forearm_r", &rig.forearm_r}, {"leg_l", &rig.leg_l},  {"leg_r", &rig.leg_r},
        {"shin_l", &rig.shin_l},       {"shin_r", &rig.shin_r}};
    for (auto [name, slot] : slots)
      if (n == name && *slot < 0) *slot = idx;
  }
  float ground = std::numeric_limits<float>::max();
  for (const auto& v : mesh.vertices) ground = std::min(ground, v.position.y);
  // Without this, a mesh with parts but no vertices would keep the huge starting value and give a
  // senseless hip height.
  if (mesh.vertices.empty()) ground = 0.0f;
  auto pivot = [&](int p) { return p >= 0 ? mesh.parts[p].pivot : Vec3(0.0f); };
  if (rig.leg_l >= 0) {
    rig.hip_height = pivot(rig.leg_l).y - ground;
    // Measured on the left leg and used for both. With hip 0.93, knee 0.50 and ground 0, the thigh
    // is 0.43 and the shin 0.50, foot included. With no shin part the thigh takes the whole height
    // and the shin is 0.
    rig.thigh = rig.shin_l >= 0 ? pivot(rig.leg_l).y - pivot(rig.shin_l).y : rig.hip_height;
    rig.shin = rig.hip_height - rig.thigh;
  }
  // Lying on the back, what sticks out behind (the backpack) holds the hips up.
  if (rig.body >= 0) {
    // Depth is measured along -z because that side turns downwards when the body tips onto its
    // back. It starts at 0, so a mesh with nothing behind the pivot gives 0.
    const Vec3 p = pivot(rig.body);
    float behind = 0.0f;
    for (const auto& v : mesh.vertices) behind = std::max(behind, p.z - v.position.z);
    rig.lie_height = behind;
  }
  return rig;
}

float human_speed(float forward) {
  const float f = std::isfinite(forward) ? std::clamp(forward, 0.0f, 1.0f) : 0.0f;
  return f <= 0.5f ? f * 3.0f : 1.5f + (f - 0.5f) * 8.0f;  // walk 1.5 m/s, run 5.5 m/s
}

float human_stride_rate(const HumanRig& rig, float forward) {
  const float f = std::isfinite(forward) ? std::clamp(forward, 0.0f, 1.0f) : 0.0f;
  if (f < 0.02f) return 0.0f;
  // A rig without usable legs falls back to 0.9, which also avoids dividing by a length near zero.
  const float leg = rig.hip_height > 0.1f ? rig.hip_height : 0.9f;
  // A stride (two steps) is about 1.7 legs walking and 4 legs running.
  const float run = std::clamp((f - 0.5f) * 2.0f, 0.0f, 1.0f);
  const float length = leg * (1.7f + 2.3f * run);
  // With a leg of 0.93, half input gives 1.5 / 1.58 = 0.95 strides a second and full input 5.5 /
  // 3.72 = 1.48. The floor of 0.45 keeps a slow creep stepping: input 0.1 would otherwise give
  // 0.19.
  return std::max(human_speed(f) / length, 0.45f);
}

namespace {

float clamp01f(float v) {
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
float smooth(float t) {
  t = clamp01f(t);
  return t * t * (3.0f - 2.0f * t);
}
// Wrapping before the multiplication keeps precision for large stride counts, and floor makes
// negative ones work too: -0.25 becomes 0.75.
float sine(float cycles) {
  const float f = cycles - std::floor(cycles);
  return std::sin(2.0f * eng::kPi * f);
}
// A positive angle leans an upright part forwards, towards +z, but swings a hanging limb
// backwards. Hence thighs and arms go forward on negative angles and knees fold on positive ones.
Quat pitch(float deg) {
  return eng::angle_axis(deg, Vec3(1, 0, 0));
}
Quat yaw(float deg) {
  return eng::angle_axis(deg, Vec3(0, 1, 0));
}
// A positive angle swings a hanging limb towards +x, so outwards is negative for the left side and
// positive for the right.
Quat roll(float deg) {
  return eng::angle_axis(deg, Vec3(0, 0, 1));
}
float sane(float v) {
  return std::isfinite(v) && v > 0.0f ? v : 0.0f;
}

}  // namespace

// Death is handled first and returns alone; otherwise the ground or air pose is written and riding
// is blended over it. Parts the rig lacks come back as null and are skipped, so a partial mesh
// still gets a pose.
Pose evaluate_human_gait(const HumanRig& rig, const HumanParams& in) {
  Pose pose(rig.part_count);
  auto at = [&](int idx) -> PartPose* {
    return idx >= 0 && static_cast<size_t>(idx) < pose.size() ? &pose[idx] : nullptr;
  };
  const float t = sane(in.time), st = sane(in.state_time);
  const float f = in.dead ? 0.0f : clamp01f(in.forward);
  const float phase = std::isfinite(in.cycles) ? in.cycles : 0.0f;
  const float leg = rig.hip_height > 0.1f ? rig.hip_height : 0.9f;
  PartPose *body = at(rig.body), *torso = at(rig.torso), *head = at(rig.head);
  PartPose *arm_l = at(rig.arm_l), *arm_r = at(rig.arm_r);
  PartPose *fore_l = at(rig.forearm_l), *fore_r = at(rig.forearm_r);
  PartPose *leg_l = at(rig.leg_l), *leg_r = at(rig.leg_r);
  PartPose *shin_l = at(rig.shin_l), *shin_r = at(rig.shin_r);
  auto set = [](PartPose* p, Quat q) {
    if (p) p->rotation = q;
  };

  if (in.dead) {
    // The knees give, then he tips over backwards and lies on his pack,
    // arms flung out, legs down to the ground.
    const float buckle = smooth(st / 0.35f);
    // Tipping starts at 0.2 s, before the knees have finished giving at 0.35 s, and ends at 1.1 s.
    // Squaring makes it speed up: at 0.65 s it is a quarter done, 22 of the 88 degrees.
    const float tip = std::pow(clamp01f((st - 0.2f) / 0.9f), 2.0f);  // falling speeds up
    const float lie = rig.lie_height;
    if (body) {
      body->rotation = pitch(-88.0f * tip);
      const float pivot_y = leg;  // hips above the ground standing
      // The sag of the knees fades out as the tip takes over, so the two do not add up. At the end
      // the offset is lie - leg: with 0.3 and 0.93 the hips come down by 0.63.
      body->offset.y = -0.12f * leg * buckle * (1.0f - tip) + tip * (lie - pivot_y);
      body->offset.z = -0.45f * leg * tip;
    }
    // The angle that lowers the legs from the raised hips to the ground, in degrees: lie 0.3 and
    // leg 0.93 give asin(0.18 / 0.93), about 11. The clamp keeps asin within its domain and the
    // angle between 0 and about 64.
    const float reach = std::asin(std::clamp((lie - 0.12f) / leg, 0.0f, 0.9f)) / eng::kDeg2Rad;
    for (PartPose* l : {leg_l, leg_r}) set(l, pitch(-25.0f * buckle * (1.0f - tip) + reach * tip));
    for (PartPose* s : {shin_l, shin_r}) set(s, pitch(45.0f * buckle * (1.0f - tip) + 8.0f * tip));
    set(torso, pitch(10.0f * buckle * (1.0f - tip)));
    set(head, pitch(-20.0f * tip) * yaw(25.0f * tip));
    set(arm_l, roll(-70.0f * tip) * pitch(-20.0f * buckle));
    set(arm_r, roll(60.0f * tip) * pitch(-30.0f * buckle));
    set(fore_l, pitch(-25.0f * tip));
    set(fore_r, pitch(-15.0f * tip));
    return pose;
  }

  const float move = smooth(f / 0.15f);         // 0 standing .. 1 on the move
  const float run = smooth((f - 0.5f) / 0.5f);  // 0 walking .. 1 running
  // c runs a quarter stride ahead of s, so its sign tells which way the legs are moving: the left
  // thigh swings forward while c is positive, the right one while it is negative.
  const float s = sine(phase), c = sine(phase + 0.25f);
  const float swing = move * (24.0f + 22.0f * run);  // thigh swing, degrees either way
  const float thigh_l = -swing * s, thigh_r = swing * s;
  // The knee folds while the leg swings through (forward-moving half).
  const float kick = 25.0f + 60.0f * run;
  // At mid-swing the knee bends 6 + 25 = 31 degrees walking and 16 + 85 = 101 at a full run; the
  // planted leg keeps just the first part.
  const float knee_l = move * (6.0f + 10.0f * run + kick * std::max(0.0f, c));
  const float knee_r = move * (6.0f + 10.0f * run + kick * std::max(0.0f, -c));
  const float lean = move * (3.0f + 11.0f * run);

  // The ground branch sets all the parts. The air branch leaves body and head at rest and fades
  // the legs from their stride angles to the jump pose over 0.15 s of state time.
  if (in.grounded) {
    set(leg_l, pitch(thigh_l));
    set(leg_r, pitch(thigh_r));
    set(shin_l, pitch(knee_l));
    set(shin_r, pitch(knee_r));
    if (body) {
      // The planted leg is slanted, so the hips ride lower at the ends of a step.
      const float drop = leg * (1.0f - std::cos(swing * std::abs(s) * eng::kDeg2Rad));
      const float bounce = run * 0.04f * std::abs(c);
      // The last term cancels the peak of the bounce, so running does not lift the hips above
      // standing height. For a leg of 0.93 the drop at full swing is about 0.08 walking (24
      // degrees) and 0.28 running (46).
      body->offset.y = -drop + bounce - move * run * 0.04f;
      body->rotation = yaw(-5.0f * move * s);
    }
    // Each arm takes the opposite sign to the thigh on its own side, so it swings against that
    // leg.
    const float arm = move * (18.0f + 27.0f * run);
    set(arm_l, pitch(arm * s) * roll(-4.0f));
    set(arm_r, pitch(-arm * s) * roll(4.0f));
    const float elbow = 10.0f + move * (8.0f + 70.0f * run);
    set(fore_l, pitch(-elbow - move * 8.0f * std::max(0.0f, -s)));
    set(fore_r, pitch(-elbow - move * 8.0f * std::max(0.0f, s)));
    set(torso, pitch(lean) * yaw(7.0f * move * s));
    // Standing: slow breathing and a look about; moving: eyes on the way ahead.
    const float breath = sine(t * 0.25f);
    if (torso && move < 1.0f)
      torso->rotation = torso->rotation * pitch(-1.2f * breath * (1.0f - move));
    // breath - 1 is zero or less, so breathing lowers the body by up to 8 mm and does not lift the
    // feet off the ground.
    if (body) body->offset.y += 0.004f * (breath - 1.0f) * (1.0f - move);
    set(head, pitch(-lean * 0.6f) * yaw(14.0f * sine(t * 0.07f) * (1.0f - move)));
  } else {
    // In the air: knees up, arms out for balance.
    const float air = smooth(st / 0.15f);
    set(leg_l, pitch(-35.0f * air + thigh_l * (1.0f - air)));
    set(leg_r, pitch(-20.0f * air + thigh_r * (1.0f - air)));
    set(shin_l, pitch(80.0f * air + knee_l * (1.0f - air)));
    set(shin_r, pitch(65.0f * air + knee_r * (1.0f - air)));
    set(arm_l, roll(-35.0f * air) * pitch(-15.0f * air));
    set(arm_r, roll(35.0f * air) * pitch(-15.0f * air));
    set(fore_l, pitch(-30.0f * air));
    set(fore_r, pitch(-30.0f * air));
    set(torso, pitch(lean + 6.0f * air));
  }

  // Astride a saddle, blended over whatever the feet were doing.
  const float ride = smooth(clamp01f(sane(in.ride)));
  if (ride > 0.0f) {
    // Turns a part from the pose already written towards the riding one, so this must come after
    // the branches above. At a weight of 1 the earlier rotation no longer counts.
    auto blend = [&](PartPose* p, Quat q) {
      if (p) p->rotation = glm::slerp(p->rotation, q, ride);
    };
    if (body) {
      // Hips a hand's breadth above the saddle, leaning into the bar.
      const Vec3 seat{0.0f, 0.08f - leg, -0.05f};
      // Uses the same weight as the rotations, so hips and limbs arrive together. At full weight
      // the offset cancels the leg height and leaves the hips 0.08 above the pose's origin, which
      // therefore has to sit at the saddle.
      body->offset = body->offset * (1.0f - ride) + seat * ride;
    }
    blend(body, Quat(1.0f, 0.0f, 0.0f, 0.0f));
    blend(leg_l, pitch(-72.0f) * roll(-22.0f));  // knees out past the tank
    blend(leg_r, pitch(-72.0f) * roll(22.0f));
    // Undoes the raised thigh: -72 + 82 leaves the shin about 10 degrees behind vertical, apart
    // from the outward roll.
    blend(shin_l, pitch(82.0f));
    blend(shin_r, pitch(82.0f));
    blend(torso, pitch(16.0f));
    // Nearly cancels the torso's 16 degrees, so the head stays close to level.
    blend(head, pitch(-14.0f));
    blend(arm_l, pitch(-58.0f) * roll(-10.0f));
    blend(arm_r, pitch(-58.0f) * roll(10.0f));
    blend(fore_l, pitch(-22.0f));
    blend(fore_r, pitch(-22.0f));
  }
  return pose;
}

}  // namespace content::art
