// Where every piece of a canvas lands on screen.
//
// Overlay and camera canvases are laid out in screen pixels (origin at the
// bottom-left, y up, like touches): the canvas covers the screen and every
// anchored position and size delta is multiplied by the canvas scaler's
// factor. A world canvas is laid out in its own plane, in canvas units
// around the canvas object (its RectTransform gives the size and pivot), and
// `world` places that plane in the scene.
//
// A RectTransform's z rotation and the x/y of its object's local scale turn
// and scale it (and its children) about its pivot; the transform's local
// position is not used (anchored_position is). An object without a
// RectTransform takes its parent's rectangle.
#pragma once

#include <glm/glm.hpp>
#include <limits>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace eng {
class Engine;
}

namespace eng::ui {

struct Rect {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};

  static Rect from_pos_size(glm::vec2 pos, glm::vec2 size) { return {pos, pos + size}; }
  static Rect everything() {
    float big = std::numeric_limits<float>::max();
    return {{-big, -big}, {big, big}};
  }
  glm::vec2 size() const { return max - min; }
  glm::vec2 center() const { return (min + max) * 0.5f; }
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  bool empty() const { return !(max.x > min.x && max.y > min.y); }
  // Half-open, so two buttons side by side never both take a point.
  bool contains(glm::vec2 p) const {
    return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y;
  }
  Rect intersect(const Rect& o) const { return {glm::max(min, o.min), glm::min(max, o.max)}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct LayoutNode {
  GameObject* object = nullptr;
  RectTransform* rect_transform = nullptr;  // null: the parent's rectangle
  int parent = -1;                          // index in CanvasLayout::nodes
  int depth = 0;                            // 0 for the canvas object itself
  // The rectangle in its own frame; `to_canvas` maps that frame to the
  // canvas's output space (screen pixels, or the world canvas plane).
  Rect rect;
  glm::mat3 to_canvas{1.0f};
  bool transformed = false;  // to_canvas is not the identity
  // Where drawing and touches are cut off (a scroll view's viewport), in
  // output space.
  Rect clip = Rect::everything();

  glm::vec2 to_output(glm::vec2 p) const {
    return transformed ? glm::vec2(to_canvas * glm::vec3(p, 1.0f)) : p;
  }
  glm::vec2 from_output(glm::vec2 p) const;
  // The rectangle's bounds in output space.
  Rect output_bounds() const;
  // Whether an output-space point is inside the (turned) rectangle and clip.
  bool hit(glm::vec2 p) const;
};

struct CanvasLayout {
  Canvas* canvas = nullptr;
  RenderMode mode = RenderMode::Overlay;
  int sort_order = 0;
  float scale = 1.0f;      // output units per canvas unit
  glm::vec2 screen{0.0f};  // the screen it was laid out for
  glm::mat4 world{1.0f};   // world canvases: canvas plane to world
  // Draw order: parents before children, children in child order.
  std::vector<LayoutNode> nodes;

  const LayoutNode* find(const GameObject& object) const;
  // A screen point in a node's rectangle, in canvas units from its pivot
  // (what a joystick wants). Null node gives the point unchanged.
  glm::vec2 to_local(const LayoutNode& node, glm::vec2 output_point) const;
};

// One canvas. Inactive objects (and their children) are left out.
CanvasLayout layout_canvas(const Canvas& canvas, glm::vec2 screen);
// Every active, enabled root canvas (one with no canvas above it; a canvas
// inside another is laid out as part of it), lowest sort_order first, ties
// in creation order.
std::vector<CanvasLayout> layout_canvases(const Engine& engine, glm::vec2 screen);

}  // namespace eng::ui
