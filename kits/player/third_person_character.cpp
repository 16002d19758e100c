/*
 * Walks a capsule by player input and trails it with a camera. Each frame update() turns the stick
 * into a world direction using the camera's heading, turns the body toward it, moves the
 * CharacterController and takes the animation values from the distance really covered. awake() has
 * to come first, since it finds or adds the components that update() works with. The orbit camera
 * places itself in late_update() from its target's position, its own two angles and a sphere cast.
 * The two classes share only the references that create() links.
 */
#include "kits/player/third_person_character.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/math/math.h"
#include "engine/nav/navigation.h"
#include "engine/render/camera.h"

namespace kit {

namespace {

// Replaces NaN and infinity only. A finite negative value passes through, so callers that need a
// range clamp the result.
float finite_or(float v, float fallback) {
  return std::isfinite(v) ? v : fallback;
}

// A vertical direction leaves nothing to normalise, which camera_relative() detects by the length.
glm::vec3 flat(glm::vec3 v) {
  return eng::safe_normalize(glm::vec3(v.x, 0.0f, v.z));
}

}  // namespace

// --- ThirdPersonCharacter ----------------------------------------------------

ThirdPersonCharacter::ThirdPersonCharacter(const ThirdPersonCharacter& o)
    : Component(o),
      input(o.input),
      camera(o.camera),
      radius(o.radius),
      height(o.height),
      slope_limit(o.slope_limit),
      step_offset(o.step_offset),
      walk_speed(o.walk_speed),
      run_speed(o.run_speed),
      turn_speed(o.turn_speed),
      gravity(o.gravity),
      animator(o.animator),
      trigger_collider(o.trigger_collider) {}

// Links the pair both ways but keeps them as separate objects, so turning the body doesn't swing
// the camera.
ThirdPersonCharacter& ThirdPersonCharacter::create(eng::Scene& scene, std::string name) {
  eng::GameObject& root = scene.create(std::move(name));
  auto& character = root.add_component<ThirdPersonCharacter>();
  eng::GameObject& cam = scene.create("Character Camera");
  cam.add_component<eng::Camera>();
  auto& orbit = cam.add_component<OrbitCamera>();
  orbit.target = &root;
  character.camera = &cam;
  return character;
}

void ThirdPersonCharacter::awake() {
  eng::GameObject& o = game_object();
  controller_ = o.get_component<eng::CharacterController>();
  if (!controller_) controller_ = &o.add_component<eng::CharacterController>();
  // The settings are copied here once; changing radius or height later doesn't resize the capsule.
  controller_->set_radius(finite_or(radius, 0.3f));
  controller_->set_height(finite_or(height, 1.8f));
  controller_->set_slope_limit(slope_limit);
  controller_->set_step_offset(step_offset);
  // Lifts the capsule so its bottom sits at the object's origin: height 1.8 puts the centre at
  // 0.9. Its two caps set a least height, so radius 1 counts as 2 high and gives 1.
  controller_->set_center(
      {0.0f, std::max(controller_->height(), 2 * controller_->radius()) * 0.5f, 0.0f});
  body_ = o.get_component<eng::Rigidbody>();
  if (!body_) {
    // Only a body added here is made kinematic. One that came with the object keeps its setup, and
    // update() handles it.
    body_ = &o.add_component<eng::Rigidbody>();
    body_->set_is_kinematic(true);
    body_->set_use_gravity(false);
  }
  if (!animator) animator = o.get_component_in_children<eng::Animator>(true);
  obstacle_ = o.get_component<eng::NavMeshObstacle>();
  if (!obstacle_ && engine().find_service<eng::Navigation>()) set_obstacle_enabled(true);
}

void ThirdPersonCharacter::set_kinematic(bool on) {
  if (body_) body_->set_is_kinematic(on);
}

void ThirdPersonCharacter::set_obstacle_enabled(bool on) {
  if (!obstacle_) {
    if (!on) return;
    auto& ob = game_object().add_component<eng::NavMeshObstacle>();
    // The controller's size is preferred because awake() has already replaced non-finite settings
    // there.
    ob.radius = controller_ ? controller_->radius() : radius;
    ob.height = controller_ ? controller_->height() : height;
    obstacle_ = &ob;
    return;
  }
  obstacle_->set_enabled(on);
}

// Sets the trigger on the first call only. Nothing in this class clears dead_, but a copy starts
// alive because the copy constructor leaves it out.
void ThirdPersonCharacter::die() {
  if (!dead_ && animator) animator->set_trigger("die");
  dead_ = true;
  forward_ = turn_ = 0.0f;
  moving = false;
}

// Keeps the length of the stick vector, as both axes are unit length and at right angles. With the
// camera facing +x, stick up gives (1, 0, 0) and stick right gives (0, 0, -1).
glm::vec3 ThirdPersonCharacter::camera_relative(glm::vec2 m) const {
  eng::GameObject* cam = camera.get();
  if (!cam)
    if (eng::Camera* main = eng::Camera::main(engine())) cam = &main->game_object();
  glm::vec3 fwd = cam ? flat(cam->transform().forward()) : eng::kVecForward;
  if (glm::length(fwd) < 0.5f && cam) fwd = flat(cam->transform().up());  // looking straight down
  if (glm::length(fwd) < 0.5f) fwd = eng::kVecForward;
  glm::vec3 right = glm::cross(eng::kVecUp, fwd);  // left-handed: right = up x forward
  return fwd * m.y + right * m.x;
}

void ThirdPersonCharacter::update() {
  if (!controller_) return;
  // Latched in dead_, so the character stays dead after the animator's trigger is reset.
  if (!dead_ && animator && animator->has_parameter("die") && animator->get_trigger("die"))
    dead_ = true;
  float dt = engine().time().delta_time();
  glm::vec3 wish{0.0f};
  bool run = false;
  // When dead, wish stays zero but the rest of the update still runs, so a character that dies in
  // the air falls to the ground.
  if (!dead_) {
    PlayerInput& in = find_player_input(*this, input);
    wish = camera_relative(in.move());
    run = in.sprint();
  }
  float amount = std::min(1.0f, glm::length(wish));
  float speed = std::max(0.0f, finite_or(run ? run_speed : walk_speed, 0.0f));

  // Turn toward where it is going.
  float turn = 0.0f;
  if (amount > 1e-3f) {
    float yaw = transform().euler_angles().y;
    // Yaw is measured from +z toward +x, hence atan2(x, z): a wish of (1, 0, 0) gives 90 degrees.
    float target = std::atan2(wish.x, wish.z) * eng::kRad2Deg;
    float left = eng::delta_angle(yaw, target);
    turn = eng::clamp(left / 90.0f, -1.0f, 1.0f);
    // At 540 degrees per second a 60 Hz frame turns at most 9. A negative step would turn it away
    // from the target.
    float step = std::max(0.0f, finite_or(turn_speed, 0.0f)) * dt;
    transform().set_rotation(
        eng::angle_axis(eng::move_towards_angle(yaw, target, step), eng::kVecUp));
  }

  float g = std::max(0.0f, finite_or(gravity, 20.0f));
  // On the ground a small downward speed replaces the accumulated fall and keeps the capsule
  // pressed down. Stepping off a ledge therefore starts at -1, and half a second at gravity 20
  // brings it to about -11.
  if (controller_->is_grounded() && vertical_speed_ <= 0.0f)
    vertical_speed_ = -1.0f;
  else
    vertical_speed_ -= g * dt;

  glm::vec3 before = transform().position();
  // The wish keeps the stick's length, so half a push at walk_speed 2 moves at 1 metre per second.
  controller_->move((wish * speed + eng::kVecUp * vertical_speed_) * dt);
  grounded = controller_->is_grounded();
  // Measures the real displacement, not the wish: pushing against a wall reads as standing still.
  glm::vec3 step = transform().position() - before;
  float flat_speed = dt > 0.0f ? glm::length(glm::vec2(step.x, step.z)) / dt : 0.0f;
  moving = !dead_ && flat_speed > 0.1f;
  float top = std::max(finite_or(run_speed, 0.0f), 1e-3f);
  // The run speed is the scale even when walking, so 2 out of 5 gives 0.4.
  forward_ = dead_ ? 0.0f : eng::clamp01(flat_speed / top);
  turn_ = dead_ ? 0.0f : turn;
  // A non-kinematic body would otherwise carry its own velocity on top of the controller's move.
  if (body_ && !body_->is_kinematic()) body_->set_velocity(glm::vec3(0.0f));
  animate();
}

void ThirdPersonCharacter::animate() {
  if (!animator) return;
  animator->set_float("Forward", forward_);
  animator->set_float("Turn", turn_);
  animator->set_bool("Grounded", grounded);
}

// --- OrbitCamera -------------------------------------------------------------

OrbitCamera::OrbitCamera(const OrbitCamera& o)
    : Component(o),
      target(o.target),
      input(o.input),
      distance(o.distance),
      min_distance(o.min_distance),
      pivot_height(o.pivot_height),
      min_pitch(o.min_pitch),
      max_pitch(o.max_pitch),
      follow_smooth_time(o.follow_smooth_time),
      zoom_smooth_time(o.zoom_smooth_time),
      collision_radius(o.collision_radius),
      collision_mask(o.collision_mask),
      yaw_(o.yaw_),
      pitch_(o.pitch_) {}

void OrbitCamera::set_angles(float yaw_degrees, float pitch_degrees) {
  float lo = finite_or(min_pitch, -30.0f), hi = finite_or(max_pitch, 70.0f);
  if (lo > hi) std::swap(lo, hi);
  yaw_ = eng::repeat(finite_or(yaw_degrees, yaw_), 360.0f);
  // Wraps the pitch to within half a turn before clamping, so 350 counts as -10 instead of hitting
  // the upper limit.
  pitch_ = eng::clamp(eng::delta_angle(0.0f, finite_or(pitch_degrees, pitch_)), lo, hi);
}

void OrbitCamera::start() {
  if (target) set_angles(target->transform().euler_angles().y, pitch_);
  snap();
}

void OrbitCamera::snap() {
  place(0.0f, true);
}

void OrbitCamera::late_update() {
  if (!target) return;
  PlayerInput& in = find_player_input(*this, input);
  glm::vec2 look = in.look();
  // Positive pitch looks down, so a positive look.y lowers it.
  set_angles(yaw_ + look.x, pitch_ - look.y);
  // placed_ is still false if there was no target at start(); the first frame with one then jumps
  // instead of gliding in.
  place(engine().time().delta_time(), !placed_);
}

// Needs a target, which place() has checked. The result lies between 0 and the wanted distance.
float OrbitCamera::clear_distance(glm::vec3 pivot, glm::vec3 back) const {
  float want = std::max(0.0f, finite_or(distance, 4.0f));
  auto* world = engine().find_service<eng::PhysicsWorld>();
  if (!world || want <= 0.0f) return want;
  float r = std::max(0.0f, finite_or(collision_radius, 0.25f));
  // Start outside the target's own capsule, and look past anything of its.
  float skip = 0.0f;
  if (auto* cc = target->get_component<eng::CharacterController>())
    skip = cc->radius() * std::max(std::fabs(target->transform().lossy_scale().x),
                                   std::fabs(target->transform().lossy_scale().z)) +
           r;
  // Hits are compared by root, so anything in the target's whole hierarchy is looked past.
  eng::GameObject& mine = target->root();
  float from = std::min(skip, want);
  for (int i = 0; i < 4 && from < want; ++i) {
    auto hit = world->sphere_cast(pivot + back * from, r, back, want - from, collision_mask,
                                  eng::QueryTriggers::Ignore);
    if (!hit) return want;
    // Stops 0.05 short of the obstacle: a start at 0.55 and a hit after 1.2 give 1.7.
    if (hit->root != &mine) return std::max(0.0f, from + hit->distance - 0.05f);
    // The extra 0.05 guarantees progress even when the hit distance is zero.
    from += std::max(hit->distance, 0.0f) + 0.05f;
  }
  return want;
}

void OrbitCamera::place(float dt, bool instant) {
  if (!target) return;
  glm::vec3 head = target->transform().position() + eng::kVecUp * finite_or(pivot_height, 1.6f);
  if (instant || dt <= 0.0f)
    pivot_ = head, pivot_velocity_ = glm::vec3(0.0f);
  else
    pivot_ = eng::smooth_damp(pivot_, head, pivot_velocity_, follow_smooth_time, dt);
  glm::quat rot = eng::quat_from_euler({pitch_, yaw_, 0.0f});
  glm::vec3 back = -(rot * eng::kVecForward);
  float clear = clear_distance(pivot_, back);
  // min_distance gives way to walls: with 0.4 set but only 0.2 clear, the floor is 0.2.
  float floor = std::min(std::max(0.0f, finite_or(min_distance, 0.0f)), clear);
  // A negative current_distance_ means no distance has been set yet.
  if (instant || current_distance_ < 0.0f || clear < current_distance_) {
    current_distance_ = clear;  // pull in at once: never through the wall
    zoom_velocity_ = 0.0f;
  } else if (dt > 0.0f) {
    current_distance_ =
        eng::smooth_damp(current_distance_, clear, zoom_velocity_, zoom_smooth_time, dt);
  }
  current_distance_ = std::max(current_distance_, floor);
  transform().set_pose(pivot_ + back * current_distance_, rot);
  placed_ = true;
}

}  // namespace kit
