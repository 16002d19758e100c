// A character's capsule that moves only when told to: move() sweeps it
// through the world, sliding along walls, climbing slopes up to
// slope_limit and steps up to step_offset, and reports what it touched.
// It is a kinematic collider: triggers see it, dynamic bodies are pushed.
// Gravity is the caller's: pass the fall in the motion.
#pragma once

#include <cstdint>

#include "engine/physics/collider.h"

namespace eng {

enum CollisionFlags : uint8_t {
  kCollidedNone = 0,
  kCollidedSides = 1,
  kCollidedAbove = 2,
  kCollidedBelow = 4,
};

class CharacterController : public Collider {
 public:
  CharacterController() { init_center({0.0f, 1.0f, 0.0f}); }

  float radius() const { return radius_; }
  void set_radius(float r);
  // Total height, caps included (never below 2 * radius).
  float height() const { return height_; }
  void set_height(float h);
  // Degrees; steeper ground is a wall.
  float slope_limit() const { return slope_limit_; }
  void set_slope_limit(float degrees);
  float step_offset() const { return step_offset_; }
  void set_step_offset(float metres);
  // Gap kept between the capsule and walls or ceilings it touches. On
  // ground it can stand on, the capsule rests at most 5 mm above the
  // surface (less when the skin is thinner).
  float skin_width() const { return skin_width_; }
  void set_skin_width(float metres);

  // Moves by `motion` (world metres). A non-finite motion is logged and
  // ignored. Returns the flags of this move.
  uint8_t move(Vec3 motion);
  bool is_grounded() const { return grounded_; }
  uint8_t collision_flags() const { return flags_; }
  // World velocity of the last move (motion done / frame time).
  Vec3 velocity() const { return velocity_; }
  Vec3 ground_normal() const { return ground_normal_; }

  btCollisionShape* create_shape(Vec3 scale) const override;

 protected:
  Bounds local_bounds() const override;

 private:
  float scaled_radius() const;
  float scaled_half_segment() const;

  float radius_ = 0.5f;
  float height_ = 2.0f;
  float slope_limit_ = 45.0f;
  float step_offset_ = 0.3f;
  float skin_width_ = 0.02f;
  bool grounded_ = false;
  uint8_t flags_ = 0;
  Vec3 velocity_{0.0f};
  Vec3 ground_normal_{0.0f, 1.0f, 0.0f};
};

}  // namespace eng
