// Where a UI element sits inside its parent's rectangle.
//
// The anchors are fractions of the parent rectangle (0,0 its bottom-left,
// 1,1 its top-right). With both anchors at one point the element has a fixed
// size (size_delta) and anchored_position places its pivot relative to that
// point; with the anchors apart, the element stretches with the parent and
// size_delta is how much larger than the anchored area it is.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace eng::ui {

class RectTransform : public Component {
 public:
  glm::vec2 anchor_min{0.5f, 0.5f};
  glm::vec2 anchor_max{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};  // fraction of its own rectangle
  glm::vec2 anchored_position{0.0f};
  glm::vec2 size_delta{100.0f, 100.0f};
  // A modal panel (a dialog that must be answered): while it is shown, a
  // pointer anywhere on the screen that meets nothing drawn over it stops
  // at it, so no widget under it, in its canvas or a canvas drawn below,
  // takes the press.
  bool modal = false;

  // Width and height inside a parent rectangle of `parent_size`.
  glm::vec2 rect_size(glm::vec2 parent_size) const {
    return parent_size * (anchor_max - anchor_min) + size_delta;
  }
  // Turn in the screen plane, in degrees; kept on the object's transform.
  float rotation_z() const;
  void set_rotation_z(float degrees);
};

}  // namespace eng::ui
