#include "kits/player/first_person_player.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"

namespace kit {

namespace {

float finite_or(float v, float fallback) {
  return std::isfinite(v) ? v : fallback;
}

// Degrees in (-180, 180].
float signed_degrees(float a) {
  return eng::delta_angle(0.0f, a);
}

}  // namespace

FirstPersonPlayer::FirstPersonPlayer(const FirstPersonPlayer& o)
    : Component(o), input(o.input), camera(o.camera), radius(o.radius), height(o.height),
      slope_limit(o.slope_limit), step_offset(o.step_offset), eye_height(o.eye_height),
      walk_speed(o.walk_speed), sprint_speed(o.sprint_speed), gravity(o.gravity),
      jump_height(o.jump_height), max_pitch(o.max_pitch), head_bob(o.head_bob),
      bob_amount(o.bob_amount), bob_steps_per_metre(o.bob_steps_per_metre),
      hitPoints(o.hitPoints) {}

FirstPersonPlayer& FirstPersonPlayer::create(eng::Scene& scene, std::string name) {
  eng::GameObject& root = scene.create(std::move(name));
  root.add_component<eng::CharacterController>();
  eng::GameObject& eye = scene.create("Main Camera", &root);
  eye.set_tag("MainCamera");
  eye.add_component<eng::Camera>();
  auto& player = root.add_component<FirstPersonPlayer>();
  player.camera = &eye;
  return player;
}

void FirstPersonPlayer::awake() {
  controller_ = game_object().get_component<eng::CharacterController>();
  if (!controller_) controller_ = &game_object().add_component<eng::CharacterController>();
  apply_capsule();
  if (!camera) {
    if (auto* cam = game_object().get_component_in_children<eng::Camera>(true);
        cam && &cam->game_object() != &game_object()) {
      camera = &cam->game_object();
    } else {
      eng::GameObject& eye = engine().create("Main Camera", &game_object());
      eye.set_tag("MainCamera");
      eye.add_component<eng::Camera>();
      camera = &eye;
    }
  }
  glm::vec3 e = transform().euler_angles();
  set_look(e.y, e.x);
}

void FirstPersonPlayer::on_enable() {
  vertical_speed_ = 0.0f;
}

void FirstPersonPlayer::apply_capsule() {
  if (!controller_) return;
  radius = finite_or(radius, 0.4f);
  height = finite_or(height, 1.8f);
  controller_->set_radius(radius);
  controller_->set_height(height);
  controller_->set_slope_limit(slope_limit);
  controller_->set_step_offset(step_offset);
  controller_->set_center({0.0f, std::max(controller_->height(), 2 * controller_->radius()) * 0.5f, 0.0f});
}

void FirstPersonPlayer::set_look(float yaw_degrees, float pitch_degrees) {
  float limit = eng::clamp(finite_or(max_pitch, 85.0f), 0.0f, 89.0f);
  yaw_ = eng::repeat(finite_or(yaw_degrees, yaw_), 360.0f);
  pitch_ = eng::clamp(signed_degrees(finite_or(pitch_degrees, pitch_)), -limit, limit);
  write_pose();
}

void FirstPersonPlayer::teleport(glm::vec3 position, glm::vec3 euler_degrees) {
  transform().set_position(position);
  transform().set_euler_angles(euler_degrees);
  take_outside_moves();
}

void FirstPersonPlayer::take_outside_moves() {
  if (!written_) return;
  glm::vec3 p = transform().position();
  if (glm::length(p - written_position_) > 1e-4f) {
    vertical_speed_ = 0.0f;
    jumping = false;
    written_position_ = p;
  }
  if (eng::angle(transform().rotation(), written_rotation_) > 0.01f) {
    glm::vec3 e = transform().euler_angles();
    set_look(e.y, e.x);
  }
}

void FirstPersonPlayer::write_pose() {
  transform().set_rotation(eng::angle_axis(yaw_, eng::kVecUp));
  written_rotation_ = transform().rotation();
  written_position_ = transform().position();
  written_ = true;
  if (camera && camera->is_child_of(game_object())) {
    float bob = 0.0f;
    if (head_bob && std::isfinite(bob_amount)) bob = std::sin(bob_phase_) * bob_amount;
    camera->transform().set_local_pose({0.0f, finite_or(eye_height, 1.6f) + bob, 0.0f},
                                       eng::angle_axis(pitch_, eng::kVecRight));
  }
}

void FirstPersonPlayer::update() {
  if (!controller_) return;
  take_outside_moves();
  PlayerInput& in = find_player_input(*this, input);
  float dt = engine().time().delta_time();

  // Look.
  glm::vec2 look = in.look();
  yaw_ = eng::repeat(yaw_ + look.x, 360.0f);
  float limit = eng::clamp(finite_or(max_pitch, 85.0f), 0.0f, 89.0f);
  pitch_ = eng::clamp(pitch_ - look.y, -limit, limit);

  // Walk.
  glm::vec2 m = in.move();
  inputX = m.x;
  inputY = m.y;
  bool was_grounded = controller_->is_grounded();
  bool wants_sprint = in.sprint() && m.y > 0.1f;
  float speed = wants_sprint ? sprint_speed : walk_speed;
  speed = std::max(0.0f, finite_or(speed, 0.0f));
  glm::vec3 wish = eng::angle_axis(yaw_, eng::kVecUp) * glm::vec3(m.x, 0.0f, m.y);
  glm::vec3 horizontal = wish * speed;

  // Fall and jump.
  float g = std::max(0.0f, finite_or(gravity, 20.0f));
  if (was_grounded && vertical_speed_ <= 0.0f) {
    vertical_speed_ = -1.0f;  // keeps the feet on slopes going down
    jumping = false;
    if (in.jump_pressed()) {
      vertical_speed_ = std::sqrt(2.0f * g * std::max(0.0f, finite_or(jump_height, 0.0f)));
      jumping = vertical_speed_ > 0.0f;
    }
  } else {
    vertical_speed_ -= g * dt;
  }

  glm::vec3 before = transform().position();
  uint8_t flags = controller_->move((horizontal + eng::kVecUp * vertical_speed_) * dt);
  if ((flags & eng::kCollidedAbove) && vertical_speed_ > 0.0f) vertical_speed_ = 0.0f;
  grounded = controller_->is_grounded();
  if (grounded && vertical_speed_ < 0.0f) jumping = false;
  velocity_ = controller_->velocity();
  glm::vec3 step = transform().position() - before;
  float walked = glm::length(glm::vec2(step.x, step.z));
  float flat_speed = dt > 0.0f ? walked / dt : 0.0f;
  moving = glm::length(m) > 0.05f && flat_speed > 0.2f;
  sprintActive = wants_sprint && moving;

  // Head bob: a step's rise and fall while walking on the ground, settling
  // back to the middle when standing.
  if (head_bob && grounded && moving) {
    bob_phase_ += walked * finite_or(bob_steps_per_metre, 0.0f) * 2.0f * eng::kPi;
    bob_phase_ = std::fmod(bob_phase_, 2.0f * eng::kPi);
  } else if (bob_phase_ != 0.0f) {
    // Ease to the nearest rest point of the cycle (0 or pi).
    float target = bob_phase_ < eng::kPi * 0.5f   ? 0.0f
                   : bob_phase_ < eng::kPi * 1.5f ? eng::kPi
                                                  : 2.0f * eng::kPi;
    bob_phase_ = eng::move_towards(bob_phase_, target, dt * 6.0f);
    if (bob_phase_ == 2.0f * eng::kPi || bob_phase_ == eng::kPi) bob_phase_ = 0.0f;
  }
  write_pose();
}

}  // namespace kit
