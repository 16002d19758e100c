/*
 * Checks collider settings, builds Bullet shapes from them and hands the colliders to the physics
 * world. Most setters store the new value and call changed(), which has the world rebuild an
 * enabled collider; friction and restitution go straight to the Bullet object instead. Each
 * create_shape() takes the lossy scale and returns a new shape, or null when there is nothing
 * solid to build. The local_bounds() boxes are unscaled, because bounds() applies the object's
 * whole matrix. The terrain also keeps grids of highest samples and answers height lookups from
 * its own samples.
 */
#include "engine/physics/collider.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/terrain_contacts.h"

namespace eng {

namespace {

// The sign is dropped so that a mirrored object still has a positive size: (-3, 1, 2) gives 3.
float max_abs(Vec3 v) {
  return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

// Bullet keeps pointers into the triangles it is given: this shape owns its
// copy (terrains own their heights the same way, in detail::TerrainShape).
struct MeshCopy {
  std::unique_ptr<btTriangleMesh> mesh;
};
// MeshCopy has to stay the first base. Bases are built in order and destroyed in reverse, so the
// triangles exist before Bullet's constructor builds its tree over them and outlive the shape that
// points to them.
class OwnedMesh : private MeshCopy, public btBvhTriangleMeshShape {
 public:
  explicit OwnedMesh(std::unique_ptr<btTriangleMesh> m)
      : MeshCopy{std::move(m)}, btBvhTriangleMeshShape(mesh.get(), true) {}
};

}  // namespace

// --- Collider ---------------------------------------------------------------

void Collider::on_enable() {
  auto* world = engine().find_service<PhysicsWorld>();
  if (!world) {
    // The flag limits this to one warning per collider, however often it is enabled. The copy
    // constructor leaves the flag out, so a copy warns for itself.
    if (!warned_no_world_)
      log::warn("physics: '{}' has a {} but the engine has no physics world; it does nothing",
                game_object().name(), type_name());
    warned_no_world_ = true;
    return;
  }
  world->attach(*this);
}

void Collider::on_disable() {
  // A null proxy means the world does not hold this collider, for instance because its shape was
  // degenerate, so there is nothing to detach.
  if (!proxy_) return;
  if (auto* world = engine().find_service<PhysicsWorld>()) world->detach(*this);
  proxy_ = nullptr;
}

void Collider::changed() {
  // The test is on being enabled, not on proxy_, so a collider left out for a bad shape gets
  // another try once a setting changes. A disabled one just keeps the new value for later.
  if (!is_active_and_enabled()) return;
  if (auto* world = engine().find_service<PhysicsWorld>()) world->rebuild(*this);
}

void Collider::set_is_trigger(bool on) {
  if (is_trigger_ == on) return;
  is_trigger_ = on;
  changed();
}

void Collider::set_friction(float f) {
  if (!std::isfinite(f) || f < 0.0f) {
    log::warn("physics: '{}': friction {} must be >= 0", game_object().name(), f);
    return;
  }
  friction_ = f;
  // Friction does not alter the shape, so it is set in place without a rebuild. With a body, the
  // body's own friction counts and the value is only stored.
  if (proxy_ && !proxy_->body) proxy_->object->setFriction(f);
}

void Collider::set_restitution(float r) {
  if (!std::isfinite(r) || r < 0.0f || r > 1.0f) {
    log::warn("physics: '{}': restitution {} must be from 0 to 1", game_object().name(), r);
    return;
  }
  restitution_ = r;
  if (proxy_ && !proxy_->body) proxy_->object->setRestitution(r);
}

void Collider::set_center(Vec3 c) {
  if (!finite(c)) {
    log::warn("physics: '{}': a collider centre must be finite", game_object().name());
    return;
  }
  center_ = c;
  changed();
}

Rigidbody* Collider::attached_rigidbody() const {
  return game_object().get_component_in_parent<Rigidbody>();
}

Bounds Collider::bounds() const {
  Bounds local = local_bounds();
  const Mat4& m = transform().local_to_world();
  // Starts inside out, so the first corner sets both ends.
  Bounds out{Vec3(kInfinity), Vec3(-kInfinity)};
  // The bits of i pick the corner: i = 5 (binary 101) takes max x, min y and max z. All eight are
  // needed because under rotation any of them can become an extreme.
  for (int i = 0; i < 8; ++i) {
    Vec3 corner{(i & 1) ? local.max.x : local.min.x, (i & 2) ? local.max.y : local.min.y,
                (i & 4) ? local.max.z : local.min.z};
    Vec3 w = Vec3(m * Vec4(corner, 1.0f));
    out.min = glm::min(out.min, w);
    out.max = glm::max(out.max, w);
  }
  return out;
}

// --- Box --------------------------------------------------------------------

void BoxCollider::set_size(Vec3 s) {
  if (!finite(s)) {
    log::warn("physics: '{}': a box size must be finite", game_object().name());
    return;
  }
  size_ = s;
  changed();
}

btCollisionShape* BoxCollider::create_shape(Vec3 scale) const {
  // Size (1, 1, 1) at scale (2, -3, 1) gives half extents (1, 1.5, 0.5). The volume test is on the
  // smallest, so a box flat along one axis is refused too.
  Vec3 half = glm::abs(size_ * scale) * 0.5f;
  if (!finite(half) || std::min({half.x, half.y, half.z}) < 1e-6f) {
    log::warn("physics: '{}': box of size ({}, {}, {}) has no volume; left out",
              game_object().name(), size_.x * scale.x, size_.y * scale.y, size_.z * scale.z);
    return nullptr;
  }
  auto* box = new btBoxShape(to_bt(half));
  // Bullet counts the margin inside the box's half extents, so it has to shrink with a thin box: a
  // smallest half extent of 0.05 gets 0.01, and from 0.2 up the margin is 0.04.
  box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
  return box;
}

Bounds BoxCollider::local_bounds() const {
  Vec3 h = glm::abs(size_) * 0.5f;
  return {center() - h, center() + h};
}

// --- Sphere -----------------------------------------------------------------

void SphereCollider::set_radius(float r) {
  if (!std::isfinite(r)) {
    log::warn("physics: '{}': a sphere radius must be finite", game_object().name());
    return;
  }
  radius_ = r;
  changed();
}

btCollisionShape* SphereCollider::create_shape(Vec3 scale) const {
  // A sphere cannot be stretched, so the largest axis scale counts: radius 0.5 at scale (1, 3, 2)
  // becomes 1.5.
  float r = std::fabs(radius_) * max_abs(scale);
  if (!std::isfinite(r) || r < 1e-6f) {
    log::warn("physics: '{}': sphere of radius {} has no volume; left out", game_object().name(),
              r);
    return nullptr;
  }
  return new btSphereShape(r);
}

Bounds SphereCollider::local_bounds() const {
  Vec3 h(std::fabs(radius_));
  return {center() - h, center() + h};
}

// --- Capsule ----------------------------------------------------------------

void CapsuleCollider::set_radius(float r) {
  if (!std::isfinite(r)) {
    log::warn("physics: '{}': a capsule radius must be finite", game_object().name());
    return;
  }
  radius_ = r;
  changed();
}

void CapsuleCollider::set_height(float h) {
  if (!std::isfinite(h)) {
    log::warn("physics: '{}': a capsule height must be finite", game_object().name());
    return;
  }
  height_ = h;
  changed();
}

btCollisionShape* CapsuleCollider::create_shape(Vec3 scale) const {
  float r = std::fabs(radius_) * std::max(std::fabs(scale.x), std::fabs(scale.z));
  float h = std::fabs(height_ * scale.y);
  if (!std::isfinite(r) || !std::isfinite(h) || r < 1e-6f) {
    log::warn("physics: '{}': capsule of radius {} has no volume; left out", game_object().name(),
              r);
    return nullptr;
  }
  // Bullet wants the distance between the cap centres, not the full height: radius 0.5 and height
  // 2 give 1. A height below twice the radius gives 0, which is a sphere.
  return new btCapsuleShape(r, std::max(0.0f, h - 2.0f * r));
}

Bounds CapsuleCollider::local_bounds() const {
  float r = std::fabs(radius_);
  float h = std::max(std::fabs(height_), 2.0f * r) * 0.5f;
  return {center() - Vec3(r, h, r), center() + Vec3(r, h, r)};
}

// --- Mesh -------------------------------------------------------------------

void MeshCollider::set_mesh(MeshData mesh) {
  mesh_ = std::move(mesh);
  changed();
}

btCollisionShape* MeshCollider::create_shape(Vec3 scale) const {
  auto tris = std::make_unique<btTriangleMesh>(true, false);
  const auto& v = mesh_.vertices;
  const auto& idx = mesh_.indices;
  size_t skipped = 0;
  // Written as i + 2 < size so that an empty list or a last incomplete triple ends the loop
  // without reading past the end.
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) {
      ++skipped;
      continue;
    }
    Vec3 a = v[idx[i]].position, b = v[idx[i + 1]].position, c = v[idx[i + 2]].position;
    // The cross product's length is twice the triangle's area; near zero the triangle has no
    // usable normal.
    if (!finite(a) || !finite(b) || !finite(c) || glm::length(glm::cross(b - a, c - a)) < 1e-12f) {
      ++skipped;
      continue;
    }
    tris->addTriangle(to_bt(a), to_bt(b), to_bt(c));
  }
  // Leftover indices count as one more bad triangle: 7 indices with two good triangles report 1.
  if (skipped > 0 || idx.size() % 3 != 0)
    log::warn(
        "physics: '{}': mesh '{}' has {} bad triangles (out-of-range indices, non-finite or "
        "degenerate); skipped",
        game_object().name(), mesh_.name, skipped + (idx.size() % 3 ? 1 : 0));
  if (tris->getNumTriangles() == 0) {
    log::warn("physics: '{}': mesh '{}' has no triangles; left out", game_object().name(),
              mesh_.name);
    return nullptr;
  }
  if (!finite(scale) || max_abs(scale) < 1e-6f) {
    log::warn("physics: '{}': mesh scaled to nothing; left out", game_object().name());
    return nullptr;
  }
  auto* shape = new OwnedMesh(std::move(tris));
  shape->setLocalScaling(to_bt(scale));
  return shape;
}

