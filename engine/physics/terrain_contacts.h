// Private to engine/physics: the heightfield shape terrains hand to Bullet,
// and our own contacts of boxes and spheres against it.
//
// Bullet meets a convex shape and a heightfield by visiting every triangle
// under the shape's bounds with a fresh collision algorithm each, then
// sorts the points into the pair's manifold one by one; for props lying on
// the ground that overhead cost more than the contacts themselves. Here the
// cells under the shape are walked directly, the grid's corners are moved
// into the shape's frame once each, and the points of all triangles are
// reduced to the four that hold the shape best before the manifold sees
// them.
#pragma once

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletCollisionCommon.h>

#include <vector>

#include "engine/physics/contact_algorithm.h"

namespace eng::detail {

// Bullet keeps a pointer to the heights it is given: this shape owns its
// copy, and lets our contact code read the grid.
struct TerrainHeights {
  std::vector<float> heights;
};
class TerrainShape : private TerrainHeights, public btHeightfieldTerrainShape {
 public:
  // Marks our terrains in the shape's user index; other heightfields keep
  // Bullet's own contacts.
  static constexpr int kTag = 0x7e44a1;

  TerrainShape(std::vector<float> h, int nx, int nz, float lo, float hi);

  int samples_x() const { return m_heightStickWidth; }
  int samples_z() const { return m_heightStickLength; }
  float height(int x, int z) const {
    return heights[static_cast<size_t>(z) * m_heightStickWidth + x];
  }
  // Grid point (x, z) in the shape's frame: the same point Bullet's own
  // triangles use (the grid centred on the shape's origin, scaled).
  btVector3 vertex(int x, int z) const {
    return btVector3((x - m_width * 0.5f) * m_localScaling.x(),
                     (height(x, z) - m_localOrigin.y()) * m_localScaling.y(),
                     (z - m_length * 0.5f) * m_localScaling.z());
  }
  // The grid's height at a height of the shape's frame.
  float grid_height(float y) const { return y / m_localScaling.y() + m_localOrigin.y(); }
  // The cells (first and last, inclusive) under a box in the shape's frame;
  // false when it is off the grid.
  bool cells_under(const btVector3& lo, const btVector3& hi, int& x0, int& z0, int& x1,
                   int& z1) const;
};

// Registered for (box or sphere, terrain) in both orders. Pairs it does not
// handle (another kind of heightfield) go to Bullet's own function.
struct TerrainContactCreateFunc : FallbackCreateFunc {
  using FallbackCreateFunc::FallbackCreateFunc;
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* body0,
                                                 const btCollisionObjectWrapper* body1) override;
};

// One contact: the normal points from the ground toward the shape, the point
// is on the ground, the distance is negative while they overlap.
struct GroundContact {
  btVector3 normal;
  btVector3 point;
  btScalar distance;
};

// Contacts of a box (half extents with margin, pose in the terrain shape's
// frame) and of a sphere (centre in that frame) with the terrain, up to
// `threshold` apart, at most four, appended to `out` in the terrain's frame.
void box_terrain_contacts(const TerrainShape& terrain, const btVector3& half,
                          const btTransform& box, btScalar threshold,
                          std::vector<GroundContact>& out);
void sphere_terrain_contacts(const TerrainShape& terrain, btScalar radius, const btVector3& centre,
                             btScalar threshold, std::vector<GroundContact>& out);

// Keeps at most four of the contacts from `first` on: the deepest, and those
// spreading the most area around it (the points that hold a body steady).
void keep_four(std::vector<GroundContact>& c, size_t first = 0);

}  // namespace eng::detail
