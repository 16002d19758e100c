// The vehicle kit's follow camera: behind and above a car, turning with its
// heading, or at one of the car's fixed views.
//
//   view_index 0       follow: `distance` behind (plus `extra_distance`),
//                      `height` up, looking at the car's roof line and
//                      `angle` degrees further down
//   view_index 1..n    the fixed views (`views[i - 1]`): their pose, as set
//
// The game's chase camera builds its own view cycle on top (hood, wheel,
// inside) by choosing `mode`; the follow view is the default. Markers are
// found among the target's children by name when the target is set: a
// "HoodCamera" and a "WheelCamera"; a "FixedCamera" anywhere in the scene
// (it turns to watch the car while `fixed_tracking` is set). The change-
// camera key (C) calls change_camera_key().
//
// It keeps out of the ground: a ray from the car back to where the camera
// wants to be pulls it in front of whatever is in the way (but the car).
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/input/input_frame.h"

namespace eng {
class Camera;
class Rigidbody;
}  // namespace eng

namespace kit {

enum class FollowMode { Follow, Hood, Wheel, Fixed, Inside };

// What a car tells the camera while it is driven.
struct CameraViewSetting {
  std::vector<eng::Ref<eng::GameObject>> cameraViews;
  float distance = 6.5f;
  float height = 2.4f;
  float Angle = 0.0f;
};

class VehicleFollowCamera : public eng::Component {
 public:
  static constexpr eng::Key kChangeCameraKey = eng::Key::C;

  // --- Settings ------------------------------------------------------------
  std::vector<eng::Ref<eng::GameObject>> views;  // the fixed views
  float distance = 6.5f;
  float height = 2.4f;
  float angle = 0.0f;  // degrees the follow view looks down past the car
  float extra_distance = 0.0f;
  float follow_smooth_time = 0.12f;
  uint32_t collision_mask = 0xffffffffu;

  // --- State ---------------------------------------------------------------
  int view_index = 0;  // 0 follows, 1..views.size() the fixed views
  FollowMode mode = FollowMode::Follow;
  bool fixed_tracking = true;
  eng::Ref<eng::GameObject> target;
  eng::Ref<eng::Rigidbody> target_body;
  eng::Ref<eng::GameObject> hood_camera, wheel_camera, fixed_camera;
  // The camera it moves: the one on its own object.
  eng::Ref<eng::Camera> main_camera;

  // Follows `car` (none: stops), finds its markers and jumps behind it.
  void set_target(eng::GameObject* car);
  void apply(const CameraViewSetting& setting);
  // Jumps to its place at once.
  void snap();

 protected:
  void awake() override;
  void late_update() override;
  // The change-camera key: the next fixed view by default.
  virtual void change_camera_key();
  // Places the camera for the current mode.
  void place(float dt, bool instant);
  bool placed_ = false;  // false: the next placing jumps there

 private:
  glm::vec3 ClearOf(glm::vec3 from, glm::vec3 to) const;
  glm::vec3 velocity_{0.0f};
};

}  // namespace kit
