/*
 * Raises the click event only while the button is clickable.
 */
#include "engine/ui/button.h"

namespace eng::ui {

bool Button::click() {
  if (!clickable()) return false;
  on_click.raise();
  return true;
}

}  // namespace eng::ui
