// Base of the widgets the player can press.
#pragma once

#include "engine/core/component.h"

namespace eng::ui {

class Selectable : public Component {
 public:
  // False greys the widget out: it ignores presses but keeps its value.
  bool interactable = true;

  // Pressable now: in a running scene, its object active, the widget enabled
  // and interactable.
  bool clickable() const { return interactable && is_active_and_enabled(); }
  // A finger (or the mouse) is holding it down right now.
  bool pressed() const { return presses_ > 0; }

 private:
  friend class EventSystem;
  int presses_ = 0;
};

}  // namespace eng::ui