Bounds MeshCollider::local_bounds() const {
  return {mesh_.bounds_min(), mesh_.bounds_max()};
}

// --- Terrain ----------------------------------------------------------------

bool TerrainCollider::set_heights(int samples_x, int samples_z, std::vector<float> heights,
                                  float size_x, float size_z) {
  // The negated comparisons also refuse NaN sizes. The sample counts are widened before
  // multiplying, so a large grid does not overflow int.
  if (samples_x < 2 || samples_z < 2 ||
      heights.size() != static_cast<size_t>(samples_x) * static_cast<size_t>(samples_z) ||
      !(size_x > 0.0f) || !(size_z > 0.0f) || !std::isfinite(size_x) || !std::isfinite(size_z)) {
    log::warn(
        "physics: '{}': terrain grid {} x {} with {} heights over {} x {} m is not usable; "
        "kept the old one",
        game_object().name(), samples_x, samples_z, heights.size(), size_x, size_z);
    return false;
  }
  size_t bad = 0;
  for (float& h : heights)
    if (!std::isfinite(h)) h = 0.0f, ++bad;
  if (bad)
    log::warn("physics: '{}': {} non-finite terrain heights read as 0", game_object().name(), bad);
  auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
  min_h_ = *lo;
  // A flat terrain still gets a height range: all samples at 0 give 0 to 0.001.
  max_h_ = std::max(*hi, *lo + 1e-3f);
  // sample() reads nx_ and heights_, so both must hold the new grid before the loops below fill
  // the maxima.
  nx_ = samples_x;
  nz_ = samples_z;
  size_x_ = size_x;
  size_z_ = size_z;
  heights_ = std::move(heights);
  for (auto [grid, cells] : {std::pair{&blocks_, kBlock}, std::pair{&tiles_, kTile}}) {
    grid->cells = cells;
    // Rounds the cell count up to whole tiles. 17 samples make 16 cells and 15 / 16 + 1 = 1 block;
    // 18 samples make 17 cells and 2 blocks.
    grid->nx = (nx_ - 2) / cells + 1;
    grid->nz = (nz_ - 2) / cells + 1;
    grid->max.assign(static_cast<size_t>(grid->nx) * grid->nz, -kInfinity);
  }
  for (int z = 0; z + 1 < nz_; ++z)
    for (int x = 0; x + 1 < nx_; ++x) {
      float top =
          std::max({sample(x, z), sample(x + 1, z), sample(x, z + 1), sample(x + 1, z + 1)});
      for (MaxGrid* grid : {&blocks_, &tiles_}) {
        // A cell belongs to one tile of each grid: x = 18 falls in block 1 and tile 4. Since a
        // cell's top takes all four of its corners, a tile's maximum includes the samples on its
        // far edge.
        float& m = grid->max[static_cast<size_t>(z / grid->cells) * grid->nx + x / grid->cells];
        m = std::max(m, top);
      }
    }
  changed();
  return true;
}

