/*
 * Turns boxes, ellipsoids and tubes into flat-shaded triangles. The shape methods compute corner
 * points and hand each polygon to add_face with a point inside the solid; add_face cleans the
 * ring, turns it outward, asks the current paint for a colour and appends vertices and indices.
 * The current part and paint are shared state, so they must be set before the faces they apply to.
 * finish() hands over the mesh and leaves the builder ready for another.
 */
#include "content/art/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace content::art {

namespace {

constexpr float kMinArea2 = 1e-14f;  // squared doubled area below which a face is dropped

// Sums over the edges, so a few corners in line do no harm. The result points by ring order and is
// twice the polygon's area long: a unit square in x/y run from (0,0) via (1,0) gives (0, 0, 2).
Vec3 newell_normal(std::span<const Vec3> ring) {
  Vec3 n(0.0f);
  for (size_t i = 0; i < ring.size(); ++i) {
    const Vec3& a = ring[i];
    const Vec3& b = ring[(i + 1) % ring.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

// Two unit vectors square to `axis` and to each other; the first lies as
// close to `side` as it can.
void basis(Vec3 axis, Vec3 side, Vec3& u, Vec3& v) {
  Vec3 s = side - axis * glm::dot(side, axis);
  // Nothing is left of a side that runs along the axis. A tube along +Z with the default side +Z
  // lands here and gets v = +Y, u = +X.
  if (glm::dot(s, s) < 1e-8f) {
    s = std::abs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    s -= axis * glm::dot(s, axis);
  }
  v = glm::normalize(s);
  u = glm::cross(v, axis);
}

}  // namespace

Quat rotation_from_up(Vec3 dir) {
  return eng::from_to_rotation(Vec3(0, 1, 0), eng::safe_normalize(dir));
}

MeshBuilder::MeshBuilder(std::string name) {
  mesh_.name = std::move(name);
  paint_ = [](Vec3, Vec3) { return Vec4(1.0f); };
}

int MeshBuilder::begin_part(const std::string& name, int parent, Vec3 pivot) {
  eng::MeshPart part;
  part.name = name;
  // Checked before the push, so a part cannot name itself or a later one as parent; such an index
  // makes it a root.
  part.parent = (parent >= 0 && parent < static_cast<int>(mesh_.parts.size())) ? parent : -1;
  part.pivot = pivot;
  mesh_.parts.push_back(std::move(part));
  part_ = static_cast<int>(mesh_.parts.size()) - 1;
  return part_;
}

void MeshBuilder::set_part(int index) {
  part_ = (index >= 0 && index < static_cast<int>(mesh_.parts.size())) ? index : -1;
}

int MeshBuilder::part_index(const std::string& name) const {
  for (size_t i = 0; i < mesh_.parts.size(); ++i)
    if (mesh_.parts[i].name == name) return static_cast<int>(i);
  return -1;
}

void MeshBuilder::set_color(Vec4 color) {
  paint_ = [color](Vec3, Vec3) { return color; };
}

void MeshBuilder::set_paint(Paint paint) {
  // An empty function is ignored: add_face calls paint_ unchecked, and the constructor gives it
  // white to start with.
  if (paint) paint_ = std::move(paint);
}

void MeshBuilder::add_face(std::span<const Vec3> input, Vec3 inside) {
  // Drop repeated corners (a cone's tip makes them).
  std::vector<Vec3> ring;
  ring.reserve(input.size());
  for (const Vec3& p : input) {
    if (!ring.empty() && glm::distance(ring.back(), p) < 1e-6f) continue;
    ring.push_back(p);
  }
  while (ring.size() > 1 && glm::distance(ring.front(), ring.back()) < 1e-6f) ring.pop_back();
  // A cone's side quad gets here with three corners, as its two tip points merged; fewer than
  // three span no face.
  if (ring.size() < 3) return;

  Vec3 n = newell_normal(ring);
  if (glm::dot(n, n) < kMinArea2) return;
  Vec3 centre(0.0f);
  for (const Vec3& p : ring) centre += p;
  centre /= static_cast<float>(ring.size());
  // Callers may list corners in either direction, since the ring is flipped here when its normal
  // points toward the inside.
  if (glm::dot(n, centre - inside) < 0.0f) {
    std::reverse(ring.begin(), ring.end());
    n = -n;
  }
  n = glm::normalize(n);

  const Vec4 color = paint_(centre, n);
  const uint32_t base = static_cast<uint32_t>(mesh_.vertices.size());
  // Texture coordinates: planar, on the two axes the face spans most.
  const Vec3 an = glm::abs(n);
  for (const Vec3& p : ring) {
    eng::MeshVertex v;
    v.position = p;
    v.normal = n;
    v.color = color;
    if (an.x >= an.y && an.x >= an.z)
      v.uv = Vec2(p.z, p.y);
    else if (an.y >= an.z)
      v.uv = Vec2(p.x, p.z);
    else
      v.uv = Vec2(p.x, p.y);
    mesh_.vertices.push_back(v);
    if (part_ >= 0)
      mesh_.parts[part_].vertices.push_back(static_cast<uint32_t>(mesh_.vertices.size() - 1));
  }
  // A fan from corner 0: a quad becomes (0, 2, 1) and (0, 3, 2). Slivers are skipped, though their
  // vertices stay.
  for (uint32_t i = 1; i + 1 < ring.size(); ++i) {
    const Vec3 e = glm::cross(ring[i] - ring[0], ring[i + 1] - ring[0]);
    if (glm::dot(e, e) < kMinArea2) continue;
    // The ring runs clockwise seen from outside in glm's cross-product
    // sense; reversed, it is counter-clockwise on a left-handed screen.
    mesh_.indices.insert(mesh_.indices.end(), {base, base + i + 1, base + i});
  }
}

void MeshBuilder::add_box(Vec3 c, Vec3 h, Quat r) {
  Vec3 corner[8];
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i pick the sign of x, y and z: corner 5 is (+x, -y, +z).
    Vec3 l((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    corner[i] = c + r * l;
  }
  static constexpr int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                       {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (auto& f : kFaces) {
    Vec3 ring[4] = {corner[f[0]], corner[f[1]], corner[f[2]], corner[f[3]]};
    add_face(ring, c);
  }
}

void MeshBuilder::add_ellipsoid(Vec3 c, Vec3 radii, Quat r, int segments, int rings) {
  segments = std::clamp(segments, 3, 64);
  rings = std::clamp(rings, 2, 32);
  auto point = [&](int ring, int seg) {
    const float lat = eng::kPi * static_cast<float>(ring) / static_cast<float>(rings);
    const float lon = 2.0f * eng::kPi * static_cast<float>(seg) / static_cast<float>(segments);
    Vec3 l(std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon));
    return c + r * (l * radii);
  };
  for (int i = 0; i < rings; ++i) {
    for (int j = 0; j < segments; ++j) {
      // At the poles two corners coincide and add_face reduces the quad to a triangle.
      Vec3 ring[4] = {point(i, j), point(i, j + 1), point(i + 1, j + 1), point(i + 1, j)};
      add_face(ring, c);
    }
  }
}

void MeshBuilder::add_tube(Vec3 a, Vec3 b, Vec2 ra, Vec2 rb, int sides, Vec3 side) {
  sides = std::clamp(sides, 3, 64);
  const Vec3 d = b - a;
  if (glm::dot(d, d) < 1e-12f) return;
  const Vec3 axis = glm::normalize(d);
  Vec3 u, v;
  basis(axis, side, u, v);
  std::vector<Vec3> ring_a(sides), ring_b(sides);
  for (int i = 0; i < sides; ++i) {
    // The half step turns four sides into a box-like section with corners at 45 degrees, so its
    // half height is 0.707 of the radius.
    const float t = 2.0f * eng::kPi * (static_cast<float>(i) + 0.5f) / static_cast<float>(sides);
    const float cs = std::cos(t), sn = std::sin(t);
    ring_a[i] = a + u * (cs * ra.x) + v * (sn * ra.y);
    ring_b[i] = b + u * (cs * rb.x) + v * (sn * rb.y);
  }
  // The inside point sits on the axis, nearer the wider end so a cone's
  // faces still see it behind them.
  const float wa = ra.x + ra.y, wb = rb.x + rb.y;
  // Equal ends give 0.5 of the way; a cone with its tip at b gives 0.25, one with its tip at a
  // 0.75.
  const Vec3 inside = a + d * (wb / std::max(wa + wb, 1e-9f) * 0.5f + 0.25f);
  for (int i = 0; i < sides; ++i) {
    const int k = (i + 1) % sides;
    Vec3 quad[4] = {ring_a[i], ring_a[k], ring_b[k], ring_b[i]};
    add_face(quad, inside);
  }
  if (wa > 0.0f) add_face(ring_a, inside);
  if (wb > 0.0f) add_face(ring_b, inside);
}

void MeshBuilder::translate(Vec3 delta) {
  for (auto& v : mesh_.vertices) v.position += delta;
  // Pivots move along, or the parts would turn about their old places.
  for (auto& p : mesh_.parts) p.pivot += delta;
}

eng::MeshData MeshBuilder::finish() {
  eng::MeshData out = std::move(mesh_);
  out.submeshes = {eng::SubMesh{0, static_cast<uint32_t>(out.indices.size())}};
  mesh_ = eng::MeshData{};
  mesh_.name = out.name;
  part_ = -1;
  return out;
}

Vec4 rgb(float r, float g, float b) {
  return Vec4(eng::clamp01(r), eng::clamp01(g), eng::clamp01(b), 1.0f);
}

Vec4 mix(Vec4 a, Vec4 b, float t) {
  return a + (b - a) * eng::clamp01(t);
}

float cell_hash(int x, int y, int z, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B9u;
  h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<uint32_t>(y) * 0xC2B2AE35u;
  h = (h << 11) | (h >> 21);
  h ^= static_cast<uint32_t>(z) * 0x27D4EB2Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  // Keeps 24 bits, which a float holds exactly, so the largest result is 16777215 / 16777216, just
  // below 1.
  return static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
}

}  // namespace content::art
