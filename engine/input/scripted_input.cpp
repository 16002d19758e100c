/*
 * Collects scripted key, mouse, pad and touch changes between frames and hands them over as one
 * snapshot in poll(). Held buttons, pointer position, stick values and resting fingers persist
 * from poll to poll, while motion, scroll and the lock drop are cleared once reported. Each poll
 * therefore consumes the pending changes, so call it once per frame, after that frame's scripting.
 */
#include "engine/input/scripted_input.h"

#include <algorithm>

namespace eng {

namespace {
bool is_trigger(PadAxis a) {
  return a == PadAxis::LeftTrigger || a == PadAxis::RightTrigger;
}
}  // namespace

void ScriptedInput::press(PadButton b) {
  pad_connected_ = true;
  pad_buttons_.press(index(b));
}

void ScriptedInput::tap(PadButton b) {
  pad_connected_ = true;
  pad_buttons_.tap(index(b));
}

void ScriptedInput::set_pad_axis(PadAxis axis, float value) {
  pad_connected_ = true;
  // std::clamp would let NaN through, since its comparisons are all false.
  if (value != value) value = 0.0f;  // NaN
  pad_axes_[index(axis)] = std::clamp(value, is_trigger(axis) ? 0.0f : -1.0f, 1.0f);
}

void ScriptedInput::set_pad_connected(bool connected) {
  pad_connected_ = connected;
  if (connected) return;
  // Pending taps go too, as the fresh and lift bits are reset along with held.
  pad_buttons_ = {};
  pad_axes_ = {};
}

void ScriptedInput::move_mouse(glm::vec2 delta) {
  mouse_position_ += delta;
  mouse_delta_ += delta;
}

// The pointer goes into fingers_, so adding or erasing a finger can invalidate it.
ScriptedInput::Finger* ScriptedInput::finger(int id) {
  auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](auto& f) { return f.id == id; });
  return it == fingers_.end() ? nullptr : &*it;
}

void ScriptedInput::touch_down(int id, glm::vec2 position) {
  if (Finger* f = finger(id)) {
    f->position = position;
    f->lift = f->cancel = false;
    return;
  }
  fingers_.push_back({id, position});
}

void ScriptedInput::touch_move(int id, glm::vec2 position) {
  if (Finger* f = finger(id)) f->position = position;
}

void ScriptedInput::touch_up(int id) {
  Finger* f = finger(id);
  if (!f) return;
  // A finger that went down since the last frame is still seen once.
  if (f->fresh)
    f->lift = true;
  else
    std::erase_if(fingers_, [&](auto& g) { return g.id == id; });
}

void ScriptedInput::touch_cancel(int id) {
  if (Finger* f = finger(id)) f->cancel = true;
}

void ScriptedInput::poll(InputFrame& frame) {
  frame.keys = keys_.held;
  frame.mouse_buttons = mouse_.held;
  frame.mouse_position = mouse_position_;
  frame.mouse_delta = mouse_delta_;
  frame.scroll_delta = scroll_;
  if (drop_lock_) frame.cursor_locked = false;
  frame.pad.connected = pad_connected_;
  frame.pad.buttons = pad_buttons_.held;
  frame.pad.axes = pad_axes_;
  frame.fingers.clear();
  for (const Finger& f : fingers_) frame.fingers.push_back({f.id, f.position, f.cancel});

  // Must follow the copies above: a tap sets held and lift, this poll reports held, then settle()
  // clears it for the next.
  keys_.settle();
  mouse_.settle();
  pad_buttons_.settle();
  mouse_delta_ = glm::vec2(0.0f);
  scroll_ = 0.0f;
  drop_lock_ = false;
  std::erase_if(fingers_, [](const Finger& f) { return f.lift || f.cancel; });
  // From here touch_up() erases the finger at once, so the next report simply lacks it.
  for (Finger& f : fingers_) f.fresh = false;
}

}  // namespace eng
