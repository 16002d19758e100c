// Plain Bullet calls on a world's own objects, with none of the engine's
// filtering or hit conversion: what benchmarks compare the engine's queries
// against.
#pragma once

#include "engine/math/math.h"
#include "engine/physics/physics_world.h"

namespace eng::raw_bullet {

// Closest-hit ray from `from` to `to`; the hit fraction, or 1 for none.
// `skip` (if any) is left out with the least a Bullet callback can do.
float ray_fraction(const PhysicsWorld& world, Vec3 from, Vec3 to, const Collider* skip = nullptr);

}  // namespace eng::raw_bullet
