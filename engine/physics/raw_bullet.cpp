#include "engine/physics/raw_bullet.h"

#include "engine/physics/bullet_world.h"

namespace eng::raw_bullet {

float ray_fraction(const PhysicsWorld& world, Vec3 from, Vec3 to) {
  btVector3 a = to_bt(from), b = to_bt(to);
  btCollisionWorld::ClosestRayResultCallback cb(a, b);
  world.impl().world.rayTest(a, b, cb);
  return cb.hasHit() ? cb.m_closestHitFraction : 1.0f;
}

}  // namespace eng::raw_bullet
