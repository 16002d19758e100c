/*
 * Runs a Bullet ray-cast vehicle from engine components. While a VehicleBody is enabled, its
 * Backend is a step listener of the physics world: before a step it rebuilds the vehicle if needed
 * and hands the wheels' steering, torque and brakes to Bullet, and after the step it copies
 * contacts, spin and poses back into the WheelColliders. Entry i of wheels_ and wheel i of the
 * Bullet vehicle must be the same wheel, because both passes pair them by index. Changed wheels or
 * settings just set dirty_, and the rebuild waits for the next step.
 */
#include "engine/physics/vehicle.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/bullet_world.h"

namespace eng {

using detail::PhysicsProxy;

namespace {

// Wheels stand on solid colliders of colliding layers; never on triggers,
// characters or their own chassis.
class WheelRays : public btVehicleRaycaster {
 public:
  WheelRays(btDynamicsWorld& world, const PhysicsWorld& physics, const btCollisionObject* chassis,
            int layer)
      : world_(world), physics_(physics), chassis_(chassis), layer_(layer) {}

  // A null result tells Bullet the wheel has no ground under it. Otherwise the object hit is
  // returned, with the hit as a fraction 0..1 of the ray, from which Bullet works out the
  // suspension length.
  void* castRay(const btVector3& from, const btVector3& to,
                btVehicleRaycasterResult& out) override {
    struct Cb : btCollisionWorld::ClosestRayResultCallback {
      const WheelRays* self;
      Cb(const btVector3& a, const btVector3& b, const WheelRays* s)
          : ClosestRayResultCallback(a, b), self(s) {}
      // Replaces Bullet's group and mask test rather than adding to it, so the layer rule below
      // decides alone. Objects without a proxy are passed over.
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self->chassis_) return false;
        const PhysicsProxy* p = detail::proxy_of(o);
        if (!p || p->trigger || p->controller) return false;
        return self->physics_.layers_collide(self->layer_, p->layer);
      }
    } cb(from, to, this);
    world_.rayTest(from, to, cb);
    if (!cb.hasHit()) return nullptr;
    out.m_hitPointInWorld = cb.m_hitPointWorld;
    out.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    out.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btCollisionObject*>(cb.m_collisionObject);
  }

 private:
  btDynamicsWorld& world_;
  const PhysicsWorld& physics_;
  const btCollisionObject* chassis_;
  // Copied when the vehicle is built; a chassis that changes layer keeps the old one until the
  // next build.
  int layer_;
};

}  // namespace

struct VehicleBody::Backend : PhysicsStepListener {
  VehicleBody& owner;
  PhysicsWorld& world;
  PhysicsProxy* chassis = nullptr;  // the proxy the vehicle was built on
  // Declared before the vehicle, which holds a plain pointer to it, so that the vehicle is
  // destroyed first.
  std::unique_ptr<WheelRays> rays;
  std::unique_ptr<btRaycastVehicle> vehicle;

  Backend(VehicleBody& o, PhysicsWorld& w) : owner(o), world(w) {}
  ~Backend() override { drop(); }

  // Bullet's world keeps a plain pointer to the action, so it is taken out before the vehicle is
  // freed. Does no harm when nothing was built.
  void drop() {
    if (vehicle) world.impl().world.removeAction(vehicle.get());
    vehicle.reset();
    rays.reset();
    chassis = nullptr;
  }

