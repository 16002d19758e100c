/*
 * Hurts the first-person player and plays a sound when a tagged collider enters, once the tag, the
 * damage amount and the hunt's state have passed; start fills in the player and audio source left
 * unset.
 */
#include "game/animals/Cage_Player_Health.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "game/flow/GameController.h"
#include "kits/player/first_person_player.h"

void Cage_Player_Health::start() {
  if (!player_) player_ = engine().find_object_of_type<kit::FirstPersonPlayer>(true);
  if (!_audio) _audio = game_object().get_component<eng::AudioSource>();
}

void Cage_Player_Health::on_trigger_enter(eng::Collider& other) {
  eng::GameObject& entered = other.game_object();
  if (!entered.compare_tag("Flesh")) return;
  eng::log::info("shaerk{}", entered.name());
  if (!std::isfinite(Player_Health_Dec_Val) || Player_Health_Dec_Val <= 0.0f) {
    eng::log::warn("Cage_Player_Health: a blow of {} refused", Player_Health_Dec_Val);
    return;
  }
  // After a won hunt a touch brings neither damage nor sound.
  if (GameController::HuntWon()) return;
  if (player_) player_->ApplyDamage(Player_Health_Dec_Val, &transform(), true);
  if (_audio) _audio->play();
}
