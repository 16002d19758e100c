/*
 * Keeps one health value for two bodies and draws it on a slider when there is one. DecreaseHealth
 * takes the value from the controller's hit points, while Normal_Health_Dec lowers it here and
 * writes it back to the controller, so the two counts agree. start has to run before either, since
 * it reads the starting health from the controller and scales the slider to it.
 */
#include "game/animals/FPS_Player_Health.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/slider.h"
#include "game/animals/PlayerAnimTag.h"
#include "game/flow/GameController.h"
#include "kits/player/first_person_player.h"

void FPS_Player_Health::start() {
  if (!fps_) fps_ = engine().find_object_of_type<kit::FirstPersonPlayer>(true);
  if (fps_ && std::isfinite(fps_->hitPoints)) hit_val = fps_->hitPoints;
  if (Hslider) {
    Hslider->set_min_value(0.0f);
    Hslider->set_max_value(hit_val);
  }
  Show(hit_val);
  if (!game_controler) game_controler = game_object().get_component<GameController>();
}

float FPS_Player_Health::shown() const {
  return Hslider ? Hslider->value() : hit_val;
}

void FPS_Player_Health::Show(float value) {
  if (Hslider) Hslider->set_value(value);
}

void FPS_Player_Health::DecreaseHealth(float hitPoints) {
  // The controller's own count is the truth; the value passed is its copy.
  const float now = fps_ ? fps_->hitPoints : hitPoints;
  if (!std::isfinite(now)) {
    eng::log::warn("FPS_Player_Health: hit points of {} ignored", now);
    return;
  }
  // A gain above what was last shown does not show.
  if (hit_val < now) {
    Show(hit_val);
  } else {
    // An equal value redraws the bar without a cry, so a second report of the same hit points
    // fires no trigger.
    const bool lost = now < hit_val;
    hit_val = now;
    Show(now);
    if (lost) Voice(now < kFpsDeadBelow);
  }
}

void FPS_Player_Health::Voice(bool died) {
  if (playerAnimator)
    PlayerAnimTag::SetTrigger(*playerAnimator,
                              died ? PlayerAnimTag::Death : PlayerAnimTag::Damaged);
}

void FPS_Player_Health::Normal_Health_Dec() {
  // The negated comparison also counts a bar value that is not a number as dead.
  if (!(shown() > kDeadAt)) return;  // dead already
  // From 100, nine blows leave 10 and the tenth gives 0, which is at or below kDeadAt and picks
  // the Death trigger.
  hit_val = std::max(0.0f, hit_val - kCharacterBlow);
  Show(hit_val);
  if (fps_) fps_->hitPoints = hit_val;
  Voice(!(shown() > kDeadAt));
  if (!(shown() > kDeadAt)) {
    eng::log::info("the character is dead");
    GameController* game = game_controler ? game_controler.get() : GameController::Instance;
    if (game) game->Character_Death();
  }
  if (Red_bg) {
    Red_bg->game_object().set_active(true);
    if (eng::AnimationState* s = Red_bg->clip ? Red_bg->state(Red_bg->clip->name()) : nullptr)
      s->set_time(0.0f);  // a blow during the last flash starts it over
    Red_bg->play();
  }
}

void FPS_Player_Health::SendFailInfo() {
  GameController* game = game_controler ? game_controler.get() : GameController::Instance;
  if (game) game->LevelFailed();
}

void FPS_Player_Health::PickUpBtn(bool show) {
  if (PickUpBtn_) PickUpBtn_->set_active(show);
}
