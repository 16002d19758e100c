/*
 * Merges strikes from several animals into spaced blows and deals each to the body in play.
 * getDamaged starts one timer and drops further strikes until it is due. Land_Blow then checks the
 * amount, the hunt and whether the player is dead, raises onPlayerHit, and hurts either the
 * first-person player or, when that body is not active, the character through FPS_Player_Health.
 * inHealthDecrementDelay, landsAt_ and pending_ describe the one waiting blow.
 */
#include "game/animals/PlayerHealthManager.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/animals/FPS_Player_Health.h"
#include "game/animals/PlayerAnimTag.h"
#include "game/flow/GameController.h"
#include "kits/player/first_person_player.h"

PlayerHealthManager* PlayerHealthManager::Instance = nullptr;

namespace {
// Strikes come on whole frames; one due on the frame a blow lands counts as
// after it.
constexpr double kSameFrame = 1e-6;
}  // namespace

const eng::MethodTable* PlayerHealthManager::methods() const {
  static const eng::MethodTable table{
      {"onPlayerDeath", &PlayerHealthManager::onPlayerDeath},
  };
  return &table;
}

void PlayerHealthManager::start() {
  onPlayerDeathEvent.add(this, &PlayerHealthManager::onPlayerDeath);
  listening_ = true;
  Update_Player_Info(PlayerControl::TPS);
}

void PlayerHealthManager::on_destroy() {
  if (listening_) onPlayerDeathEvent.remove(this, &PlayerHealthManager::onPlayerDeath);
  // Instance may point to another manager by now, so it is cleared only when it is this one.
  if (Instance == this) Instance = nullptr;
}

void PlayerHealthManager::FindBodies() {
  // A body already set is kept, and one still missing is searched for again at the next blow.
  if (!Fps_Player)
    if (auto* fps = engine().find_object_of_type<kit::FirstPersonPlayer>(true))
      Fps_Player = &fps->game_object();
  if (!fps_health_for_Simple_Chrt)
    fps_health_for_Simple_Chrt = engine().find_object_of_type<FPS_Player_Health>(true);
}

void PlayerHealthManager::Update_Player_Info(PlayerControl control) {
  if (control == PlayerControl::TPS) player_ = Character_Player;
  if (control == PlayerControl::FPS) player_ = Fps_Player;
}

void PlayerHealthManager::getDamaged(const kit::DamageValues& values) {
  // Zero passes here because the strike's amount is only checked, not dealt: the blow takes
  // Player_Health_Dec_Val.
  if (!std::isfinite(values.amount) || values.amount < 0.0f) {
    eng::log::warn("PlayerHealthManager: a strike of {} refused", values.amount);
    return;
  }
  const double now = engine().time().time();
  if (inHealthDecrementDelay) {
    if (now + kSameFrame < landsAt_) return;  // one blow a second from all of them
    // The pending blow is due this very frame: it lands first.
    stop_routine(pending_);
    inHealthDecrementDelay = false;
    Land_Blow(Player_Health_Dec_Val);
  }
  inHealthDecrementDelay = true;
  landsAt_ = now + kBlowDelay;
  pending_ = start_routine(PendingBlow());
}

eng::Routine PlayerHealthManager::PendingBlow() {
  co_await eng::wait_seconds(kBlowDelay);
  inHealthDecrementDelay = false;
  Land_Blow(Player_Health_Dec_Val);
}

void PlayerHealthManager::Land_Blow(float amount, eng::Transform* attacker) {
  if (!std::isfinite(amount) || amount <= 0.0f) {
    // A blow that heals, or is not a number, is a set-up fault.
    eng::log::warn("PlayerHealthManager: a blow of {} refused", amount);
    return;
  }
  if (GameController::HuntWon()) return;
  FindBodies();
  kit::FirstPersonPlayer* fps = nullptr;
  if (Fps_Player && Fps_Player->active_in_hierarchy()) {
    // player_ is asked first; Fps_Player's own component serves when player_ is empty or has none.
    fps = player_ ? player_->get_component<kit::FirstPersonPlayer>() : nullptr;
    if (!fps) fps = Fps_Player->get_component<kit::FirstPersonPlayer>();
    // Returning here keeps blows on a dead player out of blowsTaken and onPlayerHit.
    if (!fps || fps->dead) return;
  } else if (fps_health_for_Simple_Chrt &&
             !(fps_health_for_Simple_Chrt->shown() > FPS_Player_Health::kDeadAt)) {
    return;  // the character is dead already
  }
  ++blowsTaken;
  eng::log::info("player struck by an animal: {:.0f} (blow {})", amount, blowsTaken);
  onPlayerHit.raise(amount);
  if (fps)
    fps->ApplyDamage(amount, attacker ? attacker : &transform(), true);
  else if (fps_health_for_Simple_Chrt)
    fps_health_for_Simple_Chrt->Normal_Health_Dec();
}

void PlayerHealthManager::onPlayerDeath() {
  eng::log::info("Game Over");
  playerDied = true;
  if (playerAnimator) PlayerAnimTag::SetTrigger(*playerAnimator, PlayerAnimTag::Death);
}
