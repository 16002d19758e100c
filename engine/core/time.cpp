#include "engine/core/time.h"

#include <algorithm>

namespace eng {

void Time::set_time_scale(float scale) { time_scale_ = std::max(scale, 0.0f); }

void Time::set_physics_step(float seconds) {
  physics_step_ = seconds >= 1e-7f ? seconds : kDefaultPhysicsStep;
}

void Time::set_max_frame_time(float seconds) {
  max_frame_time_ = std::max(static_cast<double>(seconds), 1e-4);
}

void Time::set_max_physics_steps(int steps) { max_physics_steps_ = std::max(steps, 1); }

void Time::begin_frame(double real_dt) {
  real_dt = std::clamp(real_dt, 0.0, max_frame_time_);
  unscaled_delta_ = static_cast<float>(real_dt);
  unscaled_time_ += real_dt;
  double dt = real_dt * time_scale_;
  delta_ = static_cast<float>(dt);
  time_ += dt;
  accumulator_ += dt;
  // Smoothed frame time: an exponential average that settles in ~10 frames.
  smooth_delta_ = frame_count_ == 0 ? delta_ : smooth_delta_ + (delta_ - smooth_delta_) * 0.2f;
  ++frame_count_;
}

int Time::take_physics_steps() {
  int steps = 0;
  // The small slack keeps rounding from dropping a step that is due.
  while (accumulator_ + 1e-9 >= physics_step_ && steps < max_physics_steps_) {
    accumulator_ -= physics_step_;
    ++steps;
  }
  // Past the bound the simulation drops time rather than spiral.
  if (steps == max_physics_steps_) accumulator_ = std::min(accumulator_, physics_step_);
  return steps;
}

void Time::begin_physics_step() {
  physics_time_ += physics_step_;
  in_physics_ = true;
}

}  // namespace eng
