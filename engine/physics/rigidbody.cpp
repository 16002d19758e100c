/*
 * Keeps a body's settings as plain members and mirrors them to a Bullet body while the component
 * is attached to the physics world. Enabling attaches and disabling detaches; the proxy pointer
 * says which state holds, so code that touches Bullet tests it first. Setters check their input,
 * store it, then push it on if there is a proxy. Mass, gravity and the kinematic switch share
 * apply_settings, because in Bullet they depend on each other. Forces and velocities go straight
 * to the Bullet body and wake it.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/bullet_world.h"

namespace eng {

using Kind = detail::PhysicsProxy::Kind;

// Copies settings only. Velocities, the proxy and the warned flag keep their defaults, so a copy
// starts at rest and outside the world until it is enabled itself.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o),
      mass_(o.mass_),
      use_gravity_(o.use_gravity_),
      kinematic_(o.kinematic_),
      drag_(o.drag_),
      angular_drag_(o.angular_drag_),
      max_angular_velocity_(o.max_angular_velocity_),
      friction_(o.friction_),
      restitution_(o.restitution_),
      sleep_linear_(o.sleep_linear_),
      sleep_angular_(o.sleep_angular_),
      center_of_mass_(o.center_of_mass_) {}

void Rigidbody::on_enable() {
  auto* world = engine().find_service<PhysicsWorld>();
  if (!world) {
    // The flag limits this to one warning per component, however often it is enabled.
    if (!warned_no_world_)
      log::warn(
          "physics: '{}' has a Rigidbody but the engine has no physics world; it does nothing",
          game_object().name());
    warned_no_world_ = true;
    return;
  }
  world->attach(*this);
}

void Rigidbody::on_disable() {
  if (!proxy_) return;
  if (auto* world = engine().find_service<PhysicsWorld>()) world->detach(*this);
  // Cleared even when the service is already gone, so later calls use the stored members instead
  // of a stale pointer.
  proxy_ = nullptr;
}

// Callers return on false before storing anything, so one NaN component rejects the whole vector
// and the previous value stays.
bool Rigidbody::valid(Vec3 v, const char* what) const {
  if (finite(v)) return true;
  log::warn("physics: '{}': non-finite {} ignored", game_object().name(), what);
  return false;
}

void Rigidbody::apply_settings() {
  if (!proxy_) return;
  btRigidBody& o = *proxy_->object;
  // Read before setMassProps, which changes the static flag itself when the mass is zero. Writing
  // this copy back keeps a kinematic body from being marked static too.
  int flags = o.getCollisionFlags();
  if (kinematic_) {
    proxy_->kind = Kind::Kinematic;
    // Zero mass gives Bullet an infinitely heavy body, so contacts cannot push it.
    o.setMassProps(0.0f, btVector3(0, 0, 0));
    o.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    o.setLinearVelocity(btVector3(0, 0, 0));
    o.setAngularVelocity(btVector3(0, 0, 0));
    o.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    proxy_->kind = Kind::Dynamic;
    btVector3 inertia(0, 0, 0);
    auto* compound = static_cast<btCompoundShape*>(proxy_->shape.get());
    if (compound->getNumChildShapes() > 0)
      compound->calculateLocalInertia(mass_, inertia);
    else
      inertia = btVector3(1, 1, 1) * (0.1f * mass_);  // a 0.5 m ball
    o.setMassProps(mass_, inertia);
    o.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    // Has to be forced: the ordinary setter will not leave DISABLE_DEACTIVATION, and a body that
    // was kinematic could then never sleep.
    o.forceActivationState(ACTIVE_TAG);
    o.activate(true);
  }
  PhysicsWorld* world = engine().find_service<PhysicsWorld>();
  // Must follow setMassProps, since Bullet stores gravity as a force, acceleration times the
  // current mass. The flag stops the world from putting its own gravity on a body that opted out.
  if (use_gravity_ && !kinematic_) {
    o.setFlags(o.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    o.setGravity(to_bt(world ? world->gravity() : Vec3(0, -9.81f, 0)));
  } else {
    o.setFlags(o.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    o.setGravity(btVector3(0, 0, 0));
  }
  // Refreshes the world-space inverse inertia, which add_torque reads, from the new local one.
  o.updateInertiaTensor();
}

void Rigidbody::set_mass(float kg) {
  // The finite test is needed as well, because NaN <= 0 is false and would pass.
  if (!std::isfinite(kg) || kg <= 0.0f) {
    log::warn("physics: '{}': mass {} must be positive; kept {}", game_object().name(), kg, mass_);
    return;
  }
  mass_ = kg;
  apply_settings();
}

void Rigidbody::set_use_gravity(bool on) {
  use_gravity_ = on;
  apply_settings();
}

void Rigidbody::set_is_kinematic(bool on) {
  if (kinematic_ == on) return;
  kinematic_ = on;
  if (!proxy_) return;
  // Static and moving objects live in different lists of the world: re-add.
  auto& impl = engine().find_service<PhysicsWorld>()->impl();
  // Removed while the old flags still describe it, and added again only once kind, flags and pose
  // are all new.
  impl.remove_object(*proxy_);
  apply_settings();
  // A kinematic body's velocity is only how far its object was moved: a body
  // let go starts at rest.
  proxy_->object->setLinearVelocity(btVector3(0, 0, 0));
  proxy_->object->setAngularVelocity(btVector3(0, 0, 0));
  impl.place(*proxy_);
  // Bullet derives kinematic velocity from the gap between this transform and the current one.
  // Making them equal keeps the placement from counting as motion.
  proxy_->object->setInterpolationWorldTransform(proxy_->object->getWorldTransform());
  impl.add_object(*proxy_);
}

void Rigidbody::set_center_of_mass(Vec3 local) {
  if (!valid(local, "centre of mass")) return;
  center_of_mass_ = local;
  // A Bullet body's origin is its centre of mass, so moving that shifts every shape relative to
  // it; setting one value is not enough.
  if (proxy_) engine().find_service<PhysicsWorld>()->impl().rebuild_body(*this);
}

Vec3 Rigidbody::world_center_of_mass() const {
  if (proxy_) return to_vec(proxy_->object->getCenterOfMassPosition());
  return transform().position() + transform().rotation() * center_of_mass_;
}

void Rigidbody::set_drag(float d) {
  if (!std::isfinite(d) || d < 0.0f) {
    log::warn("physics: '{}': drag {} must be >= 0", game_object().name(), d);
    return;
  }
  // Not passed to Bullet here, whose own damping follows another formula. With drag 1 and a 0.02 s
  // step the factor is 1 / 1.02, about 0.98.
  drag_ = d;
}

void Rigidbody::set_friction(float f) {
  if (!std::isfinite(f) || f < 0.0f) {
    log::warn("physics: '{}': friction {} must be >= 0", game_object().name(), f);
    return;
  }
  friction_ = f;
  if (proxy_) proxy_->object->setFriction(f);
}

void Rigidbody::set_restitution(float r) {
  if (!std::isfinite(r) || r < 0.0f || r > 1.0f) {
    log::warn("physics: '{}': restitution {} must be from 0 to 1", game_object().name(), r);
    return;
  }
  restitution_ = r;
  if (proxy_) proxy_->object->setRestitution(r);
}

void Rigidbody::set_sleep_thresholds(float linear, float angular) {
  if (!std::isfinite(linear) || !std::isfinite(angular) || linear < 0.0f || angular < 0.0f) {
    log::warn("physics: '{}': sleep thresholds ({}, {}) must be >= 0", game_object().name(), linear,
              angular);
    return;
  }
  sleep_linear_ = linear;
  sleep_angular_ = angular;
  if (proxy_) proxy_->object->setSleepingThresholds(linear, angular);
}

void Rigidbody::set_angular_drag(float d) {
  if (!std::isfinite(d) || d < 0.0f) {
    log::warn("physics: '{}': angular drag {} must be >= 0", game_object().name(), d);
    return;
  }
  angular_drag_ = d;
}

void Rigidbody::set_max_angular_velocity(float w) {
  if (!std::isfinite(w) || w < 0.0f) {
    log::warn("physics: '{}': max angular velocity {} must be >= 0", game_object().name(), w);
    return;
  }
  max_angular_velocity_ = w;
}

Vec3 Rigidbody::velocity() const {
  return proxy_ ? to_vec(proxy_->object->getLinearVelocity()) : velocity_;
}

void Rigidbody::set_velocity(Vec3 v) {
  if (!valid(v, "velocity")) return;
  velocity_ = v;
  // A kinematic body only stores the value; velocity() keeps returning Bullet's.
  if (proxy_ && !kinematic_) {
    proxy_->object->setLinearVelocity(to_bt(v));
    proxy_->object->activate(true);
  }
}

Vec3 Rigidbody::angular_velocity() const {
  return proxy_ ? to_vec(proxy_->object->getAngularVelocity()) : angular_velocity_;
}

void Rigidbody::set_angular_velocity(Vec3 w) {
  if (!valid(w, "angular velocity")) return;
  // Scales the vector, so the axis is kept: (0, 14, 0) under a limit of 7 becomes (0, 7, 0).
  if (glm::length(w) > max_angular_velocity_ && glm::length(w) > 0.0f)
    w *= max_angular_velocity_ / glm::length(w);
  angular_velocity_ = w;
  if (proxy_ && !kinematic_) {
    proxy_->object->setAngularVelocity(to_bt(w));
    proxy_->object->activate(true);
  }
}

Vec3 Rigidbody::point_velocity(Vec3 p) const {
  if (!proxy_ || !finite(p)) return velocity();
  const btRigidBody& o = *proxy_->object;
  // Adds spin cross offset to the linear velocity. Spin (0, 1, 0) at 2 m along +x contributes (0,
  // 0, -2).
  return to_vec(o.getVelocityInLocalPoint(to_bt(p) - o.getCenterOfMassPosition()));
}

void Rigidbody::add_force(Vec3 f, ForceMode mode) {
  if (!valid(f, "force")) return;
  if (!proxy_) {
    // Outside the world only instant changes are kept; forces need a step to act over. An impulse
    // of 4 on 2 kg adds 2 m/s.
    if (mode == ForceMode::Impulse) velocity_ += f / mass_;
    if (mode == ForceMode::VelocityChange) velocity_ += f;
    return;
  }
  if (kinematic_) return;
  btRigidBody& o = *proxy_->object;
  switch (mode) {
    case ForceMode::Force:
      o.applyCentralForce(to_bt(f));
      break;
    case ForceMode::Acceleration:
      // Bullet divides by mass when it integrates, so multiplying first leaves the acceleration as
      // given.
      o.applyCentralForce(to_bt(f * mass_));
      break;
    case ForceMode::Impulse:
      o.applyCentralImpulse(to_bt(f));
      break;
    case ForceMode::VelocityChange:
      o.setLinearVelocity(o.getLinearVelocity() + to_bt(f));
      break;
  }
  o.activate(true);
}

void Rigidbody::add_relative_force(Vec3 f, ForceMode mode) {
  if (!valid(f, "force")) return;
  add_force(transform().rotation() * f, mode);
}

void Rigidbody::add_force_at_position(Vec3 f, Vec3 p, ForceMode mode) {
  if (!valid(f, "force") || !valid(p, "force position")) return;
  // Falls back to a central push, so the offset adds no spin.
  if (!proxy_ || kinematic_) {
    add_force(f, mode);
    return;
  }
  btRigidBody& o = *proxy_->object;
  btVector3 rel = to_bt(p) - o.getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force:
      o.applyForce(to_bt(f), rel);
      break;
    case ForceMode::Acceleration:
      o.applyForce(to_bt(f * mass_), rel);
      break;
    case ForceMode::Impulse:
      o.applyImpulse(to_bt(f), rel);
      break;
    case ForceMode::VelocityChange:
      // The velocity change becomes an impulse: the centre gains exactly f, and the offset adds
      // spin.
      o.applyImpulse(to_bt(f * mass_), rel);
      break;
  }
  o.activate(true);
}

void Rigidbody::add_torque(Vec3 t, ForceMode mode) {
  if (!valid(t, "torque") || !proxy_ || kinematic_) return;
  btRigidBody& o = *proxy_->object;
  // This is the inverse tensor despite its name; inverting it again below gives the inertia that
  // turns an angular acceleration into a torque.
  btMatrix3x3 inertia = o.getInvInertiaTensorWorld();
  bool invertible = std::fabs(inertia.determinant()) > 1e-12f;
  switch (mode) {
    case ForceMode::Force:
      o.applyTorque(to_bt(t));
      break;
    case ForceMode::Impulse:
      o.applyTorqueImpulse(to_bt(t));
      break;
    case ForceMode::Acceleration:
      if (invertible) o.applyTorque(inertia.inverse() * to_bt(t));
      break;
    case ForceMode::VelocityChange:
      o.setAngularVelocity(o.getAngularVelocity() + to_bt(t));
      break;
  }
  o.activate(true);
}

void Rigidbody::add_relative_torque(Vec3 t, ForceMode mode) {
  if (!valid(t, "torque")) return;
  add_torque(transform().rotation() * t, mode);
}

bool Rigidbody::is_sleeping() const {
  // False without a proxy, and for kinematic bodies, whose deactivation is disabled.
  return proxy_ && !proxy_->object->isActive();
}

void Rigidbody::wake_up() {
  if (proxy_) proxy_->object->activate(true);
}

}  // namespace eng
