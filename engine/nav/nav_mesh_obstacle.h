// Something agents steer around: a cylinder or a box, standing on the mesh
// where its object is. It takes part in the crowd's avoidance as an agent
// that never moves (the mesh itself is not cut), so agents walk around it,
// and a disabled obstacle lets them through. A box counts as the cylinder
// around its footprint.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace eng {

class Navigation;

class NavMeshObstacle : public Component {
 public:
  enum class Shape { Cylinder, Box };

  NavMeshObstacle() = default;
  NavMeshObstacle(const NavMeshObstacle& other)
      : Component(other), shape(other.shape), radius(other.radius), height(other.height),
        size(other.size), center(other.center) {}

  Shape shape = Shape::Cylinder;
  float radius = 0.5f;          // cylinder
  float height = 2.0f;          // cylinder
  glm::vec3 size{1.0f};         // box, full size
  glm::vec3 center{0.0f};       // offset in the object's frame

  // The radius the crowd sees (scaled by the object).
  float footprint_radius() const;
  bool in_crowd() const { return index_ >= 0; }

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  friend class Navigation;
  Navigation* nav_ = nullptr;
  int index_ = -1;
  glm::vec3 placed_{0.0f};  // where the crowd agent was last put
};

}  // namespace eng
