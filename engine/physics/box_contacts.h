// Private to engine/physics: our own contact generator for a box against one
// triangle of a triangle mesh or of the terrain (terrain_contacts.h walks
// the cells under a box with it). Bullet's default runs GJK on every
// triangle under a box, which was most of a busy step (props lying on the
// ground); a separating-axis test with face clipping gives the same
// contacts for a fraction of the cost. Also the trigger test of a ball in
// a box.
#pragma once

#include <btBulletCollisionCommon.h>

#include "engine/physics/contact_algorithm.h"

namespace eng::detail {

// Register with the dispatcher for (BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE):
// Bullet's convex-against-concave pass then asks it for each triangle.
struct BoxTriangleCreateFunc : btCollisionAlgorithmCreateFunc {
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* box,
                                                 const btCollisionObjectWrapper* tri) override;
};

// Registered for (sphere, box) in both orders: when either side is a trigger
// all that matters is whether they overlap, which the sphere's centre
// against the box answers at once; Bullet's general method measured how
// deep a ball sat inside a trigger zone as well, most of a zone's cost.
// Other pairs go to Bullet's own function.
struct TriggerSphereBoxCreateFunc : FallbackCreateFunc {
  using FallbackCreateFunc::FallbackCreateFunc;
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* body0,
                                                 const btCollisionObjectWrapper* body1) override;
};

// Where a box touches a triangle, in the box's frame (centred on the box,
// axes along its edges). `one_sided`: the solid is behind the triangle's
// `up` side only (terrain), so the box is never pushed down through it.
// Calls add(normal, point_on_triangle, distance) for each contact, with the
// normal pointing from the triangle toward the box and the distance
// negative while they overlap; contacts up to `threshold` apart count.
// Returns the number of contacts.
struct BoxTriangleContact {
  btVector3 normal;
  btVector3 point;  // on the triangle
  btScalar distance;
  int edge = -1;  // a box edge on triangle edge tri[edge] - tri[edge + 1]
};
int box_triangle_contacts(const btVector3& half, const btVector3 tri[3], bool one_sided,
                          const btVector3& up, btScalar threshold, BoxTriangleContact out[8]);

}  // namespace eng::detail