  void before_step(float dt) override {
    auto* rb = owner.game_object().get_component<Rigidbody>();
    PhysicsProxy* p = rb ? rb->proxy() : nullptr;
    // A different proxy means the rigidbody was recreated, added or removed, and the old vehicle
    // points at the wrong body. With no proxy at all, both sides are null after one build, so the
    // build is not repeated each step.
    if (p != chassis || owner.dirty_) owner.build();
    if (!vehicle) return;
    bool driving = false;
    for (int i = 0; i < vehicle->getNumWheels(); ++i) {
      WheelCollider* w = owner.wheels_[i];
      driving = driving || w->motor_torque != 0.0f || w->steer_angle != 0.0f;
      btWheelInfo& info = vehicle->getWheelInfo(i);
      float steer = std::isfinite(w->steer_angle) ? w->steer_angle : 0.0f;
      float torque = std::isfinite(w->motor_torque) ? w->motor_torque : 0.0f;
      // A negative or non-finite brake counts as 0. 400 N·m on a 0.4 m wheel is 1000 N at the rim,
      // or an impulse of 20 for a step of 0.02 s.
      float brake = std::isfinite(w->brake_torque) ? std::max(0.0f, w->brake_torque) : 0.0f;
      vehicle->setSteeringValue(steer * kDeg2Rad, i);
      // Bullet wants a force at the contact, not a torque: 300 N·m on a 0.4 m wheel gives 750 N.
      vehicle->applyEngineForce(torque / info.m_wheelsRadius, i);
      // Bullet's brake is the most impulse rolling friction may take in a step.
      vehicle->setBrake(brake / info.m_wheelsRadius * dt, i);
    }
    if (driving) chassis->object->activate(true);
  }

  void after_step(float dt) override {
    if (!vehicle) return;
    for (int i = 0; i < vehicle->getNumWheels(); ++i) {
      WheelCollider* w = owner.wheels_[i];
      const btWheelInfo& info = vehicle->getWheelInfo(i);
      w->grounded_ = info.m_raycastInfo.m_isInContact;
      // m_deltaRotation is the angle turned in the step, in radians: 0.5 over 0.02 s is 25 rad/s,
      // about 239 rpm.
      w->rpm_ = info.m_deltaRotation / dt * 60.0f / (2.0f * kPi);
      float travel = info.m_maxSuspensionTravelCm * 0.01f;
      // The rest length maps to 0.5. With rest length and travel both 0.3 m, a length of 0.15 m
      // gives 1 and 0.45 m gives 0; a wheel in the air reads 0.
      w->compression_ =
          w->grounded_
              ? std::clamp((info.m_suspensionRestLength1 - info.m_raycastInfo.m_suspensionLength) /
                                   std::max(travel, 1e-4f) +
                               0.5f,
                           0.0f, 1.0f)
              : 0.0f;
      w->contact_point_ = to_vec(info.m_raycastInfo.m_contactPointWS);
      w->contact_normal_ = to_vec(info.m_raycastInfo.m_contactNormalWS);
      // Last: it clears the contact flag read above.
      vehicle->updateWheelTransform(i, true);
      const btTransform& tr = info.m_worldTransform;
      w->pose_position_ = to_vec(tr.getOrigin());
      w->pose_rotation_ = glm::normalize(to_quat(tr.getRotation()));
    }
  }
};

void WheelCollider::on_enable() {
  if (auto* body = game_object().get_component_in_parent<VehicleBody>()) body->rebuild();
}

void WheelCollider::on_disable() {
  if (auto* body = game_object().get_component_in_parent<VehicleBody>()) body->rebuild();
  // Compression, contact and pose keep the values of the last step.
  grounded_ = false;
  rpm_ = 0.0f;
}

// The constructors and destructor are defined here because unique_ptr needs the complete Backend
// to destroy it.
VehicleBody::VehicleBody() = default;
// Copies the Component part alone: the source's backend and wheel pointers belong to the source,
// and the copy makes its own once enabled.
VehicleBody::VehicleBody(const VehicleBody& o) : Component(o) {}
VehicleBody::~VehicleBody() = default;

void VehicleBody::on_enable() {
  auto* world = engine().find_service<PhysicsWorld>();
  if (!world) {
    if (!warned_)
      log::warn(
          "physics: '{}' has a VehicleBody but the engine has no physics world; it does "
          "nothing",
          game_object().name());
    warned_ = true;
    return;
  }
  backend_ = std::make_unique<Backend>(*this, *world);
  // The world holds a plain pointer to the backend, which teardown() must take out before freeing
  // it.
  world->impl().listeners.push_back(backend_.get());
  dirty_ = true;
}

void VehicleBody::on_disable() {
  teardown();
}
void VehicleBody::on_destroy() {
  teardown();
}

// Reached from both disable and destroy; the second call finds no backend and returns. Freeing the
// backend also removes the vehicle from Bullet's world.
void VehicleBody::teardown() {
  if (!backend_) return;
  auto& ls = backend_->world.impl().listeners;
  ls.erase(std::remove(ls.begin(), ls.end(), backend_.get()), ls.end());
  backend_.reset();
  wheels_.clear();
}

