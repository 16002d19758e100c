// The procedural gait: from an animal's parts and what it is doing, the
// pose of every part. A pure function of its inputs, so the renderer and
// the animation system can both call it and replays look the same.
#pragma once

#include <vector>

#include "content/art/pose.h"
#include "engine/render/mesh_data.h"

namespace content::art {

enum class AnimState { Idle, Walk, Run, Attack, Hit, Death };

// The footfall pattern, chosen from the speed.
enum class GaitPattern { Stand, Walk, Trot, Gallop };

struct AnimParams {
  AnimState state = AnimState::Idle;
  float speed = 0.0f;       // ground speed, m/s
  float time = 0.0f;        // the animal's clock, s (drives cycles)
  float state_time = 0.0f;  // time since the state began, s (drives one-offs)
  float graze = 0.0f;       // idle only: 0 head up .. 1 muzzle down at the grass
  // Strides taken so far, for a clock that keeps the legs' phase when the
  // speed changes; negative: time times gait_rate.
  float cycles = -1.0f;
};

// What the gait needs to know about a mesh, worked out once.
struct GaitRig {
  struct Leg {
    int part = -1;
    bool fore = false;
    bool left = false;
    float length = 0.0f;          // pivot height above the lowest vertex of the leg
    std::vector<eng::Vec3> sole;  // the leg's lowest vertices, relative to its pivot
  };
  int body = -1, neck = -1, head = -1, jaw = -1, tail = -1, trunk = -1, ear_l = -1, ear_r = -1;
  std::vector<Leg> legs;
  size_t part_count = 0;
  float leg_length = 0.0f;    // the longest leg
  float body_height = 0.0f;   // body pivot above the lowest vertex, standing
  float lie_height = 0.0f;    // body pivot above the ground, lying dead
  bool lies_on_back = false;  // wider than tall: dies belly up rather than on its side
  float graze_angle = 0.0f;   // neck (or head) pitch that brings the muzzle to the grass
};

// Finds the parts by name (see animals.h); a mesh without them gets a rig
// that poses nothing.
GaitRig make_gait_rig(const eng::MeshData& mesh);

// The footfall pattern for a state and speed with legs of the given length.
GaitPattern gait_pattern(AnimState state, float speed, float leg_length);

// Strides per second for a state and speed (0 when standing).
float gait_rate(const GaitRig& rig, AnimState state, float speed);

// One pose per part of the rigged mesh. Times and speeds that are negative
// or not finite count as zero.
Pose evaluate_gait(const GaitRig& rig, const AnimParams& params);

}  // namespace content::art
