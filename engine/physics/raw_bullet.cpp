/*
 * Casts one ray directly through Bullet's world and gives the nearest hit as a fraction of the
 * way, 0.25 being a quarter along.
 */
#include "engine/physics/raw_bullet.h"

#include "engine/physics/bullet_world.h"

namespace eng::raw_bullet {

float ray_fraction(const PhysicsWorld& world, Vec3 from, Vec3 to, const Collider* skip) {
  struct Skipping : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    const btCollisionObject* skip = nullptr;
    // Replaces Bullet's own group and mask test, so layers play no part here.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return proxy->m_clientObject != skip;
    }
  };
  btVector3 a = to_bt(from), b = to_bt(to);
  Skipping cb(a, b);
  if (skip && skip->proxy()) cb.skip = skip->proxy()->object.get();
  world.impl().world.rayTest(a, b, cb);
  return cb.hasHit() ? cb.m_closestHitFraction : 1.0f;
}

}  // namespace eng::raw_bullet
