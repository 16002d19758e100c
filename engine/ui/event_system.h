// Routes touches and the mouse to the interface, once a frame.
//
// Every pointer (a finger by its id, the left mouse button as kMousePointer)
// is sent to the topmost raycast target under it when it goes down (images
// and texts with raycast_target, and buttons, toggles and sliders, which
// draw themselves), and from there up to the nearest object (itself or an
// ancestor) with a PointerHandler or a pressable widget: that object keeps
// the pointer until it is lifted. It gets
//   down   when the pointer goes down on it,
//   drag   each frame the pointer moves while held (with the screen delta),
//   up     when it is lifted (or the system cancels the touch),
//   click  after up, only when lifted over the same object (not on cancel).
// Several pointers at once each keep their own target: one thumb can hold
// the fire button while the other drags the steering pad.
//
// Buttons click, toggles flip and sliders follow the pointer (down and drag
// set the value) through it. A press inside a scroll view that moves past
// style::kDragThreshold drags the view's content (kept covering the view)
// and lets go of what it started on, without a click; a slider or a
// PointerHandler under the finger keeps the drag instead.
//
// A shown modal panel (RectTransform::modal) takes every pointer that
// nothing drawn over it takes, wherever it lands: the widgets under a
// dialog stay still until it is answered.
//
// Screen canvases are hit first, the last drawn on top. Then canvases in
// the scene, nearest first along the ray through the pointer: a world
// canvas from its event camera (Canvas::camera) or else the main camera,
// met where the ray crosses its plane (from either side, between the near
// and far clip, if the camera sees its layer); a camera canvas from its
// camera, plane_distance ahead. A pointer outside a camera's viewport
// misses that camera's canvases. Events keep screen positions; sliders and
// scroll views move by where the pointer meets their canvas.
//
// Put one on an object in the scene and keep screen_size up to date (the
// window's drawable size), or call process() yourself.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"

namespace eng::ui {

class Selectable;
class ScrollRect;

struct PointerEvent {
  int pointer_id = 0;
  glm::vec2 position{0.0f};        // screen pixels, origin bottom-left
  glm::vec2 delta{0.0f};           // since this pointer's last event
  glm::vec2 press_position{0.0f};  // where it went down
  GameObject* target = nullptr;    // the object being told
  GameObject* pressed = nullptr;   // what the pointer went down on (the raycast hit)
};

// Mix into a component to hear about pointers on its object.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void on_pointer_down(const PointerEvent&) {}
  virtual void on_pointer_up(const PointerEvent&) {}
  virtual void on_click(const PointerEvent&) {}
  virtual void on_drag(const PointerEvent&) {}
};

class EventSystem : public Component {
 public:
  static constexpr int kMousePointer = -1;

  glm::vec2 screen_size{1280.0f, 720.0f};
  bool use_mouse = true;
  bool use_touches = true;
  // The canvases it serves; empty serves every canvas.
  std::vector<Ref<Canvas>> canvases;

  // One frame of pointer input (update() calls it with the engine's input).
  void process(const Input& input, glm::vec2 screen);

  // The topmost raycast target at a screen point (null: none), laid out for
  // screen_size now.
  GameObject* raycast(glm::vec2 screen_point) const;
  // Whether a pointer is held down on the interface (so the game leaves it
  // alone: no shot when the fire button's finger lifts).
  bool pointer_on_ui(int pointer_id) const;
  // What a held pointer's events go to (null: none, or not held).
  GameObject* pointer_target(int pointer_id) const;
  // Lets go of every held pointer without clicks.
  void cancel_all();

 protected:
  void update() override;
  void on_disable() override { cancel_all(); }

 private:
  enum class Phase { Down, Held, Up, Cancel };
  struct Sample {
    int id;
    glm::vec2 pos;
    Phase phase;
  };
  struct Press {
    int id;
    Ref<GameObject> target;
    Ref<GameObject> hit;
    std::vector<Ref<Selectable>> held;
    Ref<ScrollRect> scroll;  // the view this press may scroll
    bool scrolling = false;
    glm::vec2 press_pos, last_pos;
    bool on_ui;
    bool seen;
  };

  std::vector<CanvasLayout> layouts_for(glm::vec2 screen) const;
  GameObject* hit_in(const std::vector<CanvasLayout>& layouts, glm::vec2 p) const;
  static GameObject* receiver(GameObject* hit);
  void down(int id, glm::vec2 pos);
  void move(Press& p, glm::vec2 pos);
  void lift(size_t index, glm::vec2 pos, bool click);
  void slide(GameObject& target, glm::vec2 pos);
  void scroll_by(ScrollRect& view, glm::vec2 from, glm::vec2 to);
  // Where a screen point meets a canvas, in its output space, and how far
  // from the camera (0 for screen canvases); false when it misses.
  bool canvas_point(const CanvasLayout& layout, glm::vec2 screen_point, glm::vec2* out,
                    float* distance) const;

  std::vector<Press> presses_;
  std::vector<CanvasLayout> layouts_;  // this frame's
};

}  // namespace eng::ui
