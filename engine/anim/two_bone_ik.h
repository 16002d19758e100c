// Two-bone inverse kinematics (shoulder-elbow-hand, hip-knee-foot) and the
// IK goals a body's animation is bent toward after it has been posed.
//
// The solver is exact, not iterative: the law of cosines puts the middle
// joint, a pole point chooses which way the chain bends. What it promises:
//   - a target within reach (|target - root| between |upper - lower| and
//     upper + lower) is met exactly, and the bone lengths never change;
//   - a target beyond reach straightens the chain toward it (the end stops
//     short, on the line from the root to the target); one too close folds
//     the chain as far as the bones allow, on the same line;
//   - the middle joint lies in the plane through root, target and pole, on
//     the pole's side; with a pole on that line (or none worth the name) it
//     keeps the side the chain bent to at rest;
//   - zero-length bones, a target on the root and non-finite input return
//     the rest chain untouched (reached only when it already ends there).
// Nothing allocates; a call costs a few square roots.
#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

// Joint positions of a chain: root (shoulder), middle (elbow), end (hand).
struct TwoBoneChain {
  Vec3 root{0.0f};
  Vec3 mid{0.0f};
  Vec3 end{0.0f};
};

struct TwoBoneIkSolution {
  TwoBoneChain chain;  // the joints where the solver put them
  // World turns to put on the bones: the upper bone about the root, and
  // the lower bone's whole turn (its parent's included) about the middle.
  Quat upper = kQuatIdentity;
  Quat lower = kQuatIdentity;
  bool reached = false;  // the end is on the target (within 0.1 mm)
};

TwoBoneIkSolution solve_two_bone_ik(const TwoBoneChain& rest, Vec3 target, Vec3 pole);

// --- IK goals ------------------------------------------------------------------

// Where a hand (or foot) should be, and how much: weight 0 leaves the
// animated pose, 1 puts it on the goal.
struct IkGoal {
  Vec3 position{0.0f};
  Quat rotation = kQuatIdentity;
  float position_weight = 0.0f;
  float rotation_weight = 0.0f;
};

// Where the elbow (or knee) should point.
struct IkHint {
  Vec3 position{0.0f};
  float weight = 0.0f;
};

enum class IkLimb { LeftHand = 0, RightHand = 1 };

// The IK pass of a body: game components set goals after the body's
// animation ran (every frame, in update), and the body's pose reads them in
// late_update when it bends its limbs. Goals are in world space and stay
// as set until changed.
class IkGoals : public Component {
 public:
  void set_goal_position(IkLimb limb, Vec3 position);
  void set_goal_rotation(IkLimb limb, Quat rotation);
  void set_goal_position_weight(IkLimb limb, float weight);
  void set_goal_rotation_weight(IkLimb limb, float weight);
  void set_hint_position(IkLimb limb, Vec3 position);
  void set_hint_weight(IkLimb limb, float weight);
  void set_look_at_position(Vec3 position) { look_at_.position = position; }
  void set_look_at_weight(float weight);

  const IkGoal& goal(IkLimb limb) const { return goals_[index(limb)]; }
  const IkHint& hint(IkLimb limb) const { return hints_[index(limb)]; }
  const IkHint& look_at() const { return look_at_; }

 private:
  static int index(IkLimb limb) { return limb == IkLimb::RightHand ? 1 : 0; }
  IkGoal goals_[2];
  IkHint hints_[2];
  IkHint look_at_;
};

}  // namespace eng
