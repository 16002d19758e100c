/*
 * Routes presses through the setter, so listeners hear each real change once, with the new state
 * already stored.
 */
#include "engine/ui/toggle.h"

namespace eng::ui {

void Toggle::set_is_on(bool on) {
  if (on == is_on_) return;
  is_on_ = on;
  on_value_changed.raise(on);
}

bool Toggle::click() {
  if (!clickable()) return false;
  set_is_on(!is_on_);
  return true;
}

}  // namespace eng::ui
