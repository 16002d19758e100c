/*
 * Moves one image's colour towards a target over real time, frame by frame. Both public fades go
 * through FadeTo, which records start, target and length for update to play out, and a new fade
 * replaces one still running.
 */
#include "game/flow/BlackOutHandler.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/image.h"

BlackOutHandler* BlackOutHandler::Instance = nullptr;

void BlackOutHandler::awake() {
  Instance = this;
  Fade_Out(0.0f);
}

void BlackOutHandler::on_destroy() {
  if (Instance == this) Instance = nullptr;
}

void BlackOutHandler::Fade_In(float time) {
  if (blackOutImage) blackOutImage->game_object().set_active(true);
  FadeTo(FadeInColor, time);
}

void BlackOutHandler::Fade_Out(float time) {
  FadeTo(FadeOutColor, time);
}

void BlackOutHandler::FadeTo(eng::Color target, float time) {
  if (!blackOutImage) return;
  // Starting from the colour of the moment lets a new fade take over a running one without a jump.
  from_ = blackOutImage->color;
  to_ = target;
  elapsed_ = 0.0f;
  duration_ = time;
  // Finished here, because update would divide by a zero length.
  if (time <= 0.0f) {
    blackOutImage->color = target;
    duration_ = -1.0f;
  }
}

void BlackOutHandler::update() {
  if (duration_ < 0.0f || !blackOutImage) return;
  elapsed_ += engine().time().unscaled_delta_time();
  const float t = elapsed_ / duration_;
  blackOutImage->color = eng::Color::lerp(from_, to_, t);
  if (t >= 1.0f) duration_ = -1.0f;
}
