// Builds low-poly, flat-shaded meshes out of closed convex pieces (boxes,
// ellipsoids, tapered tubes). Every face gets its own vertices, so normals
// are the face normals and each face carries one colour, which is the look
// the game's art goes for.
//
// Winding: counter-clockwise seen from outside, as the renderer culls. In
// our left-handed frame that makes cross(b - a, c - a) of every triangle
// (a, b, c) point into the solid, opposite to the vertex normal (the
// engine's own shapes and terrain wind the same way).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/math/math.h"
#include "engine/render/mesh_data.h"

namespace content::art {

using eng::Quat;
using eng::Vec2;
using eng::Vec3;
using eng::Vec4;

// Colour of a face from its centre and outward normal (mesh space).
using Paint = std::function<Vec4(Vec3 centre, Vec3 normal)>;

// Rotation that takes +Y onto `dir` (any length but zero).
Quat rotation_from_up(Vec3 dir);

class MeshBuilder {
 public:
  explicit MeshBuilder(std::string name);

  // Starts a part (something animation turns); faces added afterwards
  // belong to it until the next begin_part/set_part. Returns its index.
  // A parent must already exist, so parents always come before children.
  int begin_part(const std::string& name, int parent, Vec3 pivot);
  // Adds to an existing part again (-1: no part).
  void set_part(int index);
  int part_index(const std::string& name) const;

  void set_color(Vec4 color);
  void set_paint(Paint paint);

  // One flat convex polygon; `inside` is any point inside the solid the
  // face belongs to and decides which way it faces.
  void add_face(std::span<const Vec3> ring, Vec3 inside);

  void add_box(Vec3 centre, Vec3 half, Quat rotation = eng::kQuatIdentity);
  void add_ellipsoid(Vec3 centre, Vec3 radii, Quat rotation = eng::kQuatIdentity, int segments = 8,
                     int rings = 5);
  // A tube from `a` to `b` with elliptical ends (x: radius across, y: radius
  // along `side`, which is turned to be square to the axis). A zero end
  // radius makes a cone.
  void add_tube(Vec3 a, Vec3 b, Vec2 radius_a, Vec2 radius_b, int sides = 6,
                Vec3 side = Vec3(0.0f, 0.0f, 1.0f));
  void add_tube(Vec3 a, Vec3 b, float radius_a, float radius_b, int sides = 6) {
    add_tube(a, b, Vec2(radius_a), Vec2(radius_b), sides);
  }

  // Moves every vertex added so far (used to put a model on the ground).
  void translate(Vec3 delta);

  size_t vertex_count() const { return mesh_.vertices.size(); }
  eng::MeshData finish();

 private:
  eng::MeshData mesh_;
  int part_ = -1;
  Paint paint_;
};

// Small helpers for paints.
Vec4 rgb(float r, float g, float b);
Vec4 mix(Vec4 a, Vec4 b, float t);
// A hash of a 3D cell in [0, 1], for noise-like patterns that stay
// deterministic (no trig, no platform-dependent functions).
float cell_hash(int x, int y, int z, uint32_t seed);

}  // namespace content::art
