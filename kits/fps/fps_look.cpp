/*
 * Adds each frame's scaled look input to a stored yaw and pitch, lets the recoil decay, and turns
 * the object to the sum. The recoil stays apart from the angles, so it can settle without moving
 * the player's aim. In third person the angles still advance but the object is left unturned.
 */
#include "kits/fps/fps_look.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/math/math.h"
#include "kits/fps/fps_input.h"
#include "kits/player/first_person_player.h"

namespace kit {

namespace {
float finite_or(float v, float fallback) {
  return std::isfinite(v) ? v : fallback;
}
}  // namespace

FpsLook::FpsLook(const FpsLook& o)
    : Component(o),
      input(o.input),
      player(o.player),
      sensitivity(o.sensitivity),
      zoomSensitivity(o.zoomSensitivity),
      minimumY(o.minimumY),
      maximumY(o.maximumY),
      recoilRecovery(o.recoilRecovery) {}

void FpsLook::awake() {
  reset_rotation_bases();
}

void FpsLook::reset_rotation_bases() {
  glm::vec3 e = transform().euler_angles();
  rotationX = eng::repeat(e.y, 360.0f);
  // Euler x grows downwards and rotationY upwards, hence the minus: an x of 350 is a delta of -10
  // and gives a pitch of 10.
  rotationY = eng::clamp(-eng::delta_angle(0.0f, e.x), minimumY, maximumY);
}

void FpsLook::set_angles(float yaw_degrees, float pitch_degrees) {
  rotationX = eng::repeat(finite_or(yaw_degrees, rotationX), 360.0f);
  rotationY =
      eng::clamp(eng::delta_angle(0.0f, finite_or(pitch_degrees, rotationY)), minimumY, maximumY);
  write_rotation();
}

void FpsLook::write_rotation() {
  // The limit applies to the sum: a pitch of 84 with a climb of 3 shows as 85.
  float pitch = eng::clamp(rotationY + recoilY, minimumY, maximumY);
  transform().set_rotation(eng::quat_from_euler({-pitch, rotationX + recoilX, 0.0f}));
}

void FpsLook::update() {
  if (!input && player) input = player->input;
  if (!input) return;
  // Refreshing here gives this frame's input whichever component updates first.
  input->refresh();
  float dt = engine().time().delta_time();
  bool dead = player && player->dead;
  bool zoomed = player && player->zoomed;

  float s = finite_or(sensitivity, 1.0f) * (zoomed ? finite_or(zoomSensitivity, 1.0f) : 1.0f);
  float dx = dead ? 0.0f : finite_or(input->lookX, 0.0f) * s;
  float dy = dead ? 0.0f : finite_or(input->lookY, 0.0f) * s;
  horizontalDelta = dx;
  inputY = dy;
  rotationX = eng::repeat(rotationX + dx, 360.0f);
  rotationY = eng::clamp(rotationY + dy, minimumY, maximumY);

  // The view climb settles back.
  float k = std::min(1.0f, std::max(0.0f, finite_or(recoilRecovery, 0.0f)) * dt);
  recoilX -= recoilX * k;
  recoilY -= recoilY * k;
  if (!std::isfinite(recoilX) || !std::isfinite(recoilY)) clear_recoil();

  if (!thirdPerson) write_rotation();
}

}  // namespace kit
