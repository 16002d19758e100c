// An on/off switch (sound, vibration, aim assist).
#pragma once

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace eng::ui {

class Toggle : public Selectable {
 public:
  // Raised with the new state whenever it changes, whichever way.
  Event<bool> on_value_changed;

  bool is_on() const { return is_on_; }
  void set_is_on(bool on);
  // Sets the state without raising on_value_changed (loading settings).
  void set_is_on_without_notify(bool on) { is_on_ = on; }

  // A press: flips the state when clickable(). Returns whether it did.
  bool click();

 private:
  bool is_on_ = true;  // a new toggle starts on
};

}  // namespace eng::ui
