// An object that walks the navigation mesh. While active and enabled it is
// an agent of the Navigation service's crowd; disabling it, deactivating or
// destroying its object takes it out. Its object follows the agent (position
// and, turning at angular_speed, its heading); moving the object by hand puts
// the agent where it was moved (like warp()).
#pragma once

#include <cstdint>
#include <limits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/nav/nav_geometry.h"

namespace eng {

class Navigation;

class NavMeshAgent : public Component {
 public:
  NavMeshAgent() = default;
  NavMeshAgent(const NavMeshAgent& other);
  ~NavMeshAgent() override = default;

  // Plans a path to the point of the mesh nearest `target`. False (logged,
  // and the agent stays where it is) when the agent is not on the mesh or
  // the target is not finite or off the mesh.
  bool set_destination(glm::vec3 target);
  // The destination on the mesh (the requested point before one is found).
  glm::vec3 destination() const { return destination_; }
  // Forgets the path; the agent slows to a stop.
  void reset_path();

  // Along the path to the destination; infinity while the path is being
  // planned, 0 with no destination.
  float remaining_distance() const;
  bool path_pending() const;
  bool has_path() const;
  bool is_on_nav_mesh() const;
  // Crossing a NavLink (the crowd carries it across by itself).
  bool is_on_off_mesh_link() const;
  glm::vec3 velocity() const;

  // stop() holds the agent (it brakes) and keeps its path; resume() walks on.
  bool is_stopped() const { return stopped_; }
  void stop() { set_is_stopped(true); }
  void resume() { set_is_stopped(false); }
  void set_is_stopped(bool on);

  // Puts the agent on the mesh point nearest `position` at once. False
  // (logged, agent unmoved) when there is none near.
  bool warp(glm::vec3 position);

  // Settings. Values that are not finite or negative are refused (logged).
  float speed() const { return speed_; }
  void set_speed(float metres_per_second);
  float acceleration() const { return acceleration_; }
  void set_acceleration(float metres_per_second2);
  float angular_speed() const { return angular_speed_; }  // degrees per second
  void set_angular_speed(float degrees_per_second);
  float stopping_distance() const { return stopping_distance_; }
  void set_stopping_distance(float metres);
  // On: slows down before the destination. Off: full speed until within the
  // stopping distance, then it brakes at `acceleration`.
  bool auto_braking() const { return auto_braking_; }
  void set_auto_braking(bool on) { auto_braking_ = on; }
  float radius() const { return radius_; }
  void set_radius(float metres);
  float height() const { return height_; }
  void set_height(float metres);
  uint32_t area_mask() const { return area_mask_; }
  void set_area_mask(uint32_t mask);
  bool update_position = true;
  bool update_rotation = true;

  void hash_state(StateHasher& h) const override;

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  friend class Navigation;
  enum class Mode : uint8_t { Idle, Following, FinalApproach, Arrived };

  void push_params();

  Navigation* nav_ = nullptr;
  int index_ = -1;  // crowd slot, -1 when not in the crowd
  Mode mode_ = Mode::Idle;
  bool stopped_ = false;
  bool told_off_mesh_ = false;
  glm::vec3 destination_{0.0f};
  glm::vec3 written_{std::numeric_limits<float>::quiet_NaN()};  // position last given to the object
  glm::quat rotation_written_{0.0f, 0.0f, 0.0f, 0.0f};            // rotation last given to it
  float yaw_ = 0.0f;                                              // degrees

  float speed_ = 3.5f;
  float acceleration_ = 8.0f;
  float angular_speed_ = 120.0f;
  float stopping_distance_ = 0.0f;
  bool auto_braking_ = true;
  float radius_ = 0.5f;
  float height_ = 2.0f;
  uint32_t area_mask_ = kNavAllAreas;
};

}  // namespace eng
