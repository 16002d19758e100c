/*
 * Ties the offer to reach to contact with an object tagged "Player". The button only makes the
 * offer; the reach itself is ended by a message when contact ends.
 */
#include "game/vehicles/IKActivation.h"

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"

namespace {

// A contact may carry no object, so that is tested before the tag.
bool is_player(const eng::Collision& c) {
  return c.game_object && c.game_object->compare_tag("Player");
}

}  // namespace

void IKActivation::on_collision_enter(const eng::Collision& collision) {
  eng::log::info("Activation for IK");
  if (!is_player(collision) || !activation) return;
  if (eng::GameObject* marker = game_object().child(0)) marker->set_active(false);
  if (ikButton) ikButton->set_active(true);
}

void IKActivation::on_collision_exit(const eng::Collision& collision) {
  if (is_player(collision) && activation) {
    if (player) player->send_message("setIk", false, eng::MessageOptions::DontRequireReceiver);
    if (eng::GameObject* marker = game_object().child(0)) marker->set_active(true);
  }
  if (ikButton) ikButton->set_active(false);
}
