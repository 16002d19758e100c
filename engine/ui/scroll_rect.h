// A scrolling view over a content object (the trophy list). Only the scroll
// position is modelled; dragging arrives with the UI event system.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace eng::ui {

class ScrollRect : public Component {
 public:
  Ref<GameObject> content;
  bool horizontal = true;
  bool vertical = true;

  // 0..1 on each axis; (0, 1) shows the top-left of the content.
  glm::vec2 normalized_position() const { return position_; }
  void set_normalized_position(glm::vec2 p);
  // Back to the top-left, with the content's anchored position at rest.
  void reset();

 private:
  glm::vec2 position_{0.0f, 1.0f};
};

}  // namespace eng::ui
