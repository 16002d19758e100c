/*
 * Every change of value, range or rounding goes through set(), which fits the value and raises the
 * event only if the result differs.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

namespace eng::ui {

float Slider::fit(float v) const {
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  if (!whole_) return v;
  float r = std::round(v);
  // Rounding can leave the range: in 0..2.6, 2.6 rounds to 3 and comes back as 2.
  if (r > hi) r = std::floor(hi);
  if (r < lo) r = std::ceil(lo);
  // No integer in the range at all: stay at the clamped value.
  return r >= lo && r <= hi ? r : v;
}

void Slider::set(float v, bool notify) {
  if (std::isnan(v)) return;
  v = fit(v);
  if (v == value_) return;
  value_ = v;
  if (notify) on_value_changed.raise(v);
}

void Slider::set_min_value(float v) {
  if (std::isnan(v)) return;
  min_ = v;
  set(value_, true);
}

void Slider::set_max_value(float v) {
  if (std::isnan(v)) return;
  max_ = v;
  set(value_, true);
}

void Slider::set_whole_numbers(bool on) {
  whole_ = on;
  set(value_, true);
}

float Slider::normalized_value() const {
  if (min_ == max_) return 0.0f;
  // Holds for a backwards range too: from 10 to 0, value 8 gives -2 / -10 = 0.2.
  return (value_ - min_) / (max_ - min_);
}

void Slider::set_normalized_value(float t) {
  if (std::isnan(t)) return;
  t = std::clamp(t, 0.0f, 1.0f);
  set(min_ + (max_ - min_) * t, true);
}

}  // namespace eng::ui
