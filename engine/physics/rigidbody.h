// A rigid body: gives the colliders on its object (and on children without
// a body of their own) mass. Dynamic bodies move their object after each
// step; kinematic ones follow their object and push dynamic ones.
#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

namespace detail {
struct PhysicsProxy;
}

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
 public:
  Rigidbody() = default;
  Rigidbody(const Rigidbody& other);

  // Positive and finite; anything else is logged and ignored.
  float mass() const { return mass_; }
  void set_mass(float kg);
  bool use_gravity() const { return use_gravity_; }
  void set_use_gravity(bool on);
  bool is_kinematic() const { return kinematic_; }
  void set_is_kinematic(bool on);
  // Linear and angular drag per second (v *= 1 / (1 + drag * dt) each step).
  float drag() const { return drag_; }
  void set_drag(float d);
  float angular_drag() const { return angular_drag_; }
  void set_angular_drag(float d);
  // Radians per second; 7 by default.
  float max_angular_velocity() const { return max_angular_velocity_; }
  void set_max_angular_velocity(float w);

  // Surface friction of the body's colliders (Bullet combines the two
  // sides of a contact by product), 0.6 by default; >= 0.
  float friction() const { return friction_; }
  void set_friction(float f);
  // Bounciness, 0 (none, the default) to 1; combined by product.
  float restitution() const { return restitution_; }
  void set_restitution(float r);
  // The body falls asleep once it has moved slower than these (m/s and
  // rad/s) for two seconds; 0.05 and 0.05 by default; >= 0.
  float sleep_linear_threshold() const { return sleep_linear_; }
  float sleep_angular_threshold() const { return sleep_angular_; }
  void set_sleep_thresholds(float linear, float angular);

  // Where the body balances, in the object's frame (metres, unscaled);
  // the origin by default. Vehicles lower it to stay on their wheels.
  Vec3 center_of_mass() const { return center_of_mass_; }
  void set_center_of_mass(Vec3 local);
  Vec3 world_center_of_mass() const;

  Vec3 velocity() const;
  void set_velocity(Vec3 v);
  Vec3 angular_velocity() const;  // radians per second, world axes
  void set_angular_velocity(Vec3 w);
  float speed() const { return glm::length(velocity()); }
  // World velocity of a point moving with the body.
  Vec3 point_velocity(Vec3 world_point) const;

  // Forces and torques apply during the next physics step; impulses and
  // velocity changes at once. Non-finite input is logged and ignored.
  void add_force(Vec3 force, ForceMode mode = ForceMode::Force);
  void add_force_at_position(Vec3 force, Vec3 world_point, ForceMode mode = ForceMode::Force);
  void add_relative_force(Vec3 force, ForceMode mode = ForceMode::Force);
  void add_torque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void add_relative_torque(Vec3 torque, ForceMode mode = ForceMode::Force);

  bool is_sleeping() const;
  void wake_up();

  // Backend side.
  detail::PhysicsProxy* proxy() const { return proxy_; }

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  friend class PhysicsWorld;
  bool valid(Vec3 v, const char* what) const;
  void apply_settings();  // pushes mass, gravity and flags to Bullet

  float mass_ = 1.0f;
  bool use_gravity_ = true;
  bool kinematic_ = false;
  float drag_ = 0.0f;
  float angular_drag_ = 0.05f;
  float max_angular_velocity_ = 7.0f;
  float friction_ = 0.6f;
  float restitution_ = 0.0f;
  float sleep_linear_ = 0.05f;
  float sleep_angular_ = 0.05f;
  // Kept while out of the world, so settings made early still apply.
  Vec3 velocity_{0.0f};
  Vec3 angular_velocity_{0.0f};
  Vec3 center_of_mass_{0.0f};
  detail::PhysicsProxy* proxy_ = nullptr;
  bool warned_no_world_ = false;
};

}  // namespace eng
