/*
 * Counts a level's time down once per frame and, at 0 : 0, stores the time-out before telling the
 * GameController. Nothing runs until startTimer has set timeRunning.
 */
#include "game/flow/Timer.h"

#include <fmt/format.h>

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

void Timer::awake() { Instance = this; }

void Timer::on_destroy() {
  if (Instance == this) Instance = nullptr;
}

void Timer::start() { engine().time().set_time_scale(1.0f); }

void Timer::startTimer(float m) {
  minutes = m;
  seconds = 0.0f;
  miliseconds = 0.0f;
  timeRunning = true;
}

void Timer::update() {
  if (!timeRunning) return;
  // Borrows at most one second per frame. A frame of 2.5 s takes the remainder from 100 to -150,
  // and the following frames borrow a second each until it is positive again.
  if (miliseconds <= 0.0f) {
    if (seconds <= 0.0f) {
      minutes -= 1.0f;
      seconds = 59.0f;
    } else {
      seconds -= 1.0f;
    }
    // What the last second overran carries into this one: setting 100
    // outright made every second a frame long too (121 s for 2 minutes
    // at 60 fps).
    miliseconds += 100.0f;
  }
  miliseconds -= 100.0f * engine().time().delta_time();
  if (auto* label = game_object().get_component<eng::ui::Text>())
    label->set_text(fmt::format("{} : {}", minutes, seconds));
  // Exact comparison works because whole minutes stay whole when 1 is subtracted. Clearing
  // timeRunning makes the time-out happen once per start.
  if (minutes == 0.0f && seconds == 0.0f) {
    timeRunning = false;
    auto& prefs = engine().prefs();
    prefs.set_string(PrefsKeys::LevelEnd, "GameOver");
    prefs.set_int(PrefsKeys::timeUp, 1);
    prefs.flush();
    if (game_contr) game_contr->TimesUp();
  }
}
