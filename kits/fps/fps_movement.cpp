/*
 * Drives the character capsule from the player's input. Each update first checks whether something
 * else moved the object since the last written position, then settles stance and sprint, moves the
 * capsule once and reads back where it ended up. Stance and sprint run before the move, so they
 * work with `grounded` and `moving` from the previous update. Landing, fall damage and footsteps
 * come after it, from the distance really covered. A dead player skips all of this except gravity.
 */
#include "kits/fps/fps_movement.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/state_hash.h"
#include "engine/math/math.h"
#include "engine/physics/physics_world.h"
#include "kits/fps/fps_input.h"
#include "kits/fps/fps_look.h"
#include "kits/fps/fps_sights.h"
#include "kits/fps/fps_weapon.h"
#include "kits/fps/fps_weapon_switcher.h"
#include "kits/player/first_person_player.h"

namespace kit {

namespace {

float finite_or(float v, float fallback) {
  return std::isfinite(v) ? v : fallback;
}

// The fall that still counts as a step down, not as being airborne.
constexpr float kStepFall = 0.05f;

}  // namespace

FpsMovement::FpsMovement(const FpsMovement& o)
    : Component(o),
      radius(o.radius),
      standingHeight(o.standingHeight),
      crouchHeight(o.crouchHeight),
      proneHeight(o.proneHeight),
      slopeLimit(o.slopeLimit),
      stepOffset(o.stepOffset),
      standingCamHeight(o.standingCamHeight),
      crouchCamHeight(o.crouchCamHeight),
      proneCamHeight(o.proneCamHeight),
      walkSpeed(o.walkSpeed),
      sprintSpeed(o.sprintSpeed),
      crouchSpeed(o.crouchSpeed),
      proneSpeed(o.proneSpeed),
      backwardSpeedMult(o.backwardSpeedMult),
      gravity(o.gravity),
      jumpHeight(o.jumpHeight),
      heightSmoothSpeed(o.heightSmoothSpeed),
      leanDistance(o.leanDistance),
      leanSpeed(o.leanSpeed),
      sprintReload(o.sprintReload),
      forwardSprintOnly(o.forwardSprintOnly),
      allowProne(o.allowProne),
      fallDamageHeight(o.fallDamageHeight),
      fallDamageMult(o.fallDamageMult),
      jumpSound(o.jumpSound),
      landSound(o.landSound),
      footstepSound(o.footstepSound),
      strideLength(o.strideLength) {}

eng::GameObject* FpsMovement::mainObj() const {
  return main_obj_.get();
}

// Before a controller is found, this falls back to the last height applied.
float FpsMovement::capsuleHeight() const {
  return controller_ ? controller_->height() : capsule_height_;
}

void FpsMovement::awake() {
  controller_ = game_object().get_component<eng::CharacterController>();
  if (!controller_) controller_ = &game_object().add_component<eng::CharacterController>();
  player_ = game_object().get_component<FirstPersonPlayer>();
  main_obj_ = game_object().parent();
  apply_capsule(standingHeight);
  midPos = finite_or(standingCamHeight, 1.6f);
  // Only extra height counts: a 2.0 m capsule gives 0.2, a 1.7 m one gives 0.
  playerHeightMod = std::max(0.0f, finite_or(standingHeight, 1.8f) - 1.8f);
  yaw_ = eng::repeat(transform().euler_angles().y, 360.0f);
}

void FpsMovement::on_enable() {
  vertical_speed_ = 0.0f;
  fallingDistance = 0.0f;
  // The fall is measured from here, so height from before the component was enabled does not
  // count.
  airborne_top_ = transform().position().y;
}

void FpsMovement::apply_capsule(float height) {
  if (!controller_) return;
  float r = std::max(0.05f, finite_or(radius, 0.4f));
  // A capsule cannot be shorter than its two end spheres, so with a radius of 0.4 the height never
  // goes below 0.8.
  float h = std::max(2.0f * r, finite_or(height, 1.8f));
  if (controller_->radius() != r) controller_->set_radius(r);
  if (controller_->height() != h) {
    controller_->set_height(h);
    // Half the height keeps the capsule's bottom at the object's origin, so the feet stay put when
    // the stance changes.
    controller_->set_center({0.0f, h * 0.5f, 0.0f});
  }
  controller_->set_slope_limit(slopeLimit);
  controller_->set_step_offset(std::min(stepOffset, h * 0.5f));
  capsule_height_ = h;
}

void FpsMovement::teleport(glm::vec3 position, float yaw_degrees) {
  transform().set_position(position);
  yaw_ = eng::repeat(finite_or(yaw_degrees, yaw_), 360.0f);
  transform().set_rotation(eng::angle_axis(yaw_, eng::kVecUp));
  if (player_ && player_->look) player_->look->set_angles(yaw_, 0.0f);
  // The pose is written first, so this call sees the new position as an outside move, forgets the
  // fall and stamps the time.
  take_outside_moves();
}

// Compares the object with the position this component last wrote. A difference above 0.1 mm ends
// any jump or fall and restarts the fall height here. The very first call has nothing to compare
// with, so it only records the position and returns false, without stamping a teleport.
bool FpsMovement::take_outside_moves() {
  glm::vec3 p = transform().position();
  if (written_ && glm::length(p - written_position_) <= 1e-4f) return false;
  bool moved = written_;
  written_position_ = p;
  written_ = true;
  vertical_speed_ = 0.0f;
  jumping = false;
  fallingDistance = 0.0f;
  airborne_top_ = p.y;
  if (moved) {
    teleportTime = engine().time().time();
    // The look takes the new facing from the object.
    float y = transform().euler_angles().y;
    if (std::fabs(eng::delta_angle(y, yaw_)) > 0.01f) {
      yaw_ = eng::repeat(y, 360.0f);
      if (player_ && player_->look) player_->look->set_angles(yaw_, player_->look->rotationY);
    }
  }
  return moved;
}

void FpsMovement::play(const std::shared_ptr<const eng::AudioClip>& clip, float volume) {
  if (!clip) return;
  auto* source = game_object().get_component<eng::AudioSource>();
  if (!source) source = &game_object().add_component<eng::AudioSource>();
  source->play_one_shot(clip, volume);
}

// Crouch and prone toggle; standing up again needs the room above.
void FpsMovement::update_stance(FpsInput& in, float dt) {
  // Sweeps a sphere from the top of the present capsule up to the wanted height: rising from 1.1
  // to 1.8 checks 0.7 m. The sphere is a tenth narrower than the capsule so that walls touching
  // its sides do not count as a ceiling. Without a physics world there is always room.
  auto room_to = [&](float height) {
    auto* world = engine().find_service<eng::PhysicsWorld>();
    if (!world || !controller_) return true;
    float r = controller_->radius() * 0.9f;
    glm::vec3 from = transform().position() + eng::kVecUp * (capsuleHeight() - r);
    float reach = height - capsuleHeight();
    if (reach <= 0.0f) return true;
    auto hit = world->sphere_cast(from, r, eng::kVecUp, reach, eng::kAllLayers,
                                  eng::QueryTriggers::Ignore);
    return !hit || hit->collider == controller_.get();
  };
  if (in.pronePress && allowProne && grounded) {
    if (prone) {
      if (room_to(finite_or(standingHeight, 1.8f)))
        prone = false, crouched = false, proneRisen = true;
    } else {
      prone = true;
      crouched = false;
    }
  }
  // From prone this button rises only to a crouch, which needs less room than standing.
  if (in.crouchPress && grounded) {
    if (prone) {
      if (room_to(finite_or(crouchHeight, 1.1f))) prone = false, crouched = true;
    } else if (crouched) {
      if (room_to(finite_or(standingHeight, 1.8f))) crouched = false;
    } else {
      crouched = true;
    }
  }
  // Jumping from a crouch or prone stands up first.
  if (in.jumpPress && (crouched || prone) && grounded) {
    // The flags are cleared before update tests them for the jump, so the same press can also
    // leave the ground. Without room the stance stays and the jump is refused.
    if (room_to(finite_or(standingHeight, 1.8f))) {
      if (prone) proneRisen = true;
      crouched = prone = false;
    }
  }
  if (in.sprintHold && crouched && !prone && in.moveY > 0.1f &&
      room_to(finite_or(standingHeight, 1.8f)))
    crouched = false;

  float h = prone ? proneHeight : crouched ? crouchHeight : standingHeight;
  float cam = prone ? proneCamHeight : crouched ? crouchCamHeight : standingCamHeight;
  // The capsule takes its new height at once, while the eye below closes a share of the remaining
  // distance each frame.
  apply_capsule(h);
  float speed = std::max(0.0f, finite_or(heightSmoothSpeed, 8.0f));
  midPos = eng::lerp(midPos, finite_or(cam, 1.6f), std::min(1.0f, speed * dt));
  if (proneRisen && std::fabs(midPos - standingCamHeight) < 0.05f) proneRisen = false;
  // Going prone again in the middle of rising ends the rise; a crouch leaves it running.
  if (crouched || prone) proneRisen = proneRisen && !prone;
}

void FpsMovement::update_sprint(FpsInput& in) {
  bool zoomed = player_ && player_->zoomed;
  bool reloading = player_ && player_->sights && player_->sights->reloading;
  canRun = !crouched && !prone && !holdingBreath && !lowerGunForClimb && grounded;
  // A cancelled sprint stays cancelled until the button is released, otherwise it would resume on
  // the next frame.
  if (!in.sprintHold) cancelSprint = false;

  // The reload button during a sprint that cannot reload: the weapon may
  // start the reload, and the sprint stops until the button is let go.
  if (in.reloadPress && sprintActive && !sprintReload && player_ && player_->weapons)
    if (FpsWeapon* w = player_->weapons->CurrentWeapon(); w && w->CheckForReload())
      cancelSprint = true;

  bool forward_ok = forwardSprintOnly ? in.moveY > 0.1f : (in.moveX != 0.0f || in.moveY != 0.0f);
  bool wants = in.sprintHold && forward_ok && canRun && !cancelSprint && !zoomed &&
               !(reloading && !sprintReload);
  // Provisional, as `moving` is still last frame's; update sets it again after the move.
  sprintActive = wants && moving;
  if (!wants) sprintActive = false;
  wants_sprint_ = wants;
}

void FpsMovement::update() {
  if (!controller_) return;
  if (!player_) player_ = game_object().get_component<FirstPersonPlayer>();
  // Must come before this update writes the position, or an outside move would be lost.
  take_outside_moves();
  if (player_ && player_->dead) {
    // The fallen hunter only falls.
    sprintActive = moving = jumping = false;
    inputX = inputY = leanAmt = leanPos = 0.0f;
    float dt = engine().time().delta_time();
    if (controller_->is_grounded() && vertical_speed_ <= 0.0f)
      vertical_speed_ = -1.0f;
    else
      vertical_speed_ -= std::max(0.0f, finite_or(gravity, 20.0f)) * dt;
    controller_->move(eng::kVecUp * vertical_speed_ * dt);
    grounded = controller_->is_grounded();
    written_position_ = transform().position();
    return;
  }
  FpsInput* in =
      player_ && player_->input ? player_->input.get() : game_object().get_component<FpsInput>();
  if (!in) return;
  in->refresh();
  float dt = engine().time().delta_time();

  // Facing: the look object's yaw (in an idle third-person orbit it keeps still).
  if (player_ && player_->look)
    yaw_ = eng::repeat(player_->look->transform().euler_angles().y, 360.0f);

  inputX = eng::clamp(finite_or(in->moveX, 0.0f), -1.0f, 1.0f);
  inputY = eng::clamp(finite_or(in->moveY, 0.0f), -1.0f, 1.0f);
  update_stance(*in, dt);
  update_sprint(*in);

  // Prone wins over crouched, and crouched over sprinting. The factors below multiply: crouching
  // backwards gives 2.0 * 0.75 = 1.5 m/s.
  float speed = prone           ? proneSpeed
                : crouched      ? crouchSpeed
                : wants_sprint_ ? sprintSpeed
                                : walkSpeed;
  if (holdingBreath) speed *= 0.6f;
  if (inputY < 0.0f) speed *= finite_or(backwardSpeedMult, 1.0f);
  speed = std::max(0.0f, finite_or(speed, 0.0f));
  glm::vec2 m{inputX, inputY};
  // Only longer input is shortened, so diagonals are no faster than straight lines while a
  // half-pushed stick still walks slowly.
  if (glm::length(m) > 1.0f) m = glm::normalize(m);
  glm::vec3 wish = eng::angle_axis(yaw_, eng::kVecUp) * glm::vec3(m.x, 0.0f, m.y);

  // Lean: only standing or crouched, not sprinting.
  float lean_target = 0.0f;
  if (!sprintActive && !prone)
    lean_target = (in->leanRightHold ? 1.0f : 0.0f) - (in->leanLeftHold ? 1.0f : 0.0f);
  // At 4 per second a full lean takes a quarter of a second. Holding both lean buttons gives a
  // target of 0.
  leanAmt =
      eng::move_towards(leanAmt, lean_target, std::max(0.0f, finite_or(leanSpeed, 4.0f)) * dt);
  leanPos = leanAmt * finite_or(leanDistance, 0.35f);

  // Fall and jump.
  float g = std::max(0.0f, finite_or(gravity, 20.0f));
  bool was_grounded = controller_->is_grounded();
  if (was_grounded && vertical_speed_ <= 0.0f) {
    vertical_speed_ = -1.0f;  // keeps the feet on slopes going down
    if (in->jumpPress && !crouched && !prone) {
      // The launch speed that reaches the wanted height, from v² = 2gh: 1 m at a gravity of 20
      // needs about 6.3 m/s.
      vertical_speed_ = std::sqrt(2.0f * g * std::max(0.0f, finite_or(jumpHeight, 0.0f)));
      jumping = vertical_speed_ > 0.0f;
      if (jumping) play(jumpSound, 0.6f);
    }
  } else {
    vertical_speed_ -= g * dt;
  }

  glm::vec3 before = transform().position();
  uint8_t flags = controller_->move((wish * speed + eng::kVecUp * vertical_speed_) * dt);
  // Hitting a ceiling ends the rise, so the fall begins at once instead of hanging there until
  // gravity has used up the speed.
  if ((flags & eng::kCollidedAbove) && vertical_speed_ > 0.0f) vertical_speed_ = 0.0f;
  glm::vec3 after = transform().position();
  grounded = controller_->is_grounded();
  velocity_ = controller_->velocity();

  // Falling distance: how far below the top of the flight it is now.
  if (grounded) {
    float fallen = airborne_top_ - after.y;
    if (!was_grounded_ && fallen > kStepFall) {
      play(landSound, std::clamp(0.3f + fallen * 0.15f, 0.3f, 1.0f));
      // With the default settings a fall of 8 m is 2 m over the limit and costs 16 hit points'
      // worth of damage. A limit that is not finite becomes so large that falls do not hurt.
      float over = fallen - finite_or(fallDamageHeight, 1e9f);
      if (over > 0.0f && player_)
        player_->ApplyDamage(over * finite_or(fallDamageMult, 0.0f), nullptr, false);
    }
    if (vertical_speed_ <= 0.0f) jumping = false;
    // Following the ground while standing makes a walk off a ledge count from the ledge's height.
    airborne_top_ = after.y;
    fallingDistance = 0.0f;
  } else {
    airborne_top_ = std::max(airborne_top_, after.y);
    fallingDistance = std::max(0.0f, airborne_top_ - after.y);
  }
  was_grounded_ = grounded;

  glm::vec3 step = after - before;
  float walked = glm::length(glm::vec2(step.x, step.z));
  float flat_speed = dt > 0.0f ? walked / dt : 0.0f;
  // Uses the distance really covered, so pushing against a wall does not count as moving and plays
  // no footsteps.
  moving = glm::length(m) > 0.05f && flat_speed > 0.2f;
  sprintActive = wants_sprint_ && moving;
  bool have_steps = footstepSound || !footstepSounds.empty();
  if (grounded && moving && have_steps && strideLength > 0.0f) {
    stride_ += walked;
    // Sprinting lengthens the stride by 1.3: with the default 1.8 m, a step sounds every 2.34 m.
    if (stride_ >= strideLength * (sprintActive ? 1.3f : 1.0f)) {
      stride_ = 0.0f;
      const auto& clip =
          footstepSounds.empty() ? footstepSound : footstepSounds[step_++ % footstepSounds.size()];
      play(clip, crouched || prone ? 0.15f : sprintActive ? 0.5f : 0.3f);
    }
  }

  transform().set_rotation(eng::angle_axis(yaw_, eng::kVecUp));
  // Recorded after the component's own move, so the next update's comparison does not take it for
  // a teleport.
  written_position_ = transform().position();
  written_ = true;
}

void FpsMovement::hash_state(eng::StateHasher& h) const {
  h.add(transform().position());
  h.add(yaw_), h.add(vertical_speed_), h.add(fallingDistance), h.add(midPos), h.add(leanAmt);
  h.add(sprintActive), h.add(crouched), h.add(prone), h.add(jumping), h.add(grounded),
      h.add(moving);
}

}  // namespace kit
