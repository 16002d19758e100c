// Colliders: the shapes physics sees. A collider with no rigid body on its
// object or above it is static (it may still be moved by its object; it
// follows). Non-trigger colliders under a rigid body form that body's shape.
//
// Sizes are in the object's frame and scale with its lossy scale. A shape
// with no volume (a zero-size box, an empty mesh, a terrain of fewer than
// 2 x 2 samples) is logged and left out of the world until it is fixed.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh_data.h"

class btCollisionShape;

namespace eng {

class Rigidbody;

class Collider : public Component {
 public:
  Collider() = default;
  Collider(const Collider& other)
      : Component(other),
        is_trigger_(other.is_trigger_),
        center_(other.center_),
        friction_(other.friction_),
        restitution_(other.restitution_) {}

  bool is_trigger() const { return is_trigger_; }
  void set_is_trigger(bool on);
  // Offset of the shape in the object's frame.
  Vec3 center() const { return center_; }
  void set_center(Vec3 c);

  // Surface friction and bounciness of a static collider (0.6 and 0 by
  // default); under a rigid body the body's own settings count instead.
  float friction() const { return friction_; }
  void set_friction(float f);
  float restitution() const { return restitution_; }
  void set_restitution(float r);

  // World axis-aligned bounds (from the object's current pose).
  Bounds bounds() const;
  // The nearest rigid body on this object or above it.
  Rigidbody* attached_rigidbody() const;
  // Whether the world holds this collider now (enabled, active, valid shape).
  bool in_world() const { return proxy_ != nullptr; }

  // --- Backend side --------------------------------------------------------
  // A new Bullet shape for the given lossy scale, centred on the shape's own
  // origin (center() is applied by the world); null (logged) when degenerate.
  virtual btCollisionShape* create_shape(Vec3 scale) const = 0;
  // Where the shape's origin sits in the object's frame (unscaled).
  virtual Vec3 shape_origin() const { return center_; }
  virtual bool is_terrain() const { return false; }
  detail::PhysicsProxy* proxy() const { return proxy_; }

 protected:
  void on_enable() override;
  void on_disable() override;
  // The collider's box in its own frame, for bounds().
  virtual Bounds local_bounds() const = 0;
  void changed();  // a shape setting changed: the world rebuilds it
  void init_center(Vec3 c) { center_ = c; }

 private:
  friend class PhysicsWorld;
  bool is_trigger_ = false;
  Vec3 center_{0.0f};
  float friction_ = 0.6f;
  float restitution_ = 0.0f;
  detail::PhysicsProxy* proxy_ = nullptr;
  bool warned_no_world_ = false;
};

class BoxCollider : public Collider {
 public:
  Vec3 size() const { return size_; }
  void set_size(Vec3 s);
  btCollisionShape* create_shape(Vec3 scale) const override;

 protected:
  Bounds local_bounds() const override;

 private:
  Vec3 size_{1.0f};
};

class SphereCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void set_radius(float r);
  btCollisionShape* create_shape(Vec3 scale) const override;

 protected:
  Bounds local_bounds() const override;

 private:
  float radius_ = 0.5f;
};

// Upright (along +Y) capsule; height includes both caps.
class CapsuleCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void set_radius(float r);
  float height() const { return height_; }
  void set_height(float h);
  btCollisionShape* create_shape(Vec3 scale) const override;

 protected:
  Bounds local_bounds() const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
};

// A triangle mesh, for static and kinematic geometry (roads, tunnels,
// buildings). Bullet does not collide two triangle meshes, nor a mesh on a
// dynamic body with the terrain: give dynamic bodies boxes, spheres and
// capsules.
class MeshCollider : public Collider {
 public:
  const MeshData& mesh() const { return mesh_; }
  void set_mesh(MeshData mesh);
  btCollisionShape* create_shape(Vec3 scale) const override;
  Vec3 shape_origin() const override { return {0, 0, 0}; }

 protected:
  Bounds local_bounds() const override;

 private:
  MeshData mesh_;
};

// A heightfield whose corner sits at the object's position: samples_x by
// samples_z heights in metres (row by row along +X, rows along +Z) spread
// over size_x by size_z metres. Terrains are not rotated or scaled.
class TerrainCollider : public Collider {
 public:
  // False (logged, nothing changed) on a bad grid: fewer than 2 samples a
  // side, a count that does not match, non-positive sizes. Non-finite
  // heights are read as 0.
  bool set_heights(int samples_x, int samples_z, std::vector<float> heights, float size_x,
                   float size_z);
  int samples_x() const { return nx_; }
  int samples_z() const { return nz_; }
  Vec2 size() const { return {size_x_, size_z_}; }
  // Height of the surface (as physics sees it) above the terrain's own
  // origin at local (x, z); clamped to the edges.
  float height_at_local(float x, float z) const;
  // World height at world (x, z).
  float height_at(float x, float z) const;

  // First crossing of a ray (unit direction) with the surface when the
  // terrain's corner is at `corner`; marches the height grid, skipping
  // 16 x 16 cell blocks and 4 x 4 tiles the ray passes above. The normal
  // faces the ray.
  bool raycast_grid(Vec3 corner, Vec3 origin, Vec3 dir, float max_distance, float& distance,
                    Vec3& normal) const;

  btCollisionShape* create_shape(Vec3 scale) const override;
  Vec3 shape_origin() const override;
  bool is_terrain() const override { return true; }

 protected:
  Bounds local_bounds() const override;

 private:
  float sample(int x, int z) const { return heights_[static_cast<size_t>(z) * nx_ + x]; }
  int nx_ = 0, nz_ = 0;
  float size_x_ = 0, size_z_ = 0, min_h_ = 0, max_h_ = 0;
  std::vector<float> heights_;
  // The highest sample over square tiles of cells, for rays to skip what
  // they pass above: blocks of 16 x 16 cells, and the 4 x 4 tiles in them.
  struct MaxGrid {
    int cells = 1;  // cells a side
    int nx = 0, nz = 0;
    std::vector<float> max;
    float at(int x, int z) const { return max[static_cast<size_t>(z) * nx + x]; }
  };
  static constexpr int kBlock = 16;
  static constexpr int kTile = 4;
  MaxGrid blocks_, tiles_;
};

}  // namespace eng
