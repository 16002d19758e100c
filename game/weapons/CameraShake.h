// A self-contained wobble for any scene object (a menu or cut-scene
// camera): every frame the object sits at its starting position plus a big
// slow drift and a small quick tremble in its x and y, each from its own
// Noise generator. It never strays more than bigRadius + smallRadius from
// where it started on either axis.
#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "game/weapons/Noise.h"

class CameraShake : public eng::Component {
 public:
  float bigRadius = 3.0f;
  float bigSpeed = 0.5f;
  float smallRadius = 0.5f;
  float smallSpeed = 2.0f;

  // Where it started (taken before its first frame).
  glm::vec3 startPosition() const { return start_; }

 protected:
  void start() override;
  void update() override;

 private:
  glm::vec3 start_{0.0f};
  std::optional<Noise> bigX_, bigY_, smallX_, smallY_;
};
