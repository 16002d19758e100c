/*
 * Turns the object by a fixed step each frame while canRotate holds; hitting the water ground
 * clears that flag and disables the animation found in awake.
 */
#include "game/vehicles/BodyRotate.h"

#include "engine/anim/animation.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"

void BodyRotate::awake() {
  anim = game_object().get_component<eng::Animation>();
}

void BodyRotate::update() {
  if (canRotate) transform().rotate(transform().forward(), 5.0f, eng::Space::World);
}

void BodyRotate::on_collision_enter(const eng::Collision& collision) {
  // Without an object there is no name to read below.
  if (!collision.game_object) return;
  const std::string& name = collision.game_object->name();
  eng::log::info("{}collll", name);
  if (name != "PlaneWaterGround") return;
  canRotate = false;
  if (anim) anim->set_enabled(false);
}
