/*
 * Turns one steering angle into poses for two hand targets and passes them to the animator's IK
 * goals. start() remembers the rest poses, and update() rebuilds both targets from them, so the
 * result follows from the angle and not from where the hand was a frame ago. Within right_hand()
 * and left_hand() the later angle ranges overwrite what the earlier ones set, so the order of the
 * tests matters. ik_pass() must come last, since it reads the finished targets.
 */
#include "game/vehicles/hands.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/anim/two_bone_ik.h"
#include "game/vehicles/HandAnimatorControl.h"

namespace {

eng::Quat euler(float x, float y, float z) {
  return eng::quat_from_euler({x, y, z});
}

// Moves `hand` from a start pose toward `grip` by t (clamped), in world space.
void move_toward(eng::GameObject* hand, eng::Vec3 from_pos, eng::Quat from_rot,
                 const eng::GameObject* grip, float t) {
  if (!hand || !grip) return;
  const eng::Transform& g = grip->transform();
  hand->transform().set_pose(eng::lerp(from_pos, g.position(), t),
                             eng::slerp(from_rot, g.rotation(), t));
}

// Starts from the hand's present pose, which the caller has already reset in this update; without
// that reset the moves would add up from frame to frame.
void move_toward(eng::GameObject* hand, const eng::GameObject* grip, float t) {
  if (!hand) return;
  move_toward(hand, hand->transform().position(), hand->transform().rotation(), grip, t);
}

void move_between(eng::GameObject* hand, const eng::GameObject* from, const eng::GameObject* grip,
                  float t) {
  if (!hand || !from) return;
  move_toward(hand, from->transform().position(), from->transform().rotation(), grip, t);
}

void set_local(eng::GameObject* o, eng::Vec3 position, eng::Quat rotation) {
  if (o) o->transform().set_local_pose(position, rotation);
}

}  // namespace

hands::Pose hands::local_pose(const eng::GameObject* o) {
  if (!o) return {};
  return {o->transform().local_position(), o->transform().local_rotation()};
}

// The poses have to be read before the first update() moves the targets, because later offsets are
// measured from them. A target that is unset gets the zero position and identity rotation.
void hands::start() {
  anim = game_object().get_component<eng::Animator>();
  goals = game_object().get_component<eng::IkGoals>();
  right1 = local_pose(rightIkTarget.get());
  right3 = local_pose(rightIkTarget3.get());
  right5 = local_pose(rightIkTarget5.get());
  left1 = local_pose(leftIkTarget.get());
  left3 = local_pose(leftIkTarget3.get());
  left5 = local_pose(leftIkTarget5.get());
}

// May run twice for one hand in an update, first true and then false; the last call decides what
// the animator is left with.
void hands::set_open(const char* name, bool& flag, bool open) {
  flag = open;
  if (anim) anim->set_bool(name, open);
}

void hands::update() {
  const float wheel = Tyre_ ? Tyre_->steerWheelAngle : 0.0f;
  // A NaN or infinite angle counts as wheel straight, so it can't spread into the poses.
  const float s = std::isfinite(wheel) ? eng::clamp(wheel, -340.0f, 340.0f) : 0.0f;
  steerangle = s;
  right_hand(s);
  left_hand(s);
  ik_pass();
}

void hands::right_hand(float s) {
  const float k = shiftScale;
  eng::GameObject* hand = rightIkTarget.get();
  // Wrist turn in degrees: 0 down to -40, then growing to 60 at -100 (s = -70 gives 30). Past -190
  // it starts over from 0 and grows again between -280 and -340, now for the hold at grip 5.
  float r = eng::clamp((s < -190.0f ? -280.0f : -40.0f) - s, 0.0f, 60.0f);
  rightHandAngle = r;
  set_local(hand, right1.position + eng::Vec3(-0.0013f * r * k, 0, 0),
            right1.rotation * euler(-r, 0, r * 0.5f));

  if (s > 60.0f) {
    set_open("rightOpen", rightOpen_, true);
    // t runs from 0 at 60 to 1 at 90, where the next step takes over from grip 2.
    move_toward(hand, rightIkTarget2.get(), s / 30.0f - 2.0f);
  } else {
    set_open("rightOpen", rightOpen_, false);
  }
  if (s > 90.0f) move_between(hand, rightIkTarget2.get(), rightIkTarget3.get(), s / 30.0f - 3.0f);
  // Grip 3's local pose is copied straight into the hand, so the two need the same parent. This
  // replaces the blend above, which would reach grip 3 at 120.
  if (s > 110.0f && rightIkTarget3) {
    set_open("rightOpen", rightOpen_, false);
    const Pose g = local_pose(rightIkTarget3.get());
    set_local(hand, g.position + eng::Vec3(0, 0, 0.078f * k), g.rotation * euler(-60, 0, 30));
  }
  if (s < -110.0f) {
    set_open("rightOpen", rightOpen_, true);
    move_toward(hand, rightIkTarget4.get(), s / -50.0f - 2.0f);
  }
  // By -150 the move to grip 4 has reached t = 1, so this one sets out from there and arrives at
  // grip 5 at -200.
  if (s < -150.0f) move_toward(hand, rightIkTarget5.get(), s / -50.0f - 3.0f);
  if (s < -190.0f) {
    set_open("rightOpen", rightOpen_, false);
    // The grip itself is turned here, after the hand was placed on it, so the hand picks the turn
    // up at the next update.
    set_local(rightIkTarget5.get(), right5.position + eng::Vec3(0, 0, -0.0016f * r * k),
              right5.rotation * euler(-r, 0, r * 0.5f));
  }
  if (s > 200.0f) {
    // At 200 r is -60, which gives the same 0.078 shift and -60/30 turn as the hold above, so
    // there is no jump; it unwinds to 0 at 260.
    r = eng::clamp(s - 260.0f, -60.0f, 0.0f);
    set_local(hand, right3.position + eng::Vec3(0, 0, -0.0013f * r * k),
              right3.rotation * euler(r, 0, -0.5f * r));
  }
}

