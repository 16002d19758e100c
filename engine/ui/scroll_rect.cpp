/*
 * Holds the scroll position, clamped to 0..1 per axis; NaN on either axis leaves both as they
 * were.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>

#include "engine/ui/rect_transform.h"

namespace eng::ui {

void ScrollRect::set_normalized_position(glm::vec2 p) {
  if (std::isnan(p.x) || std::isnan(p.y)) return;
  position_ = glm::clamp(p, glm::vec2(0.0f), glm::vec2(1.0f));
}

void ScrollRect::reset() {
  position_ = {0.0f, 1.0f};
  if (content)
    if (auto* rect = content->get_component<RectTransform>())
      rect->anchored_position = glm::vec2(0.0f);
}

}  // namespace eng::ui
