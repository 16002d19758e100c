// The engine's clocks. Game time follows the global time scale (pausing sets
// it to 0.00001; the slow-motion kill shot lowers it and the physics step
// with it); real time does not.
#pragma once

#include <cstdint>

namespace eng {

class Time {
 public:
  static constexpr double kDefaultPhysicsStep = 0.02;
  static constexpr double kDefaultMaxFrameTime = 1.0 / 3.0;
  static constexpr int kDefaultMaxPhysicsSteps = 16;

  // Game time in seconds since start; inside a physics step, the time of
  // that step.
  double time() const { return in_physics_ ? physics_time_ : time_; }
  // Game seconds this frame took; inside a physics step, the physics step.
  float delta_time() const { return in_physics_ ? static_cast<float>(physics_step_) : delta_; }
  double unscaled_time() const { return unscaled_time_; }
  float unscaled_delta_time() const { return unscaled_delta_; }
  // An average of recent frame times, for smoothing that must not jitter.
  float smooth_delta_time() const { return smooth_delta_; }
  double time_since_level_load() const { return time_ - level_load_time_; }
  double real_time_since_startup() const { return unscaled_time_; }
  uint64_t frame_count() const { return frame_count_; }

  float time_scale() const { return time_scale_; }
  // Negative scales are taken as 0.
  void set_time_scale(float scale);

  // The physics step in game seconds (0.02 by default). Values below 1e-7
  // are raised to it.
  float physics_step() const { return static_cast<float>(physics_step_); }
  void set_physics_step(float seconds);
  double physics_time() const { return physics_time_; }
  bool in_physics_step() const { return in_physics_; }

  // One long frame (a hitch, a breakpoint) counts as at most this much.
  float max_frame_time() const { return static_cast<float>(max_frame_time_); }
  void set_max_frame_time(float seconds);
  int max_physics_steps() const { return max_physics_steps_; }
  void set_max_physics_steps(int steps);

  // Engine side of the clock.
  void begin_frame(double real_dt);
  // How many physics steps this frame runs (the accumulator is drained).
  int take_physics_steps();
  void begin_physics_step();
  void end_physics_step() { in_physics_ = false; }
  void mark_level_load() { level_load_time_ = time_; }

 private:
  double time_ = 0.0;
  float delta_ = 0.0f;
  double unscaled_time_ = 0.0;
  float unscaled_delta_ = 0.0f;
  float smooth_delta_ = 0.0f;
  double level_load_time_ = 0.0;
  uint64_t frame_count_ = 0;
  float time_scale_ = 1.0f;

  double physics_step_ = kDefaultPhysicsStep;
  double physics_time_ = 0.0;
  double accumulator_ = 0.0;
  bool in_physics_ = false;
  double max_frame_time_ = kDefaultMaxFrameTime;
  int max_physics_steps_ = kDefaultMaxPhysicsSteps;
};

}  // namespace eng
