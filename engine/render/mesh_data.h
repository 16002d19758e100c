// A mesh on the CPU side: what procedural art produces and the renderer
// uploads. Positions in metres in the object's own frame (+X right, +Y up,
// +Z forward); triangles wind counter-clockwise seen from the outside. Mind
// that this frame is left-handed: for such a triangle (a, b, c) the plain
// formula cross(b - a, c - a) points INTO the solid; the outward normal is
// cross(c - a, b - a).
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace eng {

struct MeshVertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec2 uv{0.0f};
  glm::vec4 color{1.0f};  // vertex colour, multiplied with the material's
};

// A range of indices drawn with one material (material slot = index in
// the renderer's material list).
struct SubMesh {
  uint32_t first_index = 0;
  uint32_t index_count = 0;
};

// A named transform inside a mesh that animation moves (a leg, the head,
// a door): vertices listed in `vertices` turn about `pivot`.
struct MeshPart {
  std::string name;
  int parent = -1;        // index of the parent part, -1 for the root
  glm::vec3 pivot{0.0f};  // in mesh space
  std::vector<uint32_t> vertices;
};

struct MeshData {
  std::string name;
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<SubMesh> submeshes;  // empty: one submesh covering everything
  std::vector<MeshPart> parts;     // empty: a rigid mesh

  // Axis-aligned bounds of the vertices (zero size when empty).
  glm::vec3 bounds_min() const;
  glm::vec3 bounds_max() const;
  // Both in one pass.
  void bounds(glm::vec3& lo, glm::vec3& hi) const;
};

}  // namespace eng
