#include "engine/physics/terrain_contacts.h"

#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/box_contacts.h"

namespace eng::detail {

namespace {

// Lowest and highest sample of cell (x, z).
void cell_range(const TerrainShape& t, int x, int z, float& lo, float& hi) {
  float h00 = t.height(x, z), h10 = t.height(x + 1, z), h01 = t.height(x, z + 1),
        h11 = t.height(x + 1, z + 1);
  lo = std::min({h00, h10, h01, h11});
  hi = std::max({h00, h10, h01, h11});
}

// Closest point of triangle abc to p, and the feature it lies on: the face
// itself, a corner (its index in `on[0]`) or an edge (its corners in
// `on[0]` and `on[1]`).
enum class Feature { Face, Corner, Edge };
btVector3 closest_on_triangle(const btVector3& p, const btVector3& a, const btVector3& b,
                              const btVector3& c, Feature& feature, int on[2]) {
  feature = Feature::Corner;
  btVector3 ab = b - a, ac = c - a, ap = p - a;
  btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return on[0] = 0, a;
  btVector3 bp = p - b;
  btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return on[0] = 1, b;
  feature = Feature::Edge;
  btScalar vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return on[0] = 0, on[1] = 1, a + ab * (d1 / (d1 - d3));
  btVector3 cp = p - c;
  btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return feature = Feature::Corner, on[0] = 2, c;
  btScalar vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return on[0] = 0, on[1] = 2, a + ac * (d2 / (d2 - d6));
  btScalar va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    return on[0] = 1, on[1] = 2, b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  feature = Feature::Face;
  btScalar denom = 1 / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

// The grid points joined to a grid point by a triangle edge (the diagonals
// run from (x + 1, z) to (x, z + 1)).
constexpr int kNeighbours[6][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, -1}, {-1, 1}};

bool joined(int dx, int dz) {
  for (auto& o : kNeighbours)
    if (o[0] == dx && o[1] == dz) return true;
  return false;
}

// Whether a touch at `q` with normal `m` on an edge or a corner of the grid
// is a real one: the ground around it stays under the plane through q
// across m. Otherwise the edge or corner is a fold inside the surface (two
// faces meeting flat or in a hollow), where only the faces themselves push,
// and a ball dropped on flat ground would be knocked sideways by it.
bool supported(const TerrainShape& t, const btVector3& q, const btVector3& m, const int (*grid)[2],
               Feature feature, const int on[2]) {
  auto below = [&](int x, int z) {
    if (x < 0 || z < 0 || x >= t.samples_x() || z >= t.samples_z()) return true;
    return (t.vertex(x, z) - q).dot(m) <= 1e-4f;
  };
  const int* p = grid[on[0]];
  if (feature == Feature::Corner) {
    for (auto& o : kNeighbours)
      if (!below(p[0] + o[0], p[1] + o[1])) return false;
    return true;
  }
  // An edge: the far corners of the two triangles on it.
  const int* r = grid[on[1]];
  for (auto& o : kNeighbours) {
    int x = p[0] + o[0], z = p[1] + o[1];
    if (joined(x - r[0], z - r[1]) && !below(x, z)) return false;
  }
  return true;
}

// Calls visit(grid) for each triangle of cells x0..x1, z0..z1 whose heights
// reach into lo_h..hi_h, with its three corners as grid points; a cell is
// split as Bullet splits it (the diagonal from (x + 1, z) to (x, z + 1)).
// The visits are always_inline: GCC otherwise inlined them too late to fold
// them into the walk, and the contacts took more instructions than with the
// loop written out in each.
template <class Visit>
void for_each_triangle(const TerrainShape& t, int x0, int z0, int x1, int z1, float lo_h,
                       float hi_h, Visit&& visit) {
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) {
      float cell_lo, cell_hi;
      cell_range(t, x, z, cell_lo, cell_hi);
      if (cell_hi < lo_h || cell_lo > hi_h) continue;
      const int cells[2][3][2] = {{{x, z}, {x, z + 1}, {x + 1, z}},
                                  {{x + 1, z}, {x, z + 1}, {x + 1, z + 1}}};
      for (const auto& grid : cells) visit(grid);
    }
}

// Grid corners of the cells under a shape, moved into the shape's frame
// once each (a corner is shared by up to six triangles). Kept between
// calls for their capacity.
struct CornerCache {
  std::vector<btVector3> p;
  int x0 = 0, z0 = 0, w = 0;
  const btVector3& at(int x, int z) const { return p[static_cast<size_t>(z - z0) * w + (x - x0)]; }
};

class TerrainContactAlgorithm : public ContactAlgorithm {
 public:
  TerrainContactAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                          const btCollisionObjectWrapper* body0,
                          const btCollisionObjectWrapper* body1, bool swapped)
      : ContactAlgorithm(ci, body0, body1, swapped, ci.m_manifold) {}