float TerrainCollider::height_at_local(float x, float z) const {
  if (nx_ < 2 || !std::isfinite(x) || !std::isfinite(z)) return 0.0f;
  float gx = std::clamp(x / size_x_ * (nx_ - 1), 0.0f, static_cast<float>(nx_ - 1));
  float gz = std::clamp(z / size_z_ * (nz_ - 1), 0.0f, static_cast<float>(nz_ - 1));
  // The far edge belongs to the last cell: with 5 samples over 8 m, x = 8 gives gx = 4, ix = 3 and
  // fx = 1, so ix + 1 stays in the grid.
  int ix = std::min(static_cast<int>(gx), nx_ - 2);
  int iz = std::min(static_cast<int>(gz), nz_ - 2);
  float fx = gx - ix, fz = gz - iz;
  float h00 = sample(ix, iz), h10 = sample(ix + 1, iz), h01 = sample(ix, iz + 1),
        h11 = sample(ix + 1, iz + 1);
  // Same split as the physics triangles: the diagonal runs from (1, 0) to (0, 1).
  if (fx + fz <= 1.0f) return h00 + fx * (h10 - h00) + fz * (h01 - h00);
  // The other triangle is measured back from its (1, 1) corner: fx = fz = 0.75 gives half of h11
  // plus a quarter each of h01 and h10.
  return h11 + (1.0f - fx) * (h01 - h11) + (1.0f - fz) * (h10 - h11);
}

