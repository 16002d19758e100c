/*
 * Steps a forward probe through three stages of shrinking length, using the static follow and
 * detach flags to tell the rest of the game when the camera should let go. The stages run in order
 * within one physics step, so a receiver already 25 m ahead passes the 2000 m and the 30 m probe
 * at once, while one at 500 m passes only the first and waits for the gap to close.
 */
#include "game/weapons/bulletRayHit.h"

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/render/lines.h"
#include "game/weapons/Gun.h"
#include "game/weapons/follow.h"
#include "kits/actioncam/hit_receiver.h"

namespace {

enum class Probe { Nothing, Receiver, Other };

// The ray stops at its first obstacle, so a wall in front of a receiver counts as Other.
Probe probe(const eng::PhysicsWorld& physics, glm::vec3 from, glm::vec3 forward, float length) {
  auto hit = physics.raycast(from, forward, length, eng::kAllLayers);
  if (!hit) return Probe::Nothing;
  return kit::find_receiver(hit->game_object) ? Probe::Receiver : Probe::Other;
}

}  // namespace

void bulletRayHit::start() {
  // The flag is static and outlives the object; clearing it here keeps an earlier bullet's detach
  // from carrying over.
  Gun::camDetachChk = false;
}

void bulletRayHit::TargetClose() {
  engine().destroy(game_object());
}

void bulletRayHit::fixed_update() {
  if (!follow::followChk) return;
  auto* physics = engine().find_service<eng::PhysicsWorld>();
  if (!physics) return;
  const glm::vec3 from = transform().position();
  const glm::vec3 forward = transform().forward();
  eng::Engine& e = engine();
  if (!firstDetecte) {
    eng::debug::draw_ray(e, from, forward * 20.0f, eng::Color{1, 0, 0, 1});
    switch (probe(*physics, from, forward, 2000.0f)) {
      case Probe::Receiver:
        firstDetecte = true;
        break;
      case Probe::Other:
        // Unlike the two later stages, this one leaves camDetachChk as it was.
        follow::followChk = false;
        return;
      case Probe::Nothing:
        break;
    }
  }
  if (firstDetecte && follow::followChk) {
    eng::debug::draw_ray(e, from, forward * 20.0f, eng::Color{0, 0, 1, 1});
    switch (probe(*physics, from, forward, 30.0f)) {
      case Probe::Receiver:
        runningDetect = true;
        TargetClose();
        break;
      case Probe::Other:
        Gun::camDetachChk = true;
        follow::followChk = false;
        return;
      case Probe::Nothing:
        break;
    }
  }
  // The destroyed() test keeps an object that TargetClose has just removed from probing again in
  // the same step.
  if (runningDetect && follow::followChk && !game_object().destroyed()) {
    eng::debug::draw_ray(e, from, forward * 20.0f, eng::Color{0, 1, 0, 1});
    switch (probe(*physics, from, forward, 5.0f)) {
      case Probe::Receiver:
        hitTarget = true;
        break;
      case Probe::Other:
        Gun::camDetachChk = true;
        follow::followChk = false;
        break;
      case Probe::Nothing:
        break;
    }
  }
}