  void processCollision(const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1, const btDispatcherInfo&,
                        btManifoldResult* out) override {
    if (!manifold_) return;
    auto [shape_wrap, ground_wrap] = ordered(body0, body1);
    const btCollisionShape* shape = shape_wrap->getCollisionShape();
    auto* terrain = static_cast<const TerrainShape*>(ground_wrap->getCollisionShape());
    out->setPersistentManifold(manifold_);
    const btTransform& ground = ground_wrap->getWorldTransform();
    btTransform local = ground.inverseTimes(shape_wrap->getWorldTransform());
    btScalar threshold = manifold_->getContactBreakingThreshold();
    contacts_.clear();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      auto* box = static_cast<const btBoxShape*>(shape);
      box_terrain_contacts(*terrain, box->getHalfExtentsWithMargin(), local, threshold, contacts_);
    } else {
      auto* sphere = static_cast<const btSphereShape*>(shape);
      sphere_terrain_contacts(*terrain, sphere->getRadius(), local.getOrigin(), threshold,
                              contacts_);
    }
    const btMatrix3x3& basis = ground.getBasis();
    for (const GroundContact& c : contacts_)
      add(out, basis * c.normal, ground(c.point), c.distance);
    refresh(out);
  }

 private:
  std::vector<GroundContact> contacts_;
};

}  // namespace

// --- The shape ----------------------------------------------------------------

TerrainShape::TerrainShape(std::vector<float> h, int nx, int nz, float lo, float hi)
    : TerrainHeights{std::move(h)},
      btHeightfieldTerrainShape(nx, nz, heights.data(), lo, hi, 1, false) {
  setUserIndex(kTag);
}

bool TerrainShape::cells_under(const btVector3& lo, const btVector3& hi, int& x0, int& z0, int& x1,
                               int& z1) const {
  const btVector3& s = m_localScaling;
  float fx0 = lo.x() / s.x() + m_width * 0.5f, fx1 = hi.x() / s.x() + m_width * 0.5f;
  float fz0 = lo.z() / s.z() + m_length * 0.5f, fz1 = hi.z() / s.z() + m_length * 0.5f;
  if (!(fx1 >= 0 && fz1 >= 0 && fx0 <= m_width && fz0 <= m_length)) return false;
  x0 = std::max(0, static_cast<int>(std::floor(fx0)));
  z0 = std::max(0, static_cast<int>(std::floor(fz0)));
  x1 = std::min(m_heightStickWidth - 2, static_cast<int>(std::floor(fx1)));
  z1 = std::min(m_heightStickLength - 2, static_cast<int>(std::floor(fz1)));
  return x0 <= x1 && z0 <= z1;
}

// --- Contacts -----------------------------------------------------------------

void box_terrain_contacts(const TerrainShape& terrain, const btVector3& half,
                          const btTransform& box, btScalar threshold,
                          std::vector<GroundContact>& out) {
  btVector3 lo, hi;
  btTransformAabb(half, 0, box, lo, hi);
  lo -= btVector3(threshold, threshold, threshold);
  hi += btVector3(threshold, threshold, threshold);
  int x0, z0, x1, z1;
  if (!terrain.cells_under(lo, hi, x0, z0, x1, z1)) return;
  float lo_h = terrain.grid_height(lo.y()), hi_h = terrain.grid_height(hi.y());

  thread_local CornerCache corners;
  btTransform to_box = box.inverse();
  corners.x0 = x0, corners.z0 = z0, corners.w = x1 - x0 + 2;
  corners.p.resize(static_cast<size_t>(corners.w) * (z1 - z0 + 2));
  for (int z = z0; z <= z1 + 1; ++z)
    for (int x = x0; x <= x1 + 1; ++x)
      corners.p[static_cast<size_t>(z - z0) * corners.w + (x - x0)] = to_box(terrain.vertex(x, z));
  btVector3 up = to_box.getBasis().getColumn(1);

  size_t first = out.size();
  BoxTriangleContact found[8];
  const btMatrix3x3& basis = box.getBasis();
  // Edge-on-edge touches on folds inside the ground (where two faces meet
  // flat or in a hollow), kept aside: a crate sliding over flat ground
  // caught its leading edge on them and tipped over.
  thread_local std::vector<GroundContact> folds;
  folds.clear();
  auto touch = [&](const int(&grid)[3][2]) __attribute__((always_inline)) {
    const btVector3 tri[3] = {corners.at(grid[0][0], grid[0][1]),
                              corners.at(grid[1][0], grid[1][1]),
                              corners.at(grid[2][0], grid[2][1])};
    int n = box_triangle_contacts(half, tri, true, up, threshold, found);
    for (int i = 0; i < n; ++i) {
      GroundContact c{found[i].normal, found[i].point, found[i].distance};
      if (found[i].edge >= 0) {
        const int on[2] = {found[i].edge, (found[i].edge + 1) % 3};
        if (!supported(terrain, box(c.point), basis * c.normal, grid, Feature::Edge, on)) {
          folds.push_back(c);
          continue;
        }
      }
      out.push_back(c);
    }
  };
  for_each_triangle(terrain, x0, z0, x1, z1, lo_h, hi_h, touch);
  // Nothing but folds (never expected): keep them rather than let it sink.
  if (out.size() == first) out.insert(out.end(), folds.begin(), folds.end());
  keep_four(out, first);
  // Back to the terrain's frame.
  for (size_t i = first; i < out.size(); ++i) {
    out[i].normal = basis * out[i].normal;
    out[i].point = box(out[i].point);
  }
}