float TerrainCollider::height_at(float x, float z) const {
  Vec3 o = transform().position();
  return o.y + height_at_local(x - o.x, z - o.z);
}

btCollisionShape* TerrainCollider::create_shape(Vec3) const {
  if (nx_ < 2 || nz_ < 2) return nullptr;  // no heights yet: joins when they come
  auto* shape = new detail::TerrainShape(heights_, nx_, nz_, min_h_, max_h_);
  // Bullet's heightfield has samples one unit apart, so the scale is the cell size: 5 samples over
  // 8 m need 2. Heights are already in metres.
  shape->setLocalScaling(btVector3(size_x_ / (nx_ - 1), 1.0f, size_z_ / (nz_ - 1)));
  shape->buildAccelerator();
  return shape;
}

Vec3 TerrainCollider::shape_origin() const {
  // Bullet centres a heightfield on the middle of its box, vertically between the lowest and
  // highest height given, while the object sits at the corner. This offset joins the two and
  // changes whenever the height range does.
  return {size_x_ * 0.5f, (min_h_ + max_h_) * 0.5f, size_z_ * 0.5f};
}

Bounds TerrainCollider::local_bounds() const {
  return {Vec3(0.0f, min_h_, 0.0f), Vec3(size_x_, max_h_, size_z_)};
}

}  // namespace eng
