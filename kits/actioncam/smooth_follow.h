// A camera that rides behind a target: `distance` metres behind it along
// its heading, `height` metres above it, looking at it. Heading and height
// are eased toward the target's with `rotationDamping` and `heightDamping`
// (per second of real time, so a camera following a slowed bullet still
// swings in behind it). Each time it is enabled it starts easing from where
// its object stands.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace kit {

class SmoothFollow : public eng::Component {
 public:
  eng::Ref<eng::GameObject> target;
  float distance = 0.35f;
  float height = 0.06f;
  float heightDamping = 3.0f;
  float rotationDamping = 4.0f;

 protected:
  void on_enable() override { seeded_ = false; }
  void late_update() override;

 private:
  bool seeded_ = false;
  float yaw_ = 0.0f;     // degrees, of the camera's heading
  float height_ = 0.0f;  // world y of the camera
};

}  // namespace kit
