// Position, rotation and scale of a scene object, local to its parent, with
// the world values derived on demand (cached until something above changes).
//
// Axes: +X right, +Y up, +Z forward. Euler angles are in degrees, applied
// roll (Z), then pitch (X), then yaw (Y), each reported in [0, 360).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

class GameObject;

enum class Space { Self, World };

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& game_object() const { return *owner_; }
  Transform* parent() const;

  // Local, relative to the parent.
  glm::vec3 local_position() const { return local_position_; }
  glm::quat local_rotation() const { return local_rotation_; }
  glm::vec3 local_scale() const { return local_scale_; }
  glm::vec3 local_euler_angles() const;
  void set_local_position(glm::vec3 p);
  void set_local_rotation(glm::quat q);
  void set_local_scale(glm::vec3 s);
  void set_local_euler_angles(glm::vec3 degrees);
  void set_local_pose(glm::vec3 p, glm::quat q);

  // World.
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 euler_angles() const;
  glm::vec3 lossy_scale() const;
  void set_position(glm::vec3 p);
  void set_rotation(glm::quat q);
  void set_euler_angles(glm::vec3 degrees);
  void set_pose(glm::vec3 p, glm::quat q);

  glm::vec3 forward() const;
  glm::vec3 right() const;
  glm::vec3 up() const;
  // Turns the object so that its forward axis points along `direction`.
  void set_forward(glm::vec3 direction);

  const glm::mat4& local_to_world() const;
  glm::mat4 world_to_local() const;
  glm::vec3 transform_point(glm::vec3 p) const;
  glm::vec3 transform_direction(glm::vec3 d) const;  // rotation only
  glm::vec3 transform_vector(glm::vec3 v) const;     // rotation and scale
  glm::vec3 inverse_transform_point(glm::vec3 p) const;
  glm::vec3 inverse_transform_direction(glm::vec3 d) const;

  void translate(glm::vec3 delta, Space space = Space::Self);
  void rotate(glm::vec3 euler_degrees, Space space = Space::Self);
  void rotate(glm::vec3 axis, float degrees, Space space = Space::Self);
  // Rotates the object (position and orientation) about an axis through a point.
  void rotate_around(glm::vec3 point, glm::vec3 axis, float degrees);
  void look_at(glm::vec3 target, glm::vec3 world_up = {0, 1, 0});

 private:
  friend class GameObject;
  void mark_dirty();
  void update_cache() const;

  GameObject* owner_;
  glm::vec3 local_position_{0.0f};
  glm::quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 local_scale_{1.0f};

  mutable bool dirty_ = true;
  mutable glm::mat4 world_matrix_{1.0f};
  mutable glm::quat world_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace eng
