/*
 * Stores curves with their bindings and answers two timing questions for players: how long the
 * clip is, and which time to sample for a given play time.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

namespace eng {

float AnimationClip::length() const {
  if (length_ >= 0.0f) return length_;
  float end = 0.0f;
  // Looks only at the last key of each curve, so it relies on keys being in time order. Without
  // keys the length is 0.
  for (const auto& c : curves_)
    if (!c.curve.keys().empty()) end = std::max(end, c.curve.keys().back().time);
  return end;
}

void AnimationClip::set_length(float seconds) {
  // A rejected value leaves length_ as it was; 0 is accepted.
  if (std::isfinite(seconds) && seconds >= 0.0f) length_ = seconds;
}

AnimationClip& AnimationClip::add_curve(std::string_view path, ClipChannel channel,
                                        AnimationCurve curve) {
  curves_.push_back({std::string(path), channel, {}, {}, std::move(curve)});
  return *this;
}

AnimationClip& AnimationClip::add_field_curve(std::string_view path,
                                              std::string_view component_type,
                                              std::string_view property, AnimationCurve curve) {
  curves_.push_back({std::string(path), ClipChannel::Field, std::string(component_type),
                     std::string(property), std::move(curve)});
  return *this;
}

float AnimationClip::wrap_time(float time, WrapMode mode) const {
  if (mode == WrapMode::Default) mode = wrap_mode;
  if (mode == WrapMode::Default) mode = WrapMode::Loop;
  const float len = length();
  if (!std::isfinite(time)) return 0.0f;
  if (len <= 0.0f) return 0.0f;
  switch (mode) {
    case WrapMode::Loop: {
      float t = std::fmod(time, len);
      // fmod keeps the sign of time: at length 2, -0.5 becomes 1.5.
      return t < 0.0f ? t + len : t;
    }
    case WrapMode::PingPong: {
      float t = std::fmod(std::fabs(time), 2.0f * len);
      // One cycle is there and back: at length 2, time 3 gives 4 - 3 = 1.
      return t > len ? 2.0f * len - t : t;
    }
    default:
      return std::clamp(time, 0.0f, len);
  }
}

}  // namespace eng
