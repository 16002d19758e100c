/*
 * Finds the axis-aligned box of a mesh's vertices; the indices are not consulted, so a vertex that
 * no triangle uses still widens the box.
 */
#include "engine/render/mesh_data.h"

#include <limits>

namespace eng {

glm::vec3 MeshData::bounds_min() const {
  if (vertices.empty()) return glm::vec3(0.0f);
  glm::vec3 m(std::numeric_limits<float>::max());
  for (auto& v : vertices) m = glm::min(m, v.position);
  return m;
}

glm::vec3 MeshData::bounds_max() const {
  if (vertices.empty()) return glm::vec3(0.0f);
  // lowest(), because min() is the smallest positive float and would win over negative
  // coordinates.
  glm::vec3 m(std::numeric_limits<float>::lowest());
  for (auto& v : vertices) m = glm::max(m, v.position);
  return m;
}

void MeshData::bounds(glm::vec3& lo, glm::vec3& hi) const {
  if (vertices.empty()) {
    lo = hi = glm::vec3(0.0f);
    return;
  }
  lo = glm::vec3(std::numeric_limits<float>::max());
  hi = glm::vec3(std::numeric_limits<float>::lowest());
  for (auto& v : vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
}

}  // namespace eng
