/*
 * Builds box, plane, sphere, cylinder and cone meshes from sizes and a colour, and joins meshes
 * together. All shapes but the sphere go through quad and tri, which add fresh vertices and index
 * them from the count the mesh had before, so faces can be added in turn without knowing of each
 * other. The sphere fills a grid of vertices that neighbouring triangles share. Each builder works
 * on a local MeshData and returns it, with no state kept between calls.
 */
#include "engine/render/shapes.h"

#include <algorithm>
#include <cmath>

namespace eng::shapes {

namespace {

constexpr float kTau = 6.28318530718f;

glm::vec4 rgba(Color c) {
  return c.to_vec4();
}

// A quad facing `n`, counter-clockwise seen from that side: with v as up,
// the right-hand edge is cross(n, v) in our left-handed frame.
void quad(MeshData& d, glm::vec3 c, glm::vec3 n, glm::vec3 v, float half_u, float half_v,
          Color col) {
  // n and v must be unit length and at right angles, or the half sizes no longer hold. For the top
  // of a box n is (0, 1, 0) and v is (0, 0, 1), so u runs along (1, 0, 0).
  glm::vec3 u = glm::cross(n, v) * half_u;
  v *= half_v;
  // Read before the vertices go in: the second face of a box starts at 4 and gets indices 4, 5, 6,
  // 4, 6, 7.
  uint32_t base = static_cast<uint32_t>(d.vertices.size());
  glm::vec3 p[4] = {c - u - v, c + u - v, c + u + v, c - u + v};
  glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) d.vertices.push_back({p[i], n, uv[i], rgba(col)});
  d.indices.insert(d.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Triangle a, b, c counter-clockwise seen from outside; normal given.
void tri(MeshData& d, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 na, glm::vec3 nb,
         glm::vec3 nc, Color col) {
  uint32_t base = static_cast<uint32_t>(d.vertices.size());
  d.vertices.push_back({a, na, {0, 0}, rgba(col)});
  d.vertices.push_back({b, nb, {1, 0}, rgba(col)});
  d.vertices.push_back({c, nc, {0, 1}, rgba(col)});
  d.indices.insert(d.indices.end(), {base, base + 1, base + 2});
}

}  // namespace

MeshData box(glm::vec3 size, Color color) {
  MeshData d;
  d.name = "Box";
  glm::vec3 h = size * 0.5f;
  // Each face brings its own four corners, 24 in all, since a corner shared by three faces could
  // hold only one normal.
  quad(d, {h.x, 0, 0}, {1, 0, 0}, {0, 1, 0}, h.z, h.y, color);
  quad(d, {-h.x, 0, 0}, {-1, 0, 0}, {0, 1, 0}, h.z, h.y, color);
  quad(d, {0, h.y, 0}, {0, 1, 0}, {0, 0, 1}, h.x, h.z, color);
  quad(d, {0, -h.y, 0}, {0, -1, 0}, {0, 0, -1}, h.x, h.z, color);
  quad(d, {0, 0, h.z}, {0, 0, 1}, {0, 1, 0}, h.x, h.y, color);
  quad(d, {0, 0, -h.z}, {0, 0, -1}, {0, 1, 0}, h.x, h.y, color);
  return d;
}

MeshData plane(glm::vec2 size, Color color) {
  MeshData d;
  d.name = "Plane";
  quad(d, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, size.x * 0.5f, size.y * 0.5f, color);
  return d;
}

MeshData sphere(float radius, int segments, Color color) {
  MeshData d;
  d.name = "Sphere";
  // 16 segments give 8 rings. 3 segments would give 1, raised to 2 because a single ring joins
  // pole to pole and leaves no triangles.
  int seg = std::clamp(segments, 3, 256), rings = std::max(seg / 2, 2);
  for (int r = 0; r <= rings; ++r) {
    float phi = kTau * 0.5f * static_cast<float>(r) / static_cast<float>(rings);  // from the top
    // Runs up to and including seg: the last column lies on the first but has u = 1 instead of 0,
    // so a texture does not run backwards across the seam.
    for (int s = 0; s <= seg; ++s) {
      float th = kTau * static_cast<float>(s) / static_cast<float>(seg);
      glm::vec3 n{std::sin(phi) * std::sin(th), std::cos(phi), std::sin(phi) * std::cos(th)};
      d.vertices.push_back({n * radius,
                            n,
                            {static_cast<float>(s) / static_cast<float>(seg),
                             1.0f - static_cast<float>(r) / static_cast<float>(rings)},
                            rgba(color)});
    }
  }
  uint32_t row = static_cast<uint32_t>(seg + 1);
  for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r)
    for (uint32_t s = 0; s < static_cast<uint32_t>(seg); ++s) {
      // a and b lie on the upper row, c and e below them. With 16 segments a row is 17 long, so r
      // = 1, s = 2 gives 19, 20, 36, 37.
      uint32_t a = r * row + s, b = a + 1, c = a + row, e = c + 1;
      // Counter-clockwise seen from outside, as every mesh winds. At the
      // poles one of the pair has no area (two corners on the pole) and is
      // left out.
      if (r > 0) d.indices.insert(d.indices.end(), {a, b, c});
      if (r + 1 < static_cast<uint32_t>(rings)) d.indices.insert(d.indices.end(), {b, e, c});
    }
  return d;
}

MeshData cylinder(float radius, float height, int segments, Color color) {
  MeshData d;
  d.name = "Cylinder";
  int seg = std::clamp(segments, 3, 256);
  for (int s = 0; s < seg; ++s) {
    float t0 = kTau * static_cast<float>(s) / static_cast<float>(seg);
    float t1 = kTau * static_cast<float>(s + 1) / static_cast<float>(seg);
    // Both segments meeting at an edge get the same outward normal there, so the side shades round
    // although no vertices are shared.
    glm::vec3 n0{std::sin(t0), 0, std::cos(t0)}, n1{std::sin(t1), 0, std::cos(t1)};
    glm::vec3 a = n0 * radius, b = n1 * radius, up{0, height, 0};
    // Going from t0 to t1 runs right to left seen from outside.
    tri(d, b, a, a + up, n1, n0, n0, color);
    tri(d, b, a + up, b + up, n1, n0, n1, color);
    tri(d, up, b + up, a + up, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, color);
    tri(d, {0, 0, 0}, a, b, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}, color);
  }
  return d;
}