void sphere_terrain_contacts(const TerrainShape& terrain, btScalar radius, const btVector3& centre,
                             btScalar threshold, std::vector<GroundContact>& out) {
  btScalar reach = radius + threshold;
  btVector3 lo = centre - btVector3(reach, reach, reach),
            hi = centre + btVector3(reach, reach, reach);
  int x0, z0, x1, z1;
  if (!terrain.cells_under(lo, hi, x0, z0, x1, z1)) return;
  float lo_h = terrain.grid_height(lo.y()), hi_h = terrain.grid_height(hi.y());
  size_t first = out.size();
  GroundContact folded{btVector3(0, 1, 0), btVector3(0, 0, 0), BT_LARGE_FLOAT};
  auto touch = [&](const int(&grid)[3][2]) __attribute__((always_inline)) {
    btVector3 tri[3];
    for (int i = 0; i < 3; ++i) tri[i] = terrain.vertex(grid[i][0], grid[i][1]);
    btVector3 n = (tri[1] - tri[0]).cross(tri[2] - tri[0]);
    btScalar len = n.length();
    if (!(len > 1e-12f)) return;
    n /= len;
    if (n.y() < 0) n = -n;  // the ground's up side
    btScalar above = (centre - tri[0]).dot(n);
    Feature feature;
    int on[2];
    btVector3 q = closest_on_triangle(centre, tri[0], tri[1], tri[2], feature, on);
    if (feature == Feature::Face) {
      // Over the face (or under it, sunk): pushed out along its normal.
      btScalar d = above - radius;
      if (d <= threshold) out.push_back({n, q, d});
      return;
    }
    // Beside the face: an edge or a corner, met from above only (below
    // its plane the neighbouring triangle has it).
    if (above < 0) return;
    btVector3 v = centre - q;
    btScalar dist = v.length();
    btScalar d = dist - radius;
    if (d > threshold) return;
    btVector3 m = dist > 1e-6f ? v / dist : n;
    if (supported(terrain, q, m, grid, feature, on))
      out.push_back({m, q, d});
    else if (d < folded.distance)
      folded = {n, q, d};
  };
  for_each_triangle(terrain, x0, z0, x1, z1, lo_h, hi_h, touch);
  // Nothing but folds (never expected; rounding on a saddle, say): the
  // deepest of them along its face, rather than letting the ball sink.
  if (out.size() == first && folded.distance < BT_LARGE_FLOAT) out.push_back(folded);
  keep_four(out, first);
}

void keep_four(std::vector<GroundContact>& c, size_t first) {
  if (c.size() <= first + 4) return;
  auto deepest = std::min_element(c.begin() + first, c.end(),
                                  [](auto& a, auto& b) { return a.distance < b.distance; });
  std::swap(c[first], *deepest);
  // The point farthest from it, then the one making the widest triangle,
  // then the one farthest outside that triangle.
  auto pick = [&](size_t slot, auto&& score) {
    size_t best = first + slot;
    btScalar best_score = -BT_LARGE_FLOAT;
    for (size_t i = first + slot; i < c.size(); ++i) {
      btScalar s = score(c[i].point);
      if (s > best_score) best_score = s, best = i;
    }
    std::swap(c[first + slot], c[best]);
    return best_score;
  };
  const btVector3 p0 = c[first].point;
  pick(1, [&](const btVector3& p) { return (p - p0).length2(); });
  const btVector3 p1 = c[first + 1].point;
  pick(2, [&](const btVector3& p) { return (p1 - p0).cross(p - p0).length2(); });
  const btVector3 p2 = c[first + 2].point;
  btVector3 n = (p1 - p0).cross(p2 - p0);
  // How far outside the triangle p0 p1 p2 a point lies (by its worst edge).
  btScalar outside = pick(3, [&](const btVector3& p) {
    btScalar s0 = -n.dot((p1 - p0).cross(p - p0));
    btScalar s1 = -n.dot((p2 - p1).cross(p - p1));
    btScalar s2 = -n.dot((p0 - p2).cross(p - p2));
    return std::max({s0, s1, s2});
  });
  c.resize(first + (outside > 0 ? 4 : 3));
}

btCollisionAlgorithm* TerrainContactCreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
  const btCollisionShape* ground = (m_swapped ? body0 : body1)->getCollisionShape();
  if (ground->getUserIndex() != TerrainShape::kTag)
    return fallback->CreateCollisionAlgorithm(ci, body0, body1);
  return make_algorithm<TerrainContactAlgorithm>(ci, body0, body1, m_swapped);
}

}  // namespace eng::detail
