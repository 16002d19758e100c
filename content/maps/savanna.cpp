/*
 * Shapes a square grid of ground heights from a seed, then places a road, outcrops, water, trees
 * and rocks against it, and turns the result into scene objects and navigation input. generate()
 * runs in a fixed order because later steps measure what earlier ones left: outcrops keep clear of
 * the road, the road is levelled on ground that already has outcrops, and basins avoid both. One
 * random stream feeds the whole of generate(), so adding, dropping or reordering a draw changes
 * everything drawn after it. The finished map is plain data that build() and nav_geometry() read
 * without changing. Ground positions are 2D vectors whose y component holds world z.
 */
#include "content/maps/savanna.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "content/art/far_scenery.h"
#include "content/art/props.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/math/math.h"
#include "engine/math/random.h"
#include "engine/nav/nav_static_geometry.h"
#include "engine/physics/collider.h"
#include "engine/render/instances.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shapes.h"
#include "engine/render/terrain.h"
#include "engine/render/texture.h"

namespace content {

namespace {

using eng::Color;
using Map = SavannaMap;
// 257 samples make 256 cells of 500 / 256 = 1.953 m, so the last valid lower corner of a cell is
// kN - 2.
constexpr int kN = Map::kResolution;
constexpr float kWaterBank = 16.0f;  // the ground climbs from the shore over this many metres
// Metres beyond the road's edge over which levelled ground blends back into the natural shape, so
// road shaping ends 3.5 + 10 = 13.5 m from the centre line.
constexpr float kRoadShoulder = 10.0f;

float smoothstep(float a, float b, float x) {
  float t = eng::clamp01((x - a) / (b - a));
  return t * t * (3.0f - 2.0f * t);
}

// Sample 0 lies on the edge at -250 m, sample 128 at 0 and sample 256 at +250 m.
glm::vec2 sample_position(int ix, int iz) {
  return {-Map::kHalfSize + static_cast<float>(ix) * Map::kCell,
          -Map::kHalfSize + static_cast<float>(iz) * Map::kCell};
}

// Rows run along x and stack along z. SavannaMap::sample(), the terrain and the navigation
// heightfield read the same layout, so it can't change here alone.
size_t index_of(int ix, int iz) {
  return static_cast<size_t>(iz) * kN + static_cast<size_t>(ix);
}

// Nearest point of segment ab to p: the fraction along it and the distance.
std::pair<float, float> segment_distance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  glm::vec2 ab = b - a;
  float len2 = glm::dot(ab, ab);
  // Two equal end points would divide by zero, so they count as the single point a.
  float t = len2 > 0.0f ? eng::clamp01(glm::dot(p - a, ab) / len2) : 0.0f;
  return {t, glm::distance(p, a + ab * t)};
}

// Calls fn(sample index, segment, fraction, distance) for every height sample
// within `reach` of the road, once per sample with its nearest segment.
template <class Fn>
void for_samples_near_road(const std::vector<glm::vec2>& road, float reach, Fn&& fn) {
  // A segment of -1 marks a sample that no segment's box touched.
  struct Near {
    float distance = eng::kInfinity;
    int segment = -1;
    float t = 0.0f;
  };
  // Neighbouring segments have overlapping boxes. Settling the nearest one first gives a single
  // call per sample; otherwise the road blend in generate() would be applied several times to the
  // same height.
  std::vector<Near> best(static_cast<size_t>(kN) * kN);
  for (size_t s = 0; s + 1 < road.size(); ++s) {
    // The segment's bounding box grown by `reach` holds every point that can qualify. Its corners
    // hold some that are too far, and those are dropped in the final loop.
    glm::vec2 lo = glm::min(road[s], road[s + 1]) - reach, hi = glm::max(road[s], road[s + 1]) + reach;
    // Rounding outwards and clamping to the grid keeps indices valid. The road starts and ends
    // outside the map, and a box wholly outside gives a first index above the last, so its loops
    // don't run.
    int x0 = std::max(0, static_cast<int>(std::floor((lo.x + Map::kHalfSize) / Map::kCell)));
    int x1 = std::min(kN - 1, static_cast<int>(std::ceil((hi.x + Map::kHalfSize) / Map::kCell)));
    int z0 = std::max(0, static_cast<int>(std::floor((lo.y + Map::kHalfSize) / Map::kCell)));
    int z1 = std::min(kN - 1, static_cast<int>(std::ceil((hi.y + Map::kHalfSize) / Map::kCell)));
    for (int iz = z0; iz <= z1; ++iz)
      for (int ix = x0; ix <= x1; ++ix) {
        auto [t, d] = segment_distance(sample_position(ix, iz), road[s], road[s + 1]);
        Near& n = best[index_of(ix, iz)];
        // The strict comparison leaves a tie with the earlier segment.
        if (d < n.distance) n = {d, static_cast<int>(s), t};
      }
  }
  for (size_t i = 0; i < best.size(); ++i)
    if (best[i].segment >= 0 && best[i].distance <= reach)
      fn(i, best[i].segment, best[i].t, best[i].distance);
}

// Bilinear height of a raw grid (used while the map is being shaped).
float grid_height(const std::vector<float>& h, glm::vec2 p) {
  // Points outside the map take the height of the nearest edge, which the road's ends beyond the
  // edge depend on.
  float gx = std::clamp((p.x + Map::kHalfSize) / Map::kCell, 0.0f, static_cast<float>(kN - 1));
  float gz = std::clamp((p.y + Map::kHalfSize) / Map::kCell, 0.0f, static_cast<float>(kN - 1));
  // At the far edge gx is 256, so ix stays at 255 with fx = 1 and ix + 1 is still a valid sample.
  int ix = std::min(static_cast<int>(gx), kN - 2), iz = std::min(static_cast<int>(gz), kN - 2);
  float fx = gx - static_cast<float>(ix), fz = gz - static_cast<float>(iz);
  float a = eng::lerp_unclamped(h[index_of(ix, iz)], h[index_of(ix + 1, iz)], fx);
  float b = eng::lerp_unclamped(h[index_of(ix, iz + 1)], h[index_of(ix + 1, iz + 1)], fx);
  return eng::lerp_unclamped(a, b, fz);
}

// The curve passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only bend it. That is why the
// road goes through its waypoints.
glm::vec2 catmull_rom(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, float t) {
  float t2 = t * t, t3 = t2 * t;
  return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

// The road: a smooth curve through waypoints from beyond the south edge to
// beyond the north edge, resampled every 2 m.
std::vector<glm::vec2> make_road(eng::Random& rng) {
  std::vector<glm::vec2> way;
  float x = rng.range(-70.0f, 70.0f);
  // The end waypoints lie 18 m outside the map, so the road crosses both edges instead of stopping
  // at them.
  for (float z : {-268.0f, -180.0f, -95.0f, -5.0f, 85.0f, 175.0f, 268.0f}) {
    way.push_back({x, z});
    // A waypoint moves at most 85 m sideways from the one before, and the clamp keeps it at least
    // 130 m from the side edges.
    x = std::clamp(x + rng.range(-85.0f, 85.0f), -120.0f, 120.0f);
  }
  std::vector<glm::vec2> dense;
  for (size_t i = 0; i + 1 < way.size(); ++i) {
    // The first and last spans lack an outer neighbour, so the end waypoint stands in for it.
    glm::vec2 p0 = way[i == 0 ? 0 : i - 1], p1 = way[i], p2 = way[i + 1];
    glm::vec2 p3 = way[std::min(i + 2, way.size() - 1)];
    // k stops at 63/64 because t = 1 is the next span's first point. The very last waypoint is
    // therefore added after the loop.
    for (int k = 0; k < 64; ++k) dense.push_back(catmull_rom(p0, p1, p2, p3, static_cast<float>(k) / 64.0f));
  }
  dense.push_back(way.back());
  std::vector<glm::vec2> road{dense.front()};
  float carried = 0.0f;
  for (size_t i = 1; i < dense.size(); ++i) {
    glm::vec2 a = dense[i - 1], b = dense[i];
    // `carried` is the length walked since the last road point. With 0.5 m carried and a 5 m
    // piece, points fall at 1.5 and 3.5 m, and 1.5 m is carried on. Pieces shorter than the
    // remaining distance add no point and just increase it.
    float len = glm::distance(a, b), at = 2.0f - carried;
    while (at <= len) {
      road.push_back(a + (b - a) * (at / len));
      at += 2.0f;
    }
    carried = len - (at - 2.0f);
  }
  // A leftover of 0.5 m or less is dropped to avoid a tiny last segment. No segment is longer than
  // 2 m, which the early skip in distance_to_road() relies on.
  if (glm::distance(road.back(), dense.back()) > 0.5f) road.push_back(dense.back());
  return road;
}

// A bush: a few squashed leafy blobs on the ground.
eng::MeshData bush_mesh(uint32_t seed, bool plain) {
  // A generator of its own makes the mesh depend on nothing but the two arguments.
  eng::Random r(seed, 0x62757368u);
  eng::MeshData d;
  const int blobs = plain ? 1 : 4;
  for (int i = 0; i < blobs; ++i) {
    Color leaf = Color::from_rgba8(static_cast<uint8_t>(r.range(70, 96)), static_cast<uint8_t>(r.range(100, 124)), 46);
    eng::MeshData b = eng::shapes::sphere(1.0f, plain ? 5 : 8, leaf);
    glm::vec3 squash = plain ? glm::vec3(1.1f, 0.6f, 1.1f)
                             : glm::vec3(r.range(0.5f, 0.8f), r.range(0.4f, 0.6f), r.range(0.5f, 0.8f));
    // Under uneven scaling, normals need the inverse scale of the positions to stay at right
    // angles to the surface, and then need their unit length restored.
    for (auto& v : b.vertices) v.position *= squash, v.normal = glm::normalize(v.normal / squash);
    glm::vec3 at = plain ? glm::vec3(0, 0.45f, 0)
                         : glm::vec3(r.range(-0.4f, 0.4f), r.range(0.3f, 0.5f), r.range(-0.4f, 0.4f));
    eng::shapes::append(d, b, at);
  }
  d.name = plain ? "FarBush" : "Bush";
  return d;
}



// Feeds the map's ground, obstacles and water to the navigation bake.
class SavannaNavSource : public eng::NavStaticGeometry {
 public:
  // The geometry is shared and constant, so collect() can run again without the map that produced
  // it.
  explicit SavannaNavSource(std::shared_ptr<const eng::NavGeometry> geometry) : geometry_(std::move(geometry)) {}
  void collect(eng::NavGeometry& out) const override {
    const eng::NavGeometry& g = *geometry_;
    // Taken before the vertices are appended, because triangle indices must be shifted past what
    // is already there: with 100 vertices in `out`, triangle (0, 1, 2) becomes (100, 101, 102).
    const auto base = static_cast<uint32_t>(out.vertices.size());
    out.vertices.insert(out.vertices.end(), g.vertices.begin(), g.vertices.end());
    for (auto tri : g.triangles) out.triangles.push_back(tri + glm::uvec3(base));
    out.areas.insert(out.areas.end(), g.areas.begin(), g.areas.end());
    out.volumes.insert(out.volumes.end(), g.volumes.begin(), g.volumes.end());
    out.links.insert(out.links.end(), g.links.begin(), g.links.end());
  }

 private:
  std::shared_ptr<const eng::NavGeometry> geometry_;
};

// Drawn rocks, their colliders and the navigation boxes get their turn from this one function,
// which keeps them aligned.
glm::quat yaw_rotation(float degrees) {
  return glm::angleAxis(degrees * eng::kDeg2Rad, glm::vec3(0, 1, 0));
}

// A six-sided prism standing on `base` (a trunk as physics sees it).
void append_prism(eng::MeshData& d, glm::vec3 base, float radius, float height) {
  // Vertices go in as pairs, bottom then top, so corner i has its bottom at first + 2 * i and its
  // top one after. `first` lets many prisms share one mesh.
  const auto first = static_cast<uint32_t>(d.vertices.size());
  for (int i = 0; i < 6; ++i) {
    float a = static_cast<float>(i) * eng::kPi / 3.0f;
    glm::vec3 rim{std::cos(a) * radius, 0.0f, std::sin(a) * radius};
    d.vertices.push_back({base + rim, glm::normalize(rim)});
    d.vertices.push_back({base + rim + glm::vec3(0, height, 0), glm::normalize(rim)});
  }
  for (uint32_t i = 0; i < 6; ++i) {
    // The remainder joins the sixth side back to corner 0.
    uint32_t a = first + 2 * i, b = first + 2 * ((i + 1) % 6);
    d.indices.insert(d.indices.end(), {a, a + 1, b + 1, a, b + 1, b});
  }
  // A fan of four triangles from corner 0 closes the top. The bottom stays open, so the caller has
  // to sink it below the ground.
  for (uint32_t i = 1; i + 1 < 6; ++i)
    d.indices.insert(d.indices.end(), {first + 1, first + 2 * i + 3, first + 2 * i + 1});
}

}  // namespace

// Bushes give 0, so callers test blocks() before making an obstacle. Generated trees have scales
// from 0.8 to 1.3, which gives about 0.26 to 0.42 m.
float SavannaTree::trunk_radius() const {
  return blocks() ? 0.32f * scale : 0.0f;
}
float SavannaTree::trunk_height() const {
  return blocks() ? 3.0f * scale : 0.0f;
}

SavannaMap SavannaMap::generate(uint32_t seed) {
  SavannaMap m;
  m.seed_ = seed;
  eng::Random rng(seed, 0x73617661u);
  // Offsets into the noise, which make two seeds sample different parts of it.
  const float ox = rng.range(0.0f, 100.0f), oz = rng.range(0.0f, 100.0f);
  const float px = rng.range(0.0f, 100.0f), pz = rng.range(0.0f, 100.0f);

  // Rolling hills, flattened into wide plains where the plains noise is
  // high, and higher ground round the edge.
  std::vector<float> h(static_cast<size_t>(kN) * kN);
  for (int iz = 0; iz < kN; ++iz)
    for (int ix = 0; ix < kN; ++ix) {
      float u = static_cast<float>(ix) / (kN - 1), v = static_cast<float>(iz) / (kN - 1);
      float hills = eng::clamp01(eng::fractal_noise(u * 3.5f + ox, v * 3.5f + oz, 5) * 2.0f + 0.5f);
      float plain = smoothstep(0.42f, 0.6f, eng::perlin_noise(u * 2.2f + px, v * 2.2f + pz));
      // Distance in metres to the nearest edge of the map.
      float edge = std::min({u, 1.0f - u, v, 1.0f - v}) * kSize;
      float rim = smoothstep(70.0f, 0.0f, edge);
      // Hills add up to 24 m and plains up to 4 m to a base of 10 m. Squaring the rim keeps its
      // foot gentle: 35 m from the edge it adds 0.5 * 0.5 * 20 = 5 m, at the edge the full 20 m.
      h[index_of(ix, iz)] = 10.0f + eng::lerp(24.0f, 4.0f, plain) * hills + rim * rim * 20.0f;
    }

  // Must come before any placement test: with an empty road, distance_to_road() returns infinity
  // and every spot would pass.
  m.road_ = make_road(rng);
  const std::vector<glm::vec2>& road = m.road_;

  // Kopjes: steep-walled rocky outcrops away from the road.
  for (int tries = 0; tries < 60 && m.kopjes_.size() < 4; ++tries) {
    // Braces evaluate the draws from left to right, so x is drawn before z whatever the compiler.
    glm::vec2 c{rng.range(-175.0f, 175.0f), rng.range(-175.0f, 175.0f)};
    float r = rng.range(7.0f, 12.0f), height = rng.range(7.0f, 11.0f);
    // A wall 0.8 times as wide as it is high has a mean slope of atan(1 / 0.8), about 51 degrees,
    // well over the 38 degrees nav_settings() lets agents walk.
    SavannaKopje k{c, r, height * 0.8f, height};
    // The 30 m beyond the wall's foot exceeds the 13.5 m that road shaping reaches, so levelling
    // the road doesn't cut into an outcrop.
    bool ok = m.distance_to_road(c.x, c.y) > r + k.wall + 30.0f;
    for (auto& other : m.kopjes_) ok = ok && glm::distance(other.center, c) > 100.0f;
    if (ok) m.kopjes_.push_back(k);
  }
  for (const auto& k : m.kopjes_)
    for (int iz = 0; iz < kN; ++iz)
      for (int ix = 0; ix < kN; ++ix) {
        glm::vec2 p = sample_position(ix, iz);
        float d = glm::distance(p, k.center);
        // Tested on the true distance, with room beyond the wall's foot, because the noise below
        // may shrink d and push the wall outwards. A tight limit at the foot would slice those
        // bulges off.
        if (d > k.radius + k.wall * 1.6f) continue;
        d *= 1.0f + 0.25f * (eng::perlin_noise(p.x * 0.15f + ox, p.y * 0.15f) - 0.5f);
        float top = 1.0f + 0.08f * (eng::perlin_noise(p.x * 0.3f, p.y * 0.3f + oz) - 0.5f);
        // Added to the ground rather than replacing it, so the plateau keeps the slope of the hill
        // beneath.
        h[index_of(ix, iz)] += k.height * top * (1.0f - smoothstep(k.radius, k.radius + k.wall, d));
      }

  // The road: level across, following a smoothed line of the ground along.
  std::vector<float> profile(road.size());
  for (size_t i = 0; i < road.size(); ++i) profile[i] = grid_height(h, road[i]);
  // Each pass averages up to 17 points, about 32 m of road, and repeating it rounds off the bumps
  // a single average leaves.
  for (int pass = 0; pass < 3; ++pass) {
    // A separate buffer, so that every average reads values from the previous pass and none
    // already smoothed in this one.
    std::vector<float> next(profile.size());
    for (size_t i = 0; i < profile.size(); ++i) {
      float sum = 0.0f;
      int count = 0;
      for (int k = -8; k <= 8; ++k) {
        // Signed, so that stepping back past the start gives a negative number that can be tested
        // instead of wrapping round. Near the ends fewer points are averaged, hence `count`.
        long j = static_cast<long>(i) + k;
        if (j < 0 || j >= static_cast<long>(profile.size())) continue;
        sum += profile[static_cast<size_t>(j)], ++count;
      }
      next[i] = sum / static_cast<float>(count);
    }
    profile = std::move(next);
  }
  for_samples_near_road(road, kRoadHalfWidth + kRoadShoulder, [&](size_t i, int s, float t, float d) {
    float level = eng::lerp_unclamped(profile[static_cast<size_t>(s)], profile[static_cast<size_t>(s) + 1], t);
    // Up to 3.5 m from the centre line the ground takes the road's level, at 8.5 m it is halfway,
    // and from 13.5 m it keeps its own height.
    h[i] = eng::lerp_unclamped(level, h[i], smoothstep(kRoadHalfWidth, kRoadHalfWidth + kRoadShoulder, d));
  });

  // Water holes: lowered basins on open, even ground off the road.
  struct Candidate {
    glm::vec2 c;
    float r;
    float roughness;
  };
  // Tries 40 random spots per hole and keeps the one with the most even surroundings. There is no
  // early exit on a good spot.
  for (int hole = 0; hole < 2; ++hole) {
    std::optional<Candidate> best;
    for (int tries = 0; tries < 40; ++tries) {
      Candidate cand{{rng.range(-165.0f, 165.0f), rng.range(-165.0f, 165.0f)}, rng.range(14.0f, 20.0f), 0.0f};
      float reach = cand.r + kWaterBank;
      // The extra 14 m is just over the 13.5 m of road shaping, so a basin and the road's shoulder
      // don't overlap.
      bool ok = m.distance_to_road(cand.c.x, cand.c.y) > reach + 14.0f;
      for (auto& k : m.kopjes_) ok = ok && glm::distance(k.center, cand.c) > reach + k.radius + k.wall + 20.0f;
      // A basin reaches at most 20 + 16 = 36 m, so at this spacing digging the second one leaves
      // the first untouched.
      for (auto& w : m.water_) ok = ok && glm::distance(w.center, cand.c) > 170.0f;
      if (!ok) continue;
      float lo = eng::kInfinity, hi = -eng::kInfinity;
      // Twelve heights round the outer rim of the bank; their spread is the roughness.
      for (int a = 0; a < 12; ++a) {
        float ang = static_cast<float>(a) * eng::kPi / 6.0f;
        float y = grid_height(h, cand.c + glm::vec2(std::cos(ang), std::sin(ang)) * reach);
        lo = std::min(lo, y), hi = std::max(hi, y);
      }
      cand.roughness = hi - lo;
      if (!best || cand.roughness < best->roughness) best = cand;
    }
    // If no try passed the distance tests, the map simply has one hole fewer.
    if (!best) continue;
    // The surface is set 0.4 m under the lowest sample in the basin and one cell round it. All the
    // bank's original ground is thus above the water, and the blend below can't bring it under the
    // surface.
    float reach = best->r + kWaterBank, level = eng::kInfinity;
    for (int iz = 0; iz < kN; ++iz)
      for (int ix = 0; ix < kN; ++ix)
        if (glm::distance(sample_position(ix, iz), best->c) <= reach + Map::kCell)
          level = std::min(level, h[index_of(ix, iz)]);
    level -= 0.4f;
    for (int iz = 0; iz < kN; ++iz)
      for (int ix = 0; ix < kN; ++ix) {
        float d = glm::distance(sample_position(ix, iz), best->c);
        float& y = h[index_of(ix, iz)];
        if (d <= best->r) {
          float f = d / best->r;
          // A bowl 0.05 m deep at the shore and 1.85 m at the centre. Halfway out f is 0.5, which
          // gives 0.05 + 1.8 * 0.75 = 1.4 m.
          y = level - 0.05f - 1.8f * (1.0f - f * f);
        } else if (d < reach) {
          // The bank rises from the water level at the shore to the untouched ground at `reach`,
          // leaving no step at its outer edge.
          y = level + (y - level) * smoothstep(best->r, reach, d);
        }
      }
    m.water_.push_back({best->c, best->r, level});
  }
  // Keeps heights / kMaxHeight strictly between 0 and 1 for the terrain in build().
  for (float& y : h) y = std::clamp(y, 0.5f, kMaxHeight - 0.5f);
  // From here on height_at() and slope_at() work; before this they would see an empty grid and
  // return 0. `h` must not be read after the move.
  m.heights_ = std::move(h);

  // Trees: acacias in groves across the plains, leafy trees on the hills
  // and round the water, bushes everywhere. None on the road or in water.
  auto clear_ground = [&](glm::vec2 p, float margin) {
    if (m.distance_to_road(p.x, p.y) < kRoadHalfWidth + margin) return false;
    for (auto& w : m.water_)
      if (glm::distance(p, w.center) < w.radius + margin) return false;
    return m.slope_at(p.x, p.y) < 28.0f;
  };
  // Measured from the shoreline: negative inside a hole, infinite when the map has none.
  auto near_water = [&](glm::vec2 p) {
    float d = eng::kInfinity;
    for (auto& w : m.water_) d = std::min(d, glm::distance(p, w.center) - w.radius);
    return d;
  };
  const float fx = rng.range(0.0f, 100.0f), fz = rng.range(0.0f, 100.0f);
  int acacias = 0, leafy = 0, bushes = 0;
  // The numbers are targets. A map with little suitable ground can use up its tries and end with
  // fewer plants.
  for (int tries = 0; tries < 40000 && (acacias < 780 || leafy < 380 || bushes < 840); ++tries) {
    glm::vec2 p{rng.range(-244.0f, 244.0f), rng.range(-244.0f, 244.0f)};
    float grove = eng::perlin_noise(p.x * 0.014f + fx, p.y * 0.014f + fz);
    float height = m.height_at(p.x, p.y);
    // Picks the kind first: 45 % of tries are for acacias, 20 % for leafy trees and 35 % for
    // bushes.
    float roll = rng.value();
    SavannaTreeKind kind;
    if (roll < 0.45f) {
      // No acacias grow where grove is 0.42 or less; at 0.6 the chance is 0.54. A full quota skips
      // the second draw, so changing a quota also shifts every later draw.
      if (acacias >= 780 || rng.value() > eng::clamp01((grove - 0.42f) * 3.0f)) continue;
      kind = SavannaTreeKind::Acacia;
    } else if (roll < 0.65f) {
      // Within 30 m of a shore the chance is 0.6. Elsewhere it depends on height: none up to 24 m,
      // 0.48 at 30 m, certain from 36.5 m.
      float want = near_water(p) < 30.0f ? 0.6f : eng::clamp01((height - 24.0f) * 0.08f);
      if (leafy >= 380 || rng.value() > want) continue;
      kind = SavannaTreeKind::Leafy;
    } else {
      if (bushes >= 840 || rng.value() > 0.15f + grove * 0.5f) continue;
      kind = SavannaTreeKind::Bush;
    }
    if (!clear_ground(p, kind == SavannaTreeKind::Bush ? 1.5f : 3.0f)) continue;
    float scale = kind == SavannaTreeKind::Bush ? rng.range(0.7f, 1.5f) : rng.range(0.8f, 1.3f);
    m.trees_.push_back({p, rng.range(0.0f, 360.0f), scale, kind});
    (kind == SavannaTreeKind::Acacia ? acacias : kind == SavannaTreeKind::Leafy ? leafy : bushes)++;
  }

  // Rocks: boulders heaped round the kopjes, small stones scattered.
  auto add_rock = [&](glm::vec2 p, glm::vec3 size) {
    // Takes the lowest ground at four points round the rock and sinks it by a tenth of its height,
    // so that it doesn't hang in the air on a slope. The points ignore the yaw.
    float base = std::min({m.height_at(p.x - size.x, p.y), m.height_at(p.x + size.x, p.y),
                           m.height_at(p.x, p.y - size.z), m.height_at(p.x, p.y + size.z)});
    m.rocks_.push_back({{p.x, base - 0.1f * size.y, p.y}, rng.range(0.0f, 360.0f), size});
  };
  for (const auto& k : m.kopjes_)
    for (int i = 0; i < 12; ++i) {
      // From 0.6 to 1.8 wall widths out, so boulders lie on the wall and past its foot. They skip
      // clear_ground(), whose slope limit would refuse the wall; the 30 m gap kept above holds
      // them off the road.
      float a = rng.range(0.0f, 2.0f * eng::kPi), d = k.radius + k.wall * rng.range(0.6f, 1.8f);
      glm::vec2 p = k.center + glm::vec2(std::cos(a), std::sin(a)) * d;
      float s = rng.range(0.9f, 2.4f);
      add_rock(p, {s, s * rng.range(0.6f, 0.9f), s * rng.range(0.7f, 1.0f)});
    }
  for (int placed = 0, tries = 0; placed < 50 && tries < 500; ++tries) {
    glm::vec2 p{rng.range(-235.0f, 235.0f), rng.range(-235.0f, 235.0f)};
    if (!clear_ground(p, 2.0f)) continue;
    float s = rng.range(0.25f, 0.8f);
    // The tallest possible stone is 0.8 * 0.7 = 0.56 m, under the 0.6 m in SavannaRock::blocks(),
    // so scattered stones are never obstacles.
    add_rock(p, {s, s * rng.range(0.4f, 0.7f), s * rng.range(0.7f, 1.0f)});
    ++placed;
  }
  return m;
}

float SavannaMap::height_at(float x, float z) const {
  // Infinite coordinates also give 0, as does a map that was not made by generate().
  if (!std::isfinite(x) || !std::isfinite(z) || heights_.empty()) return 0.0f;
  // The same arithmetic and triangle split as the terrain collider.
  float lx = x + kHalfSize, lz = z + kHalfSize;
  float gx = std::clamp(lx / kSize * (kN - 1), 0.0f, static_cast<float>(kN - 1));
  float gz = std::clamp(lz / kSize * (kN - 1), 0.0f, static_cast<float>(kN - 1));
  int ix = std::min(static_cast<int>(gx), kN - 2), iz = std::min(static_cast<int>(gz), kN - 2);
  float fx = gx - static_cast<float>(ix), fz = gz - static_cast<float>(iz);
  float h00 = sample(ix, iz), h10 = sample(ix + 1, iz), h01 = sample(ix, iz + 1), h11 = sample(ix + 1, iz + 1);
  // The cell is split along the diagonal from h10 to h01, and each half is a flat plane. If only
  // h11 is raised, to 4 m, the middle of the cell is still at 0, where the bilinear grid_height()
  // would say 1 m.
  if (fx + fz <= 1.0f) return h00 + fx * (h10 - h00) + fz * (h01 - h00);
  return h11 + (1.0f - fx) * (h01 - h11) + (1.0f - fz) * (h10 - h11);
}

float SavannaMap::slope_at(float x, float z) const {
  // Probes half a cell to either side span one cell, so the result is a mean over about 2 m and
  // not the tilt of a single triangle.
  const float d = kCell * 0.5f;
  float dx = (height_at(x + d, z) - height_at(x - d, z)) / (2 * d);
  float dz = (height_at(x, z + d) - height_at(x, z - d)) / (2 * d);
  return std::atan(std::sqrt(dx * dx + dz * dz)) * eng::kRad2Deg;
}

// The edge itself counts as inside, and NaN gives false because its comparisons fail.
bool SavannaMap::inside(float x, float z, float margin) const {
  return std::abs(x) <= kHalfSize - margin && std::abs(z) <= kHalfSize - margin;
}

float SavannaMap::distance_to_road(float x, float z) const {
  // Infinity makes on_road() false for such input.
  if (!std::isfinite(x) || !std::isfinite(z)) return eng::kInfinity;
  glm::vec2 p{x, z};
  float best = eng::kInfinity;
  for (size_t i = 0; i + 1 < road_.size(); ++i) {
    // Segments are about 2 m long: one whose start is farther than the best
    // plus that cannot be nearer.
    glm::vec2 a = road_[i];
    // `best` starts at infinity, so the first segment is always measured. This test must not be
    // tighter than the longest segment make_road() can produce.
    if (std::abs(a.x - x) > best + 3.0f || std::abs(a.y - z) > best + 3.0f) continue;
    best = std::min(best, segment_distance(p, a, road_[i + 1]).second);
  }
  return best;
}

// A test in plan that ignores height: a point high above the hole counts as in the water.
bool SavannaMap::in_water(float x, float z) const {
  for (const auto& w : water_)
    if (glm::distance(glm::vec2(x, z), w.center) < w.radius) return true;
  return false;
}

eng::NavBakeSettings SavannaMap::nav_settings() {
  eng::NavBakeSettings s;
  s.agent_radius = 0.5f;
  s.agent_height = 2.0f;
  s.agent_max_climb = 0.5f;
  s.agent_max_slope = 38.0f;
  s.cell_size = 0.5f;
  s.cell_height = 0.2f;
  s.tile_size = 128;
  return s;
}

eng::NavGeometry SavannaMap::nav_geometry() const {
  eng::NavGeometry g;
  g.add_heightfield(heights_, kN, kN, kCell, {-kHalfSize, 0.0f, -kHalfSize});
  for (const auto& t : trees_) {
    if (!t.blocks()) continue;
    // A little wider than the trunk: the mesh's edges are only good to about
    // a voxel, and no animal should brush the bark.
    float r = t.trunk_radius() + 0.3f, height = t.trunk_height() + 0.5f;
    // The box starts half a metre underground and is half a metre longer to match, so its top
    // stays at trunk height. At scale 1 it has a half width of 0.62 m and spans from -0.5 to 3 m.
    float base = height_at(t.position.x, t.position.y) - 0.5f;
    g.add_box({t.position.x, base + height * 0.5f, t.position.y}, {r, height * 0.5f, r}, yaw_rotation(t.yaw));
  }
  for (const auto& r : rocks_) {
    if (!r.blocks()) continue;
    // A rock's position is at its base, so the box centre goes up by half the height.
    g.add_box(r.position + glm::vec3(0, r.size.y * 0.5f, 0), {r.size.x * 0.9f, r.size.y * 0.5f, r.size.z * 0.9f},
              yaw_rotation(r.yaw));
  }
  for (const auto& w : water_) {
    // A sixteen-sided footprint round the shore, a little wide of it.
    eng::NavVolume v;
    // Dividing by the cosine puts the middle of each flat side, not the corners, at 0.75 m from
    // the shore. A radius of 14 m gives corners at 14.75 / 0.981 = 15.04 m.
    const float reach = (w.radius + 0.75f) / std::cos(eng::kPi / 16.0f);
    for (int i = 0; i < 16; ++i) {
      float a = static_cast<float>(i) * eng::kPi / 8.0f;
      v.footprint.push_back(w.center + glm::vec2(std::cos(a), std::sin(a)) * reach);
    }
    // The range has to contain the bed, which lies at most 1.85 m under the surface, and the low
    // strip of bank inside the footprint.
    v.min_y = w.level - 6.0f;
    v.max_y = w.level + 1.0f;
    v.area = eng::kNavAreaNotWalkable;
    g.add_volume(std::move(v));
  }
  return g;
}

eng::GameObject& SavannaMap::build(eng::Scene& scene, const BuildOptions& o) const {
  auto& root = scene.create("Savanna");
  // Drives the scatter of grass and nothing else, so art_seed can move tufts but not trees, rocks
  // or ground.
  eng::Random rng(seed_ ^ o.art_seed, 0x6275696cu);

  // --- Ground ---------------------------------------------------------------
  auto& ground = scene.create("Terrain", &root);
  // The terrain's own origin is its corner, so trees and grass handed to it are shifted by
  // +kHalfSize. The other objects stay in world coordinates.
  ground.transform().set_position({-kHalfSize, 0.0f, -kHalfSize});
  auto& terrain = ground.add_component<eng::Terrain>();
  std::vector<float> unit(heights_.size());
  for (size_t i = 0; i < heights_.size(); ++i) unit[i] = heights_[i] / kMaxHeight;
  terrain.set_heights(kN, {kSize, kMaxHeight, kSize}, std::move(unit));

  // Layers: 0 grass, 1 dry grass and sand, 2 rock, 3 the road.
  std::vector<float> road_paint(heights_.size(), 0.0f);
  // The reach of 5.5 m has to cover the end of the fade, which runs from full road at 2.75 m to
  // none at 5 m.
  for_samples_near_road(road_, kRoadHalfWidth + 2.0f, [&](size_t i, int, float, float d) {
    road_paint[i] = 1.0f - smoothstep(kRoadHalfWidth - 0.75f, kRoadHalfWidth + 1.5f, d);
  });
  std::vector<glm::vec4> weights(heights_.size());
  for (int iz = 0; iz < kN; ++iz)
    for (int ix = 0; ix < kN; ++ix) {
      glm::vec2 p = sample_position(ix, iz);
      size_t i = index_of(ix, iz);
      float rock = smoothstep(24.0f, 34.0f, slope_at(p.x, p.y));
      for (const auto& k : kopjes_) {
        float d = glm::distance(p, k.center);
        // Taking the larger value lets steep walls stay full rock while the plateau, which may be
        // nearly level, still gets 0.75.
        rock = std::max(rock, 0.75f * (1.0f - smoothstep(k.radius + k.wall * 0.8f, k.radius + k.wall * 1.4f, d)));
      }
      float dry = eng::clamp01((eng::perlin_noise(p.x * 0.012f + 31.0f, p.y * 0.012f) - 0.45f) * 2.5f +
                               (eng::perlin_noise(p.x * 0.08f, p.y * 0.08f + 17.0f) - 0.5f) * 0.6f);
      for (const auto& w : water_) {
        float d = glm::distance(p, w.center);
        dry = std::max(dry, 1.0f - smoothstep(w.radius + 2.0f, w.radius + 9.0f, d));
      }
      // Road covers rock, and rock covers both grasses, so the four weights add up to 1. With road
      // 0.5, rock 0.5 and dry 0.2 they are 0.2, 0.05, 0.25 and 0.5.
      float road = road_paint[i], rest = (1.0f - road) * (1.0f - rock);
      weights[i] = {rest * (1.0f - dry), rest * dry, (1.0f - road) * rock, road};
    }
  terrain.set_layer_weights(std::move(weights));
  terrain.set_layers({
      {art::make_ground_texture("Grass", Color::from_rgba8(104, 128, 50), Color::from_rgba8(142, 150, 64), 2.5f, 0), {4, 4}},
      {art::make_ground_texture("DryGrass", Color::from_rgba8(168, 140, 78), Color::from_rgba8(204, 178, 110), 2.0f, 13), {15, 15}},
      {art::make_ground_texture("Rock", Color::from_rgba8(112, 102, 92), Color::from_rgba8(156, 146, 134), 3.0f, 29), {5, 5}},
      {art::make_ground_texture("Road", Color::from_rgba8(138, 106, 72), Color::from_rgba8(170, 136, 96), 1.6f, 47), {6, 6}},
  });

  if (o.scenery) {
    auto tree_material = eng::Material::create("tree_mat", Color{1, 1, 1, 1});
    // The order must follow the values of SavannaTreeKind, since each tree's kind is passed on as
    // its prototype number.
    terrain.set_tree_prototypes({
        {eng::Mesh::create(art::make_tree(art::TreeKind::Acacia, o.art_seed)), {tree_material},
         eng::Mesh::create(art::make_far_tree(true)), 90.0f},
        {eng::Mesh::create(art::make_tree(art::TreeKind::Leafy, o.art_seed)), {tree_material},
         eng::Mesh::create(art::make_far_tree(false)), 90.0f},
        {eng::Mesh::create(bush_mesh(o.art_seed, false)), {tree_material},
         eng::Mesh::create(bush_mesh(o.art_seed, true)), 60.0f},
    });
    std::vector<eng::TreeInstance> trees;
    trees.reserve(trees_.size());
    for (const auto& t : trees_)
      trees.push_back({t.position + glm::vec2(kHalfSize), t.yaw, t.scale, static_cast<int>(t.kind)});
    terrain.set_trees(std::move(trees));

    // Grass where the ground is green and open.
    eng::DetailPrototype tuft{nullptr, 0.4f, 0.75f, 0.25f, 0.6f};
    tuft.healthy = Color::from_rgba8(140, 180, 70);
    tuft.dry = Color::from_rgba8(214, 188, 110);
    terrain.set_detail_prototypes({tuft});
    std::vector<eng::DetailInstance> grass;
    // A negative count would turn into a huge size when cast, so it is raised to 0; the loop below
    // then doesn't run.
    grass.reserve(static_cast<size_t>(std::max(o.grass, 0)));
    // Six tries per tuft at most, so a map with little open ground gets fewer than asked for.
    for (int tries = 0; static_cast<int>(grass.size()) < o.grass && tries < o.grass * 6; ++tries) {
      glm::vec2 p{rng.range(-kHalfSize + 2, kHalfSize - 2), rng.range(-kHalfSize + 2, kHalfSize - 2)};
      float meadow = eng::perlin_noise(p.x * 0.03f + 5.0f, p.y * 0.03f + 9.0f);
      // Squaring thins the sparse areas: a meadow value of 0.25 keeps one try in eight, 0.5 keeps
      // half, and above about 0.71 all pass.
      if (rng.value() > meadow * meadow * 2.0f) continue;
      if (in_water(p.x, p.y) || slope_at(p.x, p.y) > 24.0f || distance_to_road(p.x, p.y) < kRoadHalfWidth + 0.5f)
        continue;
      // The same broad noise as the ground's dry layer, so tufts turn yellow where the soil below
      // does. Change both together.
      float dry = eng::clamp01((eng::perlin_noise(p.x * 0.012f + 31.0f, p.y * 0.012f) - 0.45f) * 2.5f + 0.2f);
      grass.push_back({p + glm::vec2(kHalfSize), rng.value(), dry, 0});
    }
    terrain.set_details(std::move(grass));
    terrain.detail_distance = 60.0f;
  }
  if (o.colliders) {
    auto& collider = ground.add_component<eng::TerrainCollider>();
    collider.set_heights(kN, kN, heights_, kSize, kSize);
    // The ground ends at the map's edge; beyond it is nothing to stand on.
    // Walls nobody sees keep a vehicle (or anything else) from driving off
    // the edge and falling for ever: from far below the lowest ground to
    // far above the highest, a little outside the edge on each side.
    constexpr float kThick = 4.0f, kReach = 400.0f;
    // Half the thickness beyond the edge, which puts the inner faces exactly at 250 m. The walls
    // are 8 m longer than the map so that they meet at the corners.
    const float out = kHalfSize + kThick * 0.5f;
    const struct {
      const char* name;
      glm::vec3 at, size;
    } walls[] = {
        {"EdgeNorth", {0, 0, out}, {kSize + 2 * kThick, kReach, kThick}},
        {"EdgeSouth", {0, 0, -out}, {kSize + 2 * kThick, kReach, kThick}},
        {"EdgeEast", {out, 0, 0}, {kThick, kReach, kSize + 2 * kThick}},
        {"EdgeWest", {-out, 0, 0}, {kThick, kReach, kSize + 2 * kThick}},
    };
    for (const auto& w : walls) {
      auto& wall = scene.create(w.name, &root);
      wall.transform().set_position(w.at);
      wall.add_component<eng::BoxCollider>().set_size(w.size);
    }
  }
  if (o.navigation)
    ground.add_component<SavannaNavSource>(std::make_shared<const eng::NavGeometry>(nav_geometry()));

  // --- Road: a surface a few centimetres over the flattened ground --------
  if (o.colliders) {
    // This strip is for collision; the road's look comes from the terrain's fourth layer.
    eng::MeshData strip;
    strip.name = "RoadSurface";
    for (size_t i = 0; i < road_.size(); ++i) {
      // The direction runs from the previous point to the next one, so neighbouring quads share an
      // edge in bends. The two ends use their single neighbour.
      glm::vec2 along = road_[std::min(i + 1, road_.size() - 1)] - road_[i == 0 ? 0 : i - 1];
      glm::vec2 side = glm::normalize(glm::vec2(along.y, -along.x)) * kRoadHalfWidth;
      for (glm::vec2 p : {road_[i] - side, road_[i] + side}) {
        // Points beyond the map still add their two vertices, which keeps 2 * i the right index
        // for point i. The loop below leaves out quads that touch such points.
        glm::vec2 q = glm::clamp(p, glm::vec2(-kHalfSize), glm::vec2(kHalfSize));
        strip.vertices.push_back({{q.x, height_at(q.x, q.y) + 0.04f, q.y}});
      }
    }
    for (uint32_t i = 0; i + 1 < road_.size(); ++i) {
      if (!inside(road_[i].x, road_[i].y) || !inside(road_[i + 1].x, road_[i + 1].y)) continue;
      uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
      strip.indices.insert(strip.indices.end(), {a, b, d, a, d, c});
    }
    auto& road = scene.create("Road", &root);
    road.set_tag("Road");
    road.add_component<eng::MeshCollider>().set_mesh(std::move(strip));
  }

  // --- Water ----------------------------------------------------------------
  auto water_material = eng::Material::create("water", Color{0.2f, 0.36f, 0.4f, 0.82f}, eng::Shading::Transparent);
  for (size_t i = 0; i < water_.size(); ++i) {
    const auto& w = water_[i];
    eng::MeshData disc;
    disc.name = "WaterSurface";
    const int rim = 40;
    // The disc runs up to 5.6 m past the shore so that its rim is hidden in the bank, which at
    // that distance has risen at least 0.28 * 0.4 = 0.11 m above the water.
    const float reach = w.radius + kWaterBank * 0.35f;
    disc.vertices.push_back({{0, 0, 0}, {0, 1, 0}, {0.5f, 0.5f}});
    for (int k = 0; k < rim; ++k) {
      float a = static_cast<float>(k) * 2.0f * eng::kPi / rim;
      glm::vec2 c{std::cos(a), std::sin(a)};
      disc.vertices.push_back({{c.x * reach, 0, c.y * reach}, {0, 1, 0}, c * 0.5f + 0.5f});
    }
    // Vertex 0 is the centre and the rim is 1 to 40. The remainder makes the last triangle, k =
    // 39, return to vertex 1.
    for (uint32_t k = 0; k < rim; ++k) disc.indices.insert(disc.indices.end(), {0u, k + 1, (k + 1) % rim + 1});
    auto& water = scene.create("WaterHole" + std::to_string(i + 1), &root);
    water.set_tag("Water");
    water.transform().set_position({w.center.x, w.level, w.center.y});
    water.add_component<eng::MeshRenderer>(eng::Mesh::create(std::move(disc)), water_material);
  }

  // --- Rocks ----------------------------------------------------------------
  eng::MeshData rock = art::make_rock(o.art_seed);
  {
    // Fitted to half widths of 1 and a height of 1, standing on y = 0.
    glm::vec3 lo = rock.bounds_min(), hi = rock.bounds_max();
    // The lower limit prevents a division by zero for a mesh that is flat along some axis.
    glm::vec3 mid = (lo + hi) * 0.5f, half = glm::max((hi - lo) * 0.5f, glm::vec3(1e-3f));
    for (auto& v : rock.vertices) {
      // This matches the meaning of SavannaRock::size, so scaling by it gives the rock exactly its
      // half widths and height.
      v.position = {(v.position.x - mid.x) / half.x, (v.position.y - lo.y) / (2 * half.y),
                    (v.position.z - mid.z) / half.z};
      // Positions are divided by these lengths, so normals are multiplied by them.
      v.normal = glm::normalize(v.normal * glm::vec3(half.x, 2 * half.y, half.z));
    }
  }
  auto& rocks_object = scene.create("Rocks", &root);
  eng::MeshData rock_hull;
  rock_hull.name = "RockColliders";
  std::vector<glm::mat4> poses;
  for (const auto& r : rocks_) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), r.position) * glm::mat4_cast(yaw_rotation(r.yaw)) *
                  glm::scale(glm::mat4(1.0f), r.size);
    poses.push_back(m);
    // Small rocks are drawn but get no collider. The others are baked in world coordinates into a
    // single mesh.
    if (!r.blocks()) continue;
    const auto first = static_cast<uint32_t>(rock_hull.vertices.size());
    for (const auto& v : rock.vertices) rock_hull.vertices.push_back({glm::vec3(m * glm::vec4(v.position, 1.0f))});
    for (uint32_t idx : rock.indices) rock_hull.indices.push_back(first + idx);
  }
  if (o.scenery) {
    auto& instances = rocks_object.add_component<eng::MeshInstances>();
    // The mesh is given away here, so this has to stay after the loop that copies its vertices
    // into the hull.
    instances.mesh = eng::Mesh::create(std::move(rock));
    instances.materials = {eng::Material::create("rock", Color{1, 1, 1, 1})};
    instances.set_poses(std::move(poses));
  }
  if (o.colliders && !rock_hull.indices.empty())
    rocks_object.add_component<eng::MeshCollider>().set_mesh(std::move(rock_hull));

  // --- Tree trunks ----------------------------------------------------------
  if (o.colliders) {
    eng::MeshData trunks;
    trunks.name = "TreeTrunks";
    // Trunks start 0.3 m underground to bury their open bottoms. On the steepest ground trees
    // accept, about 28 degrees, the widest trunk needs 0.416 * tan(28) = 0.22 m.
    for (const auto& t : trees_)
      if (t.blocks())
        append_prism(trunks, {t.position.x, height_at(t.position.x, t.position.y) - 0.3f, t.position.y},
                     t.trunk_radius(), t.trunk_height() + 0.3f);
    auto& trunk_object = scene.create("TreeTrunks", &root);
    if (!trunks.indices.empty()) trunk_object.add_component<eng::MeshCollider>().set_mesh(std::move(trunks));
  }
  return root;
}

// Takes no map: the look is made of constants and is the same for every seed.
SavannaEnvironment add_savanna_environment(eng::Scene& scene) {
  // A warm, hazy savanna afternoon.
  return art::add_outdoor_look(scene, {.sky = {{76, 124, 196}, {212, 210, 196}, {156, 146, 124}},
                                       .haze = {0.004f, {204, 204, 192}},
                                       .ambient = {{118, 130, 150}, {96, 82, 60}},
                                       .sun = {{42.0f, -120.0f, 0.0f}, {255, 236, 206}, 1.1f}});
}

}  // namespace content
