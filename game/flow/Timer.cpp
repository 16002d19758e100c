#include "game/flow/Timer.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/text.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"

Timer* Timer::Instance = nullptr;

const eng::MethodTable* Timer::methods() const {
  static const eng::MethodTable table{{"startTimer", &Timer::startTimer}};
  return &table;
}

void Timer::awake() {
  Instance = this;
}

void Timer::on_destroy() {
  if (Instance == this) Instance = nullptr;
}

void Timer::start() {
  engine().time().set_time_scale(1.0f);
}

void Timer::startTimer(float m) {
  minutes = m;
  seconds = 0.0f;
  miliseconds = 0.0f;
  elapsed_ = 0.0;
  ticks_ = 0;
  timeRunning = true;
}

// Steps the clock down one second: on the first step, and on every whole
// second of play after it.
void Timer::Tick() {
  if (seconds <= 0.0f) {
    minutes -= 1.0f;
    seconds = 59.0f;
  } else {
    seconds -= 1.0f;
  }
  ++ticks_;
}

void Timer::update() {
  if (!timeRunning) return;
  // The seconds are counted off the whole time played since the start, in
  // double precision, and a second is taken on the frame that completes
  // it. Counting down a float of hundredths a frame at a time and taking
  // the second only on the frame after it ran out left each second a
  // rounding and a frame late: the time-out came a frame after 60 m - 1 s.
  elapsed_ += engine().time().delta_time();
  const auto due = static_cast<long long>(std::floor(elapsed_ + kSlack)) + 1;
  bool out = false;
  while (ticks_ < due && !out) {
    Tick();
    out = minutes == 0.0f && seconds == 0.0f;
  }
  miliseconds = static_cast<float>(100.0 * (static_cast<double>(ticks_) - elapsed_));
  if (auto* label = game_object().get_component<eng::ui::Text>())
    label->set_text(fmt::format("{} : {}", minutes, seconds));
  if (out) {
    timeRunning = false;
    auto& prefs = engine().prefs();
    prefs.set_string(PrefsKeys::LevelEnd, "GameOver");
    prefs.set_int(PrefsKeys::timeUp, 1);
    prefs.flush();
    if (game_contr) game_contr->TimesUp();
  }
}
