/*
 * Stores a pose relative to the parent and works out the world matrix and rotation only when they
 * are read. Local setters store the value and mark the subtree dirty; world setters convert
 * through the parent and end in the local ones. Reads go through update_cache(), which brings the
 * ancestors up to date first.
 */
#include "engine/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/math/math.h"

namespace eng {

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

// A dirty transform has only dirty ones below it, which is what allows the early return. It holds
// because update_cache() cleans the ancestors before the transform itself.
void Transform::mark_dirty() {
  if (dirty_) return;  // below here is dirty already
  dirty_ = true;
  for (GameObject* c : owner_->children()) c->transform().mark_dirty();
}

// Cleans the path up to the root and leaves siblings dirty. The rotation is combined apart from
// the matrix, which also carries scale.
void Transform::update_cache() const {
  if (!dirty_) return;
  glm::mat4 local = trs(local_position_, local_rotation_, local_scale_);
  if (const Transform* p = parent()) {
    world_matrix_ = p->local_to_world() * local;
    world_rotation_ = glm::normalize(p->rotation() * local_rotation_);
  } else {
    world_matrix_ = local;
    world_rotation_ = local_rotation_;
  }
  dirty_ = false;
}

// Angles are derived from the quaternion, so they may differ from those set: a yaw of -90 reads as
// 270.
glm::vec3 Transform::local_euler_angles() const { return euler_from_quat(local_rotation_); }

void Transform::set_local_position(glm::vec3 p) {
  local_position_ = p;
  mark_dirty();
}

void Transform::set_local_rotation(glm::quat q) {
  // Normalized so that rounding from repeated rotate() calls does not build up.
  local_rotation_ = glm::normalize(q);
  mark_dirty();
}

void Transform::set_local_scale(glm::vec3 s) {
  local_scale_ = s;
  mark_dirty();
}

void Transform::set_local_euler_angles(glm::vec3 degrees) { set_local_rotation(quat_from_euler(degrees)); }

void Transform::set_local_pose(glm::vec3 p, glm::quat q) {
  local_position_ = p;
  local_rotation_ = glm::normalize(q);
  mark_dirty();
}

const glm::mat4& Transform::local_to_world() const {
  update_cache();
  return world_matrix_;
}

glm::mat4 Transform::world_to_local() const { return glm::inverse(local_to_world()); }

glm::vec3 Transform::position() const { return glm::vec3(local_to_world()[3]); }

glm::quat Transform::rotation() const {
  update_cache();
  return world_rotation_;
}

glm::vec3 Transform::euler_angles() const { return euler_from_quat(rotation()); }

// Multiplies scales per axis and ignores the rotations between them, so it is exact only while the
// axes line up. A parent of (2,1,1) and a child of (1,3,1) give (2,3,1).
glm::vec3 Transform::lossy_scale() const {
  const Transform* p = parent();
  return p ? p->lossy_scale() * local_scale_ : local_scale_;
}

// The parent's matrix must be invertible, so no zero scale above. Under a parent at (10,0,0) with
// scale 2, world (14,0,0) becomes local (2,0,0).
void Transform::set_position(glm::vec3 p) {
  const Transform* parent_t = parent();
  set_local_position(parent_t ? glm::vec3(parent_t->world_to_local() * glm::vec4(p, 1.0f)) : p);
}

// World rotation is parent times local, so the parent's inverse goes on the left.
void Transform::set_rotation(glm::quat q) {
  const Transform* parent_t = parent();
  set_local_rotation(parent_t ? glm::inverse(parent_t->rotation()) * q : q);
}

void Transform::set_euler_angles(glm::vec3 degrees) { set_rotation(quat_from_euler(degrees)); }

void Transform::set_pose(glm::vec3 p, glm::quat q) {
  set_position(p);
  set_rotation(q);
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

void Transform::set_forward(glm::vec3 direction) { set_rotation(look_rotation(direction)); }

glm::vec3 Transform::transform_point(glm::vec3 p) const {
  return glm::vec3(local_to_world() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::transform_direction(glm::vec3 d) const { return rotation() * d; }

glm::vec3 Transform::transform_vector(glm::vec3 v) const {
  // A w of 0 leaves out the translation.
  return glm::vec3(local_to_world() * glm::vec4(v, 0.0f));
}

glm::vec3 Transform::inverse_transform_point(glm::vec3 p) const {
  return glm::vec3(world_to_local() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::inverse_transform_direction(glm::vec3 d) const {
  return glm::inverse(rotation()) * d;
}

// A Self delta is turned but not scaled, so its length is in world units.
void Transform::translate(glm::vec3 delta, Space space) {
  set_position(position() + (space == Space::Self ? transform_direction(delta) : delta));
}

void Transform::rotate(glm::vec3 euler_degrees, Space space) {
  glm::quat q = quat_from_euler(euler_degrees);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self) {
    set_local_rotation(local_rotation_ * q);
  } else {
    set_rotation(q * rotation());
  }
}

void Transform::rotate(glm::vec3 axis, float degrees, Space space) {
  glm::quat q = angle_axis(degrees, axis);
  if (space == Space::Self) {
    set_local_rotation(local_rotation_ * q);
  } else {
    set_rotation(q * rotation());
  }
}

// The offset from the point is turned, then the object itself. Half a turn about Y through the
// origin takes (0,0,2) to (0,0,-2).
void Transform::rotate_around(glm::vec3 point, glm::vec3 axis, float degrees) {
  glm::quat q = angle_axis(degrees, axis);
  set_position(point + q * (position() - point));
  set_rotation(q * rotation());
}

void Transform::look_at(glm::vec3 target, glm::vec3 world_up) {
  glm::vec3 dir = target - position();
  // A target closer than about 1e-6 gives no usable direction, so the rotation is kept.
  if (glm::dot(dir, dir) < 1e-12f) return;
  set_rotation(look_rotation(dir, world_up));
}

}  // namespace eng
