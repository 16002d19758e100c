// The driver's hands on the steering wheel. Each hand target rides on the
// wheel (a child of it, with the grip points) so it turns with it; past a
// turn a hand lets go, travels to the next grip point round the rim and
// takes hold again, hand over hand, and the animation controller is told
// while a hand is open ("rightOpen", "leftOpen"). After the body's
// animation the hands' targets and elbow hints become the body's IK goals.
//
// Wheel angles run from -340 (full left) to 340 (full right) degrees:
//   right hand: on the wheel to 60; open and on its way to grips 2 and 3
//     up to 110; on again at grip 3 beyond; to the left, open toward grips
//     4 and 5 past -110, on again at grip 5 past -190.
//   left hand: the mirror image.
// Small wrist turns and shifts follow the angle in between.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace eng {
class Animator;
class IkGoals;
}  // namespace eng

class HandAnimatorControl;

class hands : public eng::Component {
 public:
  // The moving hand targets (1) and the grip points round the rim (2..5).
  eng::Ref<eng::GameObject> leftIkTarget, leftIkTarget2, leftIkTarget3, leftIkTarget4,
      leftIkTarget5;
  eng::Ref<eng::GameObject> rightIkTarget, rightIkTarget2, rightIkTarget3, rightIkTarget4,
      rightIkTarget5;
  eng::Ref<eng::GameObject> hintLeft, hintRight;
  // Where the wheel's angle comes from.
  eng::Ref<HandAnimatorControl> Tyre_;
  // The wrist shifts were worked out on a wheel rig ten times the size of
  // ours (metres): they are taken at this scale.
  float shiftScale = 0.1f;

  float steer_angle() const { return steerangle; }
  float right_hand_angle() const { return rightHandAngle; }
  float left_hand_angle() const { return leftHandAngle; }
  bool right_open() const { return rightOpen_; }
  bool left_open() const { return leftOpen_; }

 protected:
  void start() override;
  void update() override;

 private:
  struct Pose {
    eng::Vec3 position{0.0f};
    eng::Quat rotation = eng::kQuatIdentity;
  };
  static Pose local_pose(const eng::GameObject* o);
  void right_hand(float s);
  void left_hand(float s);
  void set_open(const char* name, bool& flag, bool open);
  void ik_pass();

  eng::Animator* anim = nullptr;
  eng::IkGoals* goals = nullptr;
  float ikWeightLeft1 = 1.0f, ikWeightRight1 = 1.0f;
  float steerangle = 0.0f, rightHandAngle = 0.0f, leftHandAngle = 0.0f;
  Pose right1, right3, right5, left1, left3, left5;  // remembered local poses
  bool rightOpen_ = false, leftOpen_ = false;
};
