/*
 * Turns a pose into one matrix per part and applies them to the vertices. part_matrices walks the
 * list once, parents first, and apply_pose runs each part's listed vertices through its matrix.
 */
#include "content/art/pose.h"

#include <glm/gtc/matrix_transform.hpp>

namespace content::art {

std::vector<eng::Mat4> part_matrices(const eng::MeshData& mesh, const Pose& pose) {
  std::vector<eng::Mat4> out(mesh.parts.size(), eng::Mat4(1.0f));
  for (size_t i = 0; i < mesh.parts.size(); ++i) {
    const eng::MeshPart& part = mesh.parts[i];
    const PartPose p = i < pose.size() ? pose[i] : PartPose{};
    eng::Mat4 local = glm::translate(eng::Mat4(1.0f), part.pivot + p.offset) *
                      glm::mat4_cast(glm::normalize(p.rotation)) *
                      glm::translate(eng::Mat4(1.0f), -part.pivot);
    // A later parent has no finished matrix yet; multiplying by it would use the identity
    // placeholder.
    const bool has_parent = part.parent >= 0 && static_cast<size_t>(part.parent) < i;
    out[i] = has_parent ? out[part.parent] * local : local;
  }
  return out;
}

eng::MeshData apply_pose(const eng::MeshData& mesh, const Pose& pose) {
  eng::MeshData out = mesh;
  const std::vector<eng::Mat4> m = part_matrices(mesh, pose);
  for (size_t i = 0; i < mesh.parts.size(); ++i) {
    const glm::mat3 turn(m[i]);
    for (uint32_t v : mesh.parts[i].vertices) {
      if (v >= out.vertices.size()) continue;
      // Read from the source mesh, so a vertex listed by two parts takes the later one's motion,
      // not both.
      const eng::MeshVertex& src = mesh.vertices[v];
      out.vertices[v].position = eng::Vec3(m[i] * eng::Vec4(src.position, 1.0f));
      out.vertices[v].normal = eng::safe_normalize(turn * src.normal);
    }
  }
  return out;
}

}  // namespace content::art