void hands::left_hand(float s) {
  const float k = shiftScale;
  eng::GameObject* hand = leftIkTarget.get();
  // Same ramps as the right hand with the sign of s turned round: s = 70 gives 30, and past 190
  // the count restarts at 280.
  float l = eng::clamp(s + (s > 190.0f ? -280.0f : -40.0f), 0.0f, 60.0f);
  leftHandAngle = l;
  set_local(hand, left1.position + eng::Vec3(0.0013f * l * k, 0, 0),
            left1.rotation * euler(-l, 0, -0.5f * l));

  if (s < -60.0f) {
    set_open("leftOpen", leftOpen_, true);
    move_toward(hand, leftIkTarget2.get(), s / -30.0f - 2.0f);
  } else {
    set_open("leftOpen", leftOpen_, false);
  }
  if (s < -90.0f) move_between(hand, leftIkTarget2.get(), leftIkTarget3.get(), s / -30.0f - 3.0f);
  if (s < -110.0f && leftIkTarget3) {
    set_open("leftOpen", leftOpen_, false);
    const Pose g = local_pose(leftIkTarget3.get());
    set_local(hand, g.position + eng::Vec3(0, 0, 0.078f * k), g.rotation * euler(-60, 0, -30));
  }
  if (s > 110.0f) {
    set_open("leftOpen", leftOpen_, true);
    move_toward(hand, leftIkTarget4.get(), s / 50.0f - 2.0f);
  }
  if (s > 150.0f) move_toward(hand, leftIkTarget5.get(), s / 50.0f - 3.0f);
  if (s > 190.0f) {
    set_open("leftOpen", leftOpen_, false);
    set_local(leftIkTarget5.get(), left5.position + eng::Vec3(0, 0, -0.0016f * l * k),
              left5.rotation * euler(-l, 0, -0.5f * l));
  }
  if (s < -200.0f) {
    // Starts at 60 for -200, matching the hold at grip 3, and falls to 0 at -260.
    l = eng::clamp(s + 260.0f, 0.0f, 60.0f);
    set_local(hand, left3.position + eng::Vec3(0, 0, 0.0013f * l * k),
              left3.rotation * euler(-l, 0, -0.5f * l));
  }
}

// The body's IK pass: the elbows toward their hints, the hands onto their
// targets.
void hands::ik_pass() {
  // Without IK goals the targets still move with the wheel; the body just isn't told.
  if (!goals) return;
  using eng::IkLimb;
  struct Side {
    IkLimb limb;
    eng::GameObject* target;
    eng::GameObject* hint;
    float weight;
  };
  const Side sides[] = {{IkLimb::LeftHand, leftIkTarget.get(), hintLeft.get(), ikWeightLeft1},
                        {IkLimb::RightHand, rightIkTarget.get(), hintRight.get(), ikWeightRight1}};
  for (const Side& side : sides) {
    if (side.hint) {
      goals->set_hint_position(side.limb, side.hint->transform().position());
      goals->set_hint_weight(side.limb, side.weight);
    }
    if (side.target) {
      goals->set_goal_position(side.limb, side.target->transform().position());
      goals->set_goal_rotation(side.limb, side.target->transform().rotation());
      goals->set_goal_position_weight(side.limb, side.weight);
      goals->set_goal_rotation_weight(side.limb, side.weight);
    }
  }
}
