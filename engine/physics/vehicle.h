// Wheeled vehicles on a ray-cast suspension. Put a VehicleBody next to the
// chassis' Rigidbody and a WheelCollider on each wheel's object below it
// (the wheel object's position, relative to the chassis, is where the
// suspension is mounted; the wheel hangs below it by suspension_distance).
// Wheels in front of the chassis origin (+Z) are the front wheels.
//
// Positive steer angles turn right, positive motor torque drives forward.
// Suspension springs and dampers are per kilogram of chassis, so the same
// numbers suit a jeep and a quad bike.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

class VehicleBody;

class WheelCollider : public Component {
 public:
  // Settings, read when the vehicle is (re)built: call rebuild on the body,
  // or toggle the wheel, after changing them in play.
  float radius = 0.4f;
  float suspension_distance = 0.3f;    // rest length, metres
  float suspension_stiffness = 30.0f;  // per kg of chassis (N/m/kg)
  float damping_compression = 4.4f;
  float damping_relaxation = 2.3f;
  float friction_slip = 1.8f;         // grip: peak friction / load
  float roll_influence = 0.1f;        // 0 keeps the chassis from rolling over
  float max_suspension_force = 1e5f;  // newtons

  // Driving, read every physics step.
  float steer_angle = 0.0f;   // degrees, positive turns right
  float motor_torque = 0.0f;  // newton-metres, positive drives forward
  float brake_torque = 0.0f;  // newton-metres, >= 0

  // Results of the last step.
  float rpm() const { return rpm_; }
  bool is_grounded() const { return grounded_; }
  // Suspension compression 0 (extended) .. 1 (at its stop).
  float compression() const { return compression_; }
  // Where the visual wheel goes: centre, and turn including spin and steer.
  Vec3 world_position() const { return pose_position_; }
  Quat world_rotation() const { return pose_rotation_; }
  // Ground contact of the last step (valid when grounded).
  Vec3 contact_point() const { return contact_point_; }
  Vec3 contact_normal() const { return contact_normal_; }

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  friend class VehicleBody;
  float rpm_ = 0.0f;
  bool grounded_ = false;
  float compression_ = 0.0f;
  Vec3 pose_position_{0.0f};
  Quat pose_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 contact_point_{0.0f};
  Vec3 contact_normal_{0.0f, 1.0f, 0.0f};
};

class VehicleBody : public Component {
 public:
  VehicleBody();
  VehicleBody(const VehicleBody&);
  ~VehicleBody() override;

  // The wheels in use, in the order they were found (depth-first).
  const std::vector<WheelCollider*>& wheels() const { return wheels_; }
  // Forward speed in m/s (negative when reversing).
  float forward_speed() const;
  // Collects the wheels and their settings again before the next step.
  void rebuild() { dirty_ = true; }

 protected:
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  struct Backend;
  friend struct Backend;
  void build();
  void teardown();

  std::unique_ptr<Backend> backend_;
  std::vector<WheelCollider*> wheels_;
  bool dirty_ = true;
  bool warned_ = false;
};

}  // namespace eng