MeshData cone(float radius, float height, int segments, Color color) {
  MeshData d;
  d.name = "Cone";
  int seg = std::clamp(segments, 3, 256);
  // Side normals lean up by radius / height: radius 1 and height 2 give (1, 0.5), at right angles
  // to the slope's (-1, 2). The lower bound keeps a height of 0 from dividing by zero.
  float slope = radius / std::max(height, 1e-4f);
  for (int s = 0; s < seg; ++s) {
    float t0 = kTau * static_cast<float>(s) / static_cast<float>(seg);
    float t1 = kTau * static_cast<float>(s + 1) / static_cast<float>(seg);
    float tm = (t0 + t1) * 0.5f;
    glm::vec3 d0{std::sin(t0), 0, std::cos(t0)}, d1{std::sin(t1), 0, std::cos(t1)},
        dm{std::sin(tm), 0, std::cos(tm)};
    auto nrm = [&](glm::vec3 dir) { return glm::normalize(dir + glm::vec3(0, slope, 0)); };
    glm::vec3 a = d0 * radius, b = d1 * radius, top{0, height, 0};
    // The tip has no single normal, so each segment uses the one at its middle angle.
    tri(d, b, a, top, nrm(d1), nrm(d0), nrm(dm), color);
    tri(d, {0, 0, 0}, a, b, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}, color);
  }
  return d;
}

void append(MeshData& a, const MeshData& b, glm::vec3 offset) {
  uint32_t base = static_cast<uint32_t>(a.vertices.size());
  for (MeshVertex v : b.vertices) {
    v.position += offset;
    a.vertices.push_back(v);
  }
  // b's indices count from its own first vertex, so they shift by the vertices a held before.
  for (uint32_t i : b.indices) a.indices.push_back(base + i);
  // The old ranges cover only a's own indices and would leave b's out.
  a.submeshes.clear();
}

}  // namespace eng::shapes
