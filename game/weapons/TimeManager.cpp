#include "game/weapons/TimeManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

TimeManager* TimeManager::timemangaer = nullptr;

void TimeManager::awake() {
  timemangaer = this;
}

void TimeManager::on_destroy() {
  if (timemangaer == this) timemangaer = nullptr;
  // A hunt left in the middle of a slow motion (the pause's Home, Retry)
  // must not hand its slowed clock or its fine physics step to the next
  // scene.
  eng::Engine* e = engine_if_running();
  if (!e || (left_scale_ < 0.0f && waiting_scale_ < 0.0f)) return;
  eng::Time& time = e->time();
  if (time.time_scale() == left_scale_) time.set_time_scale(1.0f);
  time.set_physics_step(kPhysicsStep);
}

bool TimeManager::Paused() const {
  const float scale = engine().time().time_scale();
  return scale < kPausedTimeScale && scale != left_scale_;
}

void TimeManager::SetClock(float scale) {
  if (Paused()) {
    waiting_scale_ = scale;
    return;
  }
  waiting_scale_ = -1.0f;
  eng::Time& time = engine().time();
  time.set_time_scale(scale);
  time.set_physics_step(time.time_scale() * kPhysicsStep);
  left_scale_ = time.time_scale();
}

void TimeManager::DoSlowotion(float timeValue, float duration) {
  if (!std::isfinite(timeValue)) timeValue = 1.0f;
  slowDownFactor = timeValue;
  slowDownLength = duration;
  SetClock(timeValue);
}

void TimeManager::Resettime() {
  slowDownFactor = 1.0f;
  slowDownLength = 1.0f;
  SetClock(1.0f);
}

void TimeManager::update() {
  if (waiting_scale_ >= 0.0f) {
    if (Paused()) return;
    SetClock(waiting_scale_);  // the pause is over: the slow motion it held back
  }
  eng::Time& time = engine().time();
  const float scale = time.time_scale();
  if (left_scale_ < 0.0f || scale != left_scale_) return;  // not ours (or nothing to do)
  const float climb = std::isfinite(slowDownLength) && slowDownLength > 0.0f
                          ? time.unscaled_delta_time() / slowDownLength
                          : 1.0f;
  time.set_time_scale(std::clamp(scale + climb, 0.000001f, 1.0f));
  left_scale_ = time.time_scale();
}
