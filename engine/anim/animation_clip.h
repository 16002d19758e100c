// A clip: float curves, each bound to a property of an object in the
// hierarchy below whoever plays it (an Animation, or an Animator state's
// motion). Shared between players (std::shared_ptr<const AnimationClip>).
//
//   auto fade = std::make_shared<eng::AnimationClip>("fadeAnimation");
//   fade->add_field_curve("Panel", "Image", "color.a", eng::AnimationCurve::linear(0, 1, 0.5f, 0));
//   fade->add_active_curve("Panel", eng::AnimationCurve::linear(0, 1, 0.5f, 0));
//   fade->add_curve("", eng::ClipChannel::LocalPositionY, eng::AnimationCurve::linear(0, 0, 1, 2));
//
// Decisions
//   - Paths are relative to the player's object: "" is that object, "Body"
//     a direct child, "Body/Head" a grandchild (GameObject::find_child).
//   - Channels are single floats: local position x/y/z, local Euler angles
//     x/y/z in degrees, local scale x/y/z, the active flag (on above 0.5),
//     and component fields registered with AnimatedProperty.
//   - Curves are eng::AnimationCurve (cubic Hermite between keys, flat
//     outside them). A clip's length is the latest key time unless set.
//   - The clip's wrap mode is what a player uses when its own is Default.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"

namespace eng {

enum class ClipChannel {
  LocalPositionX,
  LocalPositionY,
  LocalPositionZ,
  LocalEulerX,
  LocalEulerY,
  LocalEulerZ,
  LocalScaleX,
  LocalScaleY,
  LocalScaleZ,
  Active,
  Field,  // a registered component field
};

// How time runs at and past the clip's ends.
//   Once          the player stops at the end (or at 0 going backwards); the
//                 end pose is written on that last frame and stays; the
//                 clip's time goes back to 0.
//   Loop          wraps around.
//   PingPong      runs forward, then backward, and again.
//   ClampForever  keeps playing, holding the end pose.
//   Default       the clip's own mode (a clip's Default means Loop).
enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };

struct ClipCurve {
  std::string path;
  ClipChannel channel = ClipChannel::LocalPositionX;
  std::string component_type;  // Field only: the name the type registered under
  std::string property;        // Field only
  AnimationCurve curve;
};

class AnimationClip {
 public:
  explicit AnimationClip(std::string name = {}) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  // Seconds: the set length, else the latest key time over every curve.
  float length() const;
  // Non-finite or negative lengths are ignored (the keys decide again).
  void set_length(float seconds);

  WrapMode wrap_mode = WrapMode::Loop;

  AnimationClip& add_curve(std::string_view path, ClipChannel channel, AnimationCurve curve);
  AnimationClip& add_active_curve(std::string_view path, AnimationCurve curve) {
    return add_curve(path, ClipChannel::Active, std::move(curve));
  }
  AnimationClip& add_field_curve(std::string_view path, std::string_view component_type,
                                 std::string_view property, AnimationCurve curve);

  const std::vector<ClipCurve>& curves() const { return curves_; }

  // Maps a play time to the time sampled, for a wrap mode (Default is
  // taken as this clip's own).
  float wrap_time(float time, WrapMode mode) const;

 private:
  std::string name_;
  float length_ = -1.0f;  // negative: from the keys
  std::vector<ClipCurve> curves_;
};

}  // namespace eng
