// A body that spins about its own forward axis, 5 degrees a frame, until it
// lands in the water ("PlaneWaterGround"), where it stops and its clip with it.
#pragma once

#include "engine/core/component.h"

namespace eng {
class Animation;
}

class BodyRotate : public eng::Component {
 public:
  bool canRotate = true;

  void on_collision_enter(const eng::Collision& collision) override;

 protected:
  void awake() override;
  void update() override;

 private:
  eng::Animation* anim = nullptr;
};
