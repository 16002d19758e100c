#pragma once

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace eng::ui {

class Button : public Selectable {
 public:
  Event<> on_click;

  // A press by the player (or a script): raises on_click when clickable().
  // Returns whether it did.
  bool click();
};

}  // namespace eng::ui
