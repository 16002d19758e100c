/*
 * Poses the camera late in each frame from a target vehicle: on a marker object of the car, at a
 * fixed scene object, on one of a list of views, or at a smoothed point behind the car. set_target
 * finds the markers by name, and apply loads the views and offsets. place takes the chosen mode if
 * its object exists and otherwise falls through to the views and then the chase.
 */
#include "kits/vehicle_camera/follow_camera.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/math/math.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"

namespace kit {

namespace {

// Depth first: a child's whole subtree is searched before its next sibling, and the root's own
// name is not tested.
eng::GameObject* FindBelow(eng::GameObject& root, std::string_view name) {
  for (eng::GameObject* c : root.children()) {
    if (c->name() == name) return c;
    if (eng::GameObject* deeper = FindBelow(*c, name)) return deeper;
  }
  return nullptr;
}

float Finite(float v, float fallback) {
  return std::isfinite(v) ? v : fallback;
}

}  // namespace

void VehicleFollowCamera::awake() {
  if (!main_camera) main_camera = game_object().get_component<eng::Camera>();
}

void VehicleFollowCamera::set_target(eng::GameObject* car) {
  target = car;
  target_body = car ? car->get_component<eng::Rigidbody>() : nullptr;
  hood_camera = car ? FindBelow(*car, "HoodCamera") : nullptr;
  wheel_camera = car ? FindBelow(*car, "WheelCamera") : nullptr;
  fixed_camera = nullptr;
  if (eng::Engine* e = engine_if_running()) fixed_camera = e->find("FixedCamera");
  // Makes the next late_update jump to the new target instead of gliding over from the old one.
  placed_ = false;
}

void VehicleFollowCamera::apply(const CameraViewSetting& s) {
  views = s.cameraViews;
  distance = s.distance;
  height = s.height;
  angle = s.Angle;
  if (view_index > static_cast<int>(views.size())) view_index = 0;
}

void VehicleFollowCamera::snap() {
  place(0.0f, true);
}

// Index 0 is the chase view and index n is views[n - 1], so with two views the key steps 0, 1, 2
// and back to 0.
void VehicleFollowCamera::change_camera_key() {
  ++view_index;
  if (view_index > static_cast<int>(views.size())) view_index = 0;
}

void VehicleFollowCamera::late_update() {
  if (!target) return;
  if (engine().input().key_down(kChangeCameraKey)) change_camera_key();
  place(engine().time().delta_time(), !placed_);
}

// Pulls the camera in to 0.3 short of an obstacle. The ray runs 0.3 past the goal so that a wall
// just behind it counts too: with a goal 6 away, a hit at 6.2 puts the camera at 5.9.
glm::vec3 VehicleFollowCamera::ClearOf(glm::vec3 from, glm::vec3 to) const {
  auto* world = engine().find_service<eng::PhysicsWorld>();
  glm::vec3 way = to - from;
  float length = glm::length(way);
  if (!world || length < 1e-3f) return to;
  way /= length;
  eng::GameObject* mine = target ? &target->root() : nullptr;
  for (const eng::RaycastHit& hit :
       world->raycast_all(from, way, length + 0.3f, collision_mask, eng::QueryTriggers::Ignore)) {
    // The ray starts at the car, so hits on its own hierarchy are skipped.
    if (hit.root == mine) continue;
    return from + way * std::max(0.0f, hit.distance - 0.3f);
  }
  return to;
}

void VehicleFollowCamera::place(float dt, bool instant) {
  if (!target) return;
  eng::Transform& car = target->transform();
  eng::Transform& me = transform();
  auto pose_of = [&](const eng::Ref<eng::GameObject>& marker) {
    me.set_pose(marker->transform().position(), marker->transform().rotation());
  };
  // Returns without touching the pose or placed_.
  if (mode == FollowMode::Inside) return;  // the interior's own camera draws
  if (mode == FollowMode::Hood && hood_camera) return pose_of(hood_camera), void(placed_ = true);
  if (mode == FollowMode::Wheel && wheel_camera) return pose_of(wheel_camera), void(placed_ = true);
  if (mode == FollowMode::Fixed && fixed_camera) {
    me.set_position(fixed_camera->transform().position());
    if (fixed_tracking)
      me.set_rotation(eng::look_rotation(car.position() - me.position()));
    else
      me.set_rotation(fixed_camera->transform().rotation());
    placed_ = true;
    return;
  }
  if (view_index > 0 && view_index <= static_cast<int>(views.size()) && views[view_index - 1]) {
    pose_of(views[view_index - 1]);
    placed_ = true;
    return;
  }
  // Behind the car's heading, not its pitch or roll: a bump does not shake the view.
  glm::vec3 fwd = car.forward();
  fwd.y = 0.0f;
  fwd = eng::safe_normalize(fwd);
  // A car pointing straight up or down has no flat heading, so a fixed one stands in.
  if (glm::length(fwd) < 0.5f) fwd = eng::kVecForward;
  const float back = std::max(0.5f, Finite(distance, 6.5f) + Finite(extra_distance, 0.0f));
  const float up = Finite(height, 2.4f);
  const glm::vec3 pivot = car.position() + eng::kVecUp * 1.2f;
  glm::vec3 want = car.position() - fwd * back + eng::kVecUp * up;
  // A jump or a zero time step goes straight to the goal and drops the old smoothing speed, which
  // would otherwise carry into the next frame.
  if (instant || dt <= 0.0f) {
    velocity_ = glm::vec3(0.0f);
  } else {
    want = eng::smooth_damp(me.position(), want, velocity_, follow_smooth_time, dt);
  }
  // Done after smoothing, because the smoothed point can itself end up behind a wall.
  want = ClearOf(pivot, want);
  me.set_position(want);
  const glm::vec3 look = eng::safe_normalize(pivot - want);
  // With the camera pulled right onto the pivot there is no direction to look along, so the car's
  // heading is used.
  glm::quat rot = eng::look_rotation(glm::length(look) > 0.5f ? look : fwd);
  // Down by `angle` beyond looking at the car's roof line.
  const float tilt = Finite(angle, 0.0f);
  // Multiplied on the right, so the tilt turns about the camera's own right axis, not the world's.
  if (std::fabs(tilt) > 1e-3f) rot = rot * eng::angle_axis(tilt, eng::kVecRight);
  me.set_rotation(rot);
  placed_ = true;
}

}  // namespace kit
