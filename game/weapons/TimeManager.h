// Slow motion for the sniper's bullet camera. DoSlowotion drops the time
// scale (and the physics step with it, so the world still steps finely);
// every frame the scale then climbs back toward 1 by real time, taking
// `slowDownLength` real seconds for the whole way from 0 to 1. The physics
// step stays where the last call put it until Resettime.
//
// The climb only carries on a slow motion of its own: once something else
// sets the clock (the pause), it leaves it alone until the next call. A call
// made while the level is paused (a kill shot in the very frame of the
// pause) does not start the world again behind the pause dialog: it waits,
// and takes the clock once the pause is over. When the scene goes, a slow
// motion of its own is ended and the physics step put back.
#pragma once

#include "engine/core/component.h"

class TimeManager : public eng::Component {
 public:
  static TimeManager* timemangaer;  // the scene's; none outside a hunt

  static constexpr float kPhysicsStep = 0.02f;
  // A clock set below this by someone else is the level's pause (0.00001).
  static constexpr float kPausedTimeScale = 0.0001f;

  float slowDownFactor = 1.0f;  // time scale of the last slow-motion call
  float slowDownLength = 1.0f;  // real seconds from 0 back to 1

  void DoSlowotion(float timeValue, float duration);
  void Resettime();

 protected:
  void awake() override;
  void update() override;
  void on_destroy() override;

 private:
  bool Paused() const;
  // Time scale and physics step, or, while paused, kept for the pause's end.
  void SetClock(float scale);

  float left_scale_ = -1.0f;     // the scale this left the clock at; -1: none
  float waiting_scale_ = -1.0f;  // asked for during a pause; -1: none
};