float VehicleBody::forward_speed() const {
  auto* rb = game_object().get_component<Rigidbody>();
  if (!rb) return 0.0f;
  return glm::dot(rb->velocity(), transform().forward());
}

// Needs a live backend_; before_step is the caller. dirty_ is cleared even when there is no proxy
// yet, since a proxy that turns up later differs from the null chassis and triggers another build.
void VehicleBody::build() {
  Backend& b = *backend_;
  b.drop();
  dirty_ = false;
  wheels_.clear();
  auto* rb = game_object().get_component<Rigidbody>();
  if (!rb || !rb->proxy()) return;
  PhysicsProxy& chassis = *rb->proxy();
  auto& impl = b.world.impl();
  b.chassis = &chassis;
  b.rays =
      std::make_unique<WheelRays>(impl.world, b.world, chassis.object.get(), game_object().layer());
  btRaycastVehicle::btVehicleTuning tuning;
  b.vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis.object.get(), b.rays.get());
  // Axis indices for right, up and forward: x, y, z.
  b.vehicle->setCoordinateSystem(0, 1, 2);
  Transform& ct = transform();
  Quat inv = glm::inverse(ct.rotation());
  for (WheelCollider* w : game_object().get_components_in_children<WheelCollider>()) {
    // A wheel belongs to the body its own parent lookup finds, so wheels of a vehicle nested below
    // this one are left to that vehicle.
    if (!w->is_active_and_enabled() ||
        w->game_object().get_component_in_parent<VehicleBody>() != this)
      continue;
    // Written as a negated comparison so that a NaN radius fails too.
    if (!(w->radius > 0.0f) || !std::isfinite(w->radius) ||
        !std::isfinite(w->suspension_distance) || w->suspension_distance < 0.0f) {
      log::warn(
          "physics: wheel '{}' needs a positive radius and a suspension distance >= 0; left out",
          w->game_object().name());
      continue;
    }
    // Bad values are overwritten in the component itself, so the next rebuild finds 0 and does not
    // warn again.
    for (float* v : {&w->suspension_stiffness, &w->damping_compression, &w->damping_relaxation,
                     &w->friction_slip, &w->roll_influence, &w->max_suspension_force}) {
      if (!std::isfinite(*v) || *v < 0.0f) {
        log::warn("physics: wheel '{}': suspension setting {} must be finite and >= 0; read as 0",
                  w->game_object().name(), *v);
        *v = 0.0f;
      }
    }
    // Mount points are in the chassis' centre-of-mass frame.
    Vec3 local = inv * (w->transform().position() - ct.position()) - rb->center_of_mass();
    // For an unrotated chassis at (10, 1, 0) with its centre of mass at (0, -0.2, 0), a wheel at
    // (11, 0.5, 1.5) mounts at (1, -0.3, 1.5); z above 0 makes it a front wheel.
    if (!finite(local)) continue;
    // The reference points into Bullet's wheel array, which the next addWheel may move, so it must
    // not outlive this pass of the loop.
    btWheelInfo& info =
        b.vehicle->addWheel(to_bt(local), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                            w->suspension_distance, w->radius, tuning, local.z > 0.0f);
    info.m_suspensionStiffness = w->suspension_stiffness;
    info.m_wheelsDampingCompression = w->damping_compression;
    info.m_wheelsDampingRelaxation = w->damping_relaxation;
    info.m_frictionSlip = w->friction_slip;
    info.m_rollInfluence = w->roll_influence;
    info.m_maxSuspensionForce = w->max_suspension_force;
    // In centimetres: 0.3 m becomes 30. The floor of 1 cm leaves a suspension of zero length some
    // travel.
    info.m_maxSuspensionTravelCm = std::max(1.0f, w->suspension_distance * 100.0f);
    // Done only after addWheel, with the skipped wheels already gone, which keeps the indices of
    // both lists in step.
    wheels_.push_back(w);
  }
  // A sleeping chassis would stop answering to the suspension, so it is kept awake.
  chassis.object->setActivationState(DISABLE_DEACTIVATION);
  impl.world.addAction(b.vehicle.get());
}

}  // namespace eng
