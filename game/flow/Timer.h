// The level's countdown in minutes and seconds on a text label. At zero it
// records a time-out and ends the level through the GameController.
//
// The first frame after startTimer(m) already shows m - 1 : 59, and the
// time-out comes on the first frame that ends 60 * m - 1 seconds or more
// after the start, whatever the frame rate. A level of 0 minutes never
// times out (the display goes below zero), nor does a fractional one.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

class GameController;

class Timer : public eng::Component {
 public:
  static Timer* Instance;

  eng::Ref<GameController> game_contr;

  void startTimer(float m);
  // Stops the countdown where it stands (the level is won): it shows what
  // was left and never times out.
  void stopTimer() { timeRunning = false; }

  bool running() const { return timeRunning; }
  float minutesLeft() const { return minutes; }
  float secondsLeft() const { return seconds; }

  const eng::MethodTable* methods() const override;

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void on_destroy() override;

 private:
  float minutes = 0.0f;
  float seconds = 0.0f;
  float miliseconds = 0.0f;  // hundredths left of the current second
  bool timeRunning = false;

  void Tick();
  // Frame times are floats: a whole second summed from them may fall a
  // hair short of 1.
  static constexpr double kSlack = 1e-4;
  double elapsed_ = 0.0;  // game time since startTimer
  long long ticks_ = 0;   // seconds stepped down since startTimer
};
