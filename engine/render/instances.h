// Many copies of one mesh drawn together (a forest, a meadow, rocks):
// poses relative to this object's transform. Culled one by one against
// each camera's view and `cull_distance`, and drawn in one instanced call
// per material.
#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace eng {

class MeshInstances : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
  std::vector<std::shared_ptr<Material>> materials;
  float cull_distance = 0.0f;  // 0: as far as the camera sees
  bool cast_shadows = true;
  bool receive_shadows = true;

  const std::vector<glm::mat4>& poses() const { return poses_; }
  void set_poses(std::vector<glm::mat4> poses) { poses_ = std::move(poses), ++version_; }
  void add(const glm::mat4& pose) { poses_.push_back(pose), ++version_; }
  void add(glm::vec3 position, float yaw_degrees, float scale);
  void clear() { poses_.clear(), ++version_; }
  uint64_t version() const { return version_; }

 private:
  std::vector<glm::mat4> poses_;
  uint64_t version_ = 1;
};

}  // namespace eng
