// The hunter: a low-poly figure in safari clothes for the third-person
// view, its gait, and the first-person arms that hold the rifle.
#pragma once

#include <cstdint>
#include <span>

#include "content/art/pose.h"
#include "engine/render/mesh_data.h"

namespace content::art {

// A standing hunter, about 1.8 m tall, on y = 0, facing +Z, centred on
// x = 0: bush hat, shirt with rolled sleeves, trousers, boots, a backpack;
// the skin tone, the cloth shades and the height vary with the seed.
// Parts (each vertex in one; a part's motion adds to its parent's):
//   body                       root, pivot at the hips
//   torso                      pivot at the waist (carries the backpack)
//   head                       pivot at the neck (carries the hat)
//   arm_l arm_r                upper arms, pivot at the shoulder
//   forearm_l forearm_r        pivot at the elbow (with the hand)
//   leg_l leg_r                thighs, pivot at the hip joint
//   shin_l shin_r              pivot at the knee (with the boot)
eng::MeshData make_hunter(uint32_t seed);

// Outfits. The figures' faces (make_hunter, make_driver) say in their
// texture coordinates which garment they belong to, so that an outfit, a
// material whose texture is kGarmentTexels across and one high, recolours
// the clothes texel by texel and leaves the skin (texel 0, white) alone.
// Without a texture the figure wears the colours it was made in.
enum class Garment { None = 0, Shirt = 1, Trousers = 2, Leather = 3, Hat = 4, Pack = 5 };
inline constexpr int kGarmentTexels = 8;
eng::Vec2 garment_uv(Garment garment);
// Gives each vertex of `mesh` the coordinate of the garment its colour is
// listed with (any other colour: None).
struct GarmentColor {
  eng::Vec4 color;
  Garment garment;
};
void mark_garments(eng::MeshData& mesh, std::span<const GarmentColor> colors);

// Two forearms with rolled-up sleeves and hands, in the frame of the held
// weapons of make_weapon (origin at the grip, muzzle along +Z): the right
// hand closes round the sniper rifle's grip, the left holds the fore-end
// from below, and both arms run back and down toward the viewer. Put it on
// the same transform as the rifle. Parts "arm_l" and "arm_r", pivot at
// the elbow end (just out of view).
eng::MeshData make_fp_arms(uint32_t seed);

// What the human gait needs to know about a hunter mesh.
struct HumanRig {
  int body = -1, torso = -1, head = -1;
  int arm_l = -1, arm_r = -1, forearm_l = -1, forearm_r = -1;
  int leg_l = -1, leg_r = -1, shin_l = -1, shin_r = -1;
  size_t part_count = 0;
  float hip_height = 0.0f;  // hip joints above the soles
  float thigh = 0.0f;       // hip to knee
  float shin = 0.0f;        // knee to sole
  float lie_height = 0.0f;  // hips above the ground, lying on the back
};
// Finds the parts by name; a mesh without them poses nothing.
HumanRig make_human_rig(const eng::MeshData& mesh);

struct HumanParams {
  float forward = 0.0f;  // 0 stands, 0.5 walks, 1 runs (clamped)
  bool grounded = true;  // off: in the air (legs tucked)
  bool dead = false;
  float time = 0.0f;        // the figure's clock, s (breathing)
  float cycles = 0.0f;      // strides taken so far
  float state_time = 0.0f;  // since death or leaving the ground, s
  float ride = 0.0f;        // 0 on his feet .. 1 astride a saddle (clamped)
};

// Ground speed (m/s) and strides per second for a forward amount.
float human_speed(float forward);
float human_stride_rate(const HumanRig& rig, float forward);

// One pose per part: breathing while standing, a walk that blends into a
// run, a tuck in the air, and a fall onto the back that holds. Riding, the
// hips come down onto the figure's origin (put it on the saddle), the
// thighs run forward and apart, the shins down to the footrests, and the
// hands reach forward and down to a handlebar.
Pose evaluate_human_gait(const HumanRig& rig, const HumanParams& params);

}  // namespace content::art
