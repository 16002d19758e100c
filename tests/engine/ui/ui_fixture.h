// A screen-sized canvas and a helper that places boxes by their bottom-left
// corner, for the layout, drawing and pointer tests.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "support/engine_fixture.h"

namespace test {

class UiCanvasTest : public EngineTest {
 protected:
  UiCanvasTest() : canvas(make("Canvas").add_component<eng::ui::Canvas>()) {}

  // A fixed-size box with its bottom-left corner at `pos` in the parent.
  eng::GameObject& box(std::string name, glm::vec2 pos, glm::vec2 size,
                       eng::GameObject* parent = nullptr) {
    eng::GameObject& o = engine.create(std::move(name), parent ? parent : &canvas.game_object());
    auto& rt = o.add_component<eng::ui::RectTransform>();
    rt.anchor_min = rt.anchor_max = rt.pivot = {0, 0};
    rt.anchored_position = pos;
    rt.size_delta = size;
    return o;
  }

  eng::ui::Canvas& canvas;
};

}  // namespace test
