// Rays against a terrain by marching its height grid: far cheaper than a
// general triangle query for the long, grazing rays of shots over a map.
#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"

namespace eng {

namespace {

// Visits the cells (of `cell` grid units) a ray crosses between t0 and t1,
// in order; stops when `visit` returns true.
template <class Visit>
bool march(float gx, float gz, float dgx, float dgz, float t0, float t1, float cell, int max_ix,
           int max_iz, Visit&& visit) {
  float px = gx + dgx * t0, pz = gz + dgz * t0;
  int ix = std::clamp(static_cast<int>(std::floor(px / cell)), 0, max_ix);
  int iz = std::clamp(static_cast<int>(std::floor(pz / cell)), 0, max_iz);
  int sx = dgx > 0 ? 1 : (dgx < 0 ? -1 : 0);
  int sz = dgz > 0 ? 1 : (dgz < 0 ? -1 : 0);
  float dtx = sx ? cell / std::fabs(dgx) : kInfinity;
  float dtz = sz ? cell / std::fabs(dgz) : kInfinity;
  float nx = sx > 0 ? ((ix + 1) * cell - gx) / dgx : (sx < 0 ? (ix * cell - gx) / dgx : kInfinity);
  float nz = sz > 0 ? ((iz + 1) * cell - gz) / dgz : (sz < 0 ? (iz * cell - gz) / dgz : kInfinity);
  float ta = t0;
  for (;;) {
    float tb = std::min({nx, nz, t1});
    if (visit(ix, iz, ta, tb)) return true;
    if (tb >= t1) return false;
    if (nx < nz) {
      ix += sx;
      nx += dtx;
    } else {
      iz += sz;
      nz += dtz;
    }
    if (ix < 0 || ix > max_ix || iz < 0 || iz > max_iz) return false;
    ta = tb;
  }
}

// Ray / triangle, both sides. t along the ray, or false.
bool hit_triangle(Vec3 o, Vec3 d, Vec3 a, Vec3 b, Vec3 c, float& t) {
  Vec3 e1 = b - a, e2 = c - a;
  Vec3 p = glm::cross(d, e2);
  float det = glm::dot(e1, p);
  if (std::fabs(det) < 1e-12f) return false;
  float inv = 1.0f / det;
  Vec3 s = o - a;
  float u = glm::dot(s, p) * inv;
  if (u < -1e-6f || u > 1.0f + 1e-6f) return false;
  Vec3 q = glm::cross(s, e1);
  float v = glm::dot(d, q) * inv;
  if (v < -1e-6f || u + v > 1.0f + 1e-6f) return false;
  t = glm::dot(e2, q) * inv;
  return true;
}

}  // namespace

bool TerrainCollider::raycast_grid(Vec3 corner, Vec3 origin, Vec3 dir, float max_distance,
                                   float& distance, Vec3& normal) const {
  if (nx_ < 2 || nz_ < 2) return false;
  const float cx = size_x_ / (nx_ - 1), cz = size_z_ / (nz_ - 1);
  Vec3 o = origin - corner;  // local metres
  // Grid units along x and z per metre of ray.
  float gx = o.x / cx, gz = o.z / cz, dgx = dir.x / cx, dgz = dir.z / cz;

  // Clip to the terrain's box.
  float t0 = 0.0f, t1 = max_distance;
  auto slab = [&](float p, float d, float lo, float hi) {
    if (std::fabs(d) < 1e-12f) return p >= lo && p <= hi;
    float a = (lo - p) / d, b = (hi - p) / d;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    return t0 <= t1;
  };
  if (!slab(gx, dgx, 0.0f, static_cast<float>(nx_ - 1)) ||
      !slab(gz, dgz, 0.0f, static_cast<float>(nz_ - 1)) || !slab(o.y, dir.y, min_h_, max_h_))
    return false;

  const float eps = 1e-4f;
  auto lowest_y = [&](float ta, float tb) { return std::min(o.y + dir.y * ta, o.y + dir.y * tb); };
  float best = kInfinity;
  Vec3 best_n{0, 1, 0};
  auto cell = [&](int ix, int iz, float ta, float tb) {
    if (ix > nx_ - 2 || iz > nz_ - 2) return false;
    float h00 = sample(ix, iz), h10 = sample(ix + 1, iz), h01 = sample(ix, iz + 1),
          h11 = sample(ix + 1, iz + 1);
    if (lowest_y(ta, tb) > std::max({h00, h10, h01, h11}) + eps) return false;
    Vec3 p00{ix * cx, h00, iz * cz}, p10{(ix + 1) * cx, h10, iz * cz},
        p01{ix * cx, h01, (iz + 1) * cz}, p11{(ix + 1) * cx, h11, (iz + 1) * cz};
    // The same split as the physics shape: the diagonal from (1, 0) to (0, 1).
    const Vec3* tris[2][3] = {{&p00, &p01, &p10}, {&p10, &p01, &p11}};
    for (auto& tri : tris) {
      float t;
      if (hit_triangle(o, dir, *tri[0], *tri[1], *tri[2], t) && t >= t0 - eps && t <= t1 + eps &&
          t < best) {
        best = t;
        best_n = glm::normalize(glm::cross(*tri[1] - *tri[0], *tri[2] - *tri[0]));
      }
    }
    return best <= tb + eps;
  };
  auto tile = [&](int tx, int tz, float ta, float tb) {
    if (lowest_y(ta, tb) > tiles_.at(tx, tz) + eps) return false;
    return march(gx, gz, dgx, dgz, ta, tb, 1.0f, nx_ - 2, nz_ - 2, cell);
  };
  auto block = [&](int bx, int bz, float ta, float tb) {
    if (lowest_y(ta, tb) > blocks_.at(bx, bz) + eps) return false;
    return march(gx, gz, dgx, dgz, ta, tb, static_cast<float>(kTile), tiles_.nx - 1, tiles_.nz - 1,
                 tile);
  };
  march(gx, gz, dgx, dgz, t0, t1, static_cast<float>(kBlock), blocks_.nx - 1, blocks_.nz - 1,
        block);
  if (!(best <= max_distance)) return false;
  distance = std::max(0.0f, best);
  normal = glm::dot(best_n, dir) > 0.0f ? -best_n : best_n;
  return true;
}

}  // namespace eng
