/*
 * Places the object behind its target, easing heading and height while the horizontal distance is
 * held exactly. The first late_update() after enabling seeds both from the object's own pose, and
 * later frames carry them on.
 */
#include "kits/actioncam/smooth_follow.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/math/math.h"

namespace kit {

namespace {

float heading(glm::vec3 forward) {
  return std::atan2(forward.x, forward.z) * eng::kRad2Deg;
}

float ease(float damping, float dt) {
  // Exponential easing does not depend on frame rate: damping 4 over 0.1 s closes about 33% of the
  // gap. Zero damping snaps.
  return std::isfinite(damping) && damping > 0.0f ? 1.0f - std::exp(-damping * dt) : 1.0f;
}

}  // namespace

void SmoothFollow::late_update() {
  eng::GameObject* t = target.get();
  if (!t) return;
  eng::Transform& self = transform();
  const glm::vec3 at = t->transform().position();
  const float wanted_yaw = heading(t->transform().forward());
  const float wanted_height = at.y + height;
  if (!seeded_) {
    seeded_ = true;
    const glm::vec3 f = self.forward();
    // Looking straight up or down gives no heading to start from.
    yaw_ = (f.x * f.x + f.z * f.z) > 1e-8f ? heading(f) : wanted_yaw;
    height_ = self.position().y;
  }
  const float dt = engine().time().unscaled_delta_time();
  yaw_ = eng::lerp_angle(yaw_, wanted_yaw, ease(rotationDamping, dt));
  height_ += (wanted_height - height_) * ease(heightDamping, dt);
  const float r = yaw_ * eng::kDeg2Rad;
  const glm::vec3 behind{std::sin(r), 0.0f, std::cos(r)};
  glm::vec3 pos = at - behind * distance;
  pos.y = height_;
  self.set_position(pos);
  if (glm::distance(pos, at) > 1e-5f) self.look_at(at);
}

}  // namespace kit
