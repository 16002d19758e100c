// A value picked along a range (look sensitivity, volume, zoom).
//
// The value always lies between min_value and max_value, whichever of the two
// is larger: a slider whose min is above its max simply runs backwards
// (normalized_value 0 at min_value). With whole_numbers the value is rounded
// to an integer inside the range.
#pragma once

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace eng::ui {

class Slider : public Selectable {
 public:
  // Raised with the new value whenever it changes, also when changing the
  // range or whole_numbers moves it.
  Event<float> on_value_changed;
  // The round handle; health bars leave it off.
  bool show_handle = true;

  float value() const { return value_; }
  // Clamped (and rounded). NaN is ignored.
  void set_value(float v) { set(v, true); }
  void set_value_without_notify(float v) { set(v, false); }

  float min_value() const { return min_; }
  float max_value() const { return max_; }
  void set_min_value(float v);
  void set_max_value(float v);
  bool whole_numbers() const { return whole_; }
  void set_whole_numbers(bool on);

  // Where the value lies from min_value (0) to max_value (1); 0 when the two
  // are equal.
  float normalized_value() const;
  void set_normalized_value(float t);

 private:
  void set(float v, bool notify);
  float fit(float v) const;

  float min_ = 0.0f;
  float max_ = 1.0f;
  bool whole_ = false;
  float value_ = 0.0f;
};

}  // namespace eng::ui
