// An input source driven by code: tests, demos and scripted play. What is
// scripted before a frame is what that frame sees. A key pressed and released
// before the same frame is still seen held for that one frame (as a tap), so
// no scripted press is ever lost.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <vector>

#include "engine/input/input_frame.h"

namespace eng {

class ScriptedInput : public InputSource {
 public:
  void press(Key k) { keys_.press(index(k)); }
  void release(Key k) { keys_.release(index(k)); }
  // Held for the next frame, released for the one after.
  void tap(Key k) { keys_.tap(index(k)); }

  void press(MouseButton b) { mouse_.press(index(b)); }
  void release(MouseButton b) { mouse_.release(index(b)); }
  void tap(MouseButton b) { mouse_.tap(index(b)); }

  // Touching the pad connects it.
  void press(PadButton b);
  void release(PadButton b) { pad_buttons_.release(index(b)); }
  void tap(PadButton b);
  // Clamped to -1..1 for sticks and 0..1 for triggers.
  void set_pad_axis(PadAxis axis, float value);
  // Disconnecting lets go of every pad button and centres the sticks.
  void set_pad_connected(bool connected);

  // Moves the pointer and reports the motion.
  void move_mouse(glm::vec2 delta);
  // Puts the pointer somewhere without reporting motion (a warp).
  void set_mouse_position(glm::vec2 position) { mouse_position_ = position; }
  // Wheel notches, positive forward. Adds up until the next frame.
  void scroll(float notches) { scroll_ += notches; }

  // A finger id already down is moved instead. Moving or lifting a finger
  // that is not down does nothing.
  void touch_down(int finger, glm::vec2 position);
  void touch_move(int finger, glm::vec2 position);
  void touch_up(int finger);
  void touch_cancel(int finger);

  // The system frees the cursor (the window lost focus).
  void drop_cursor_lock() { drop_lock_ = true; }

  void poll(InputFrame& frame) override;

 private:
  template <std::size_t N>
  struct Buttons {
    std::bitset<N> held, fresh, lift;  // fresh: pressed since the last poll
    void press(std::size_t i) { held.set(i), fresh.set(i), lift.reset(i); }
    void release(std::size_t i) {
      if (fresh.test(i))
        lift.set(i);
      else
        held.reset(i);
    }
    void tap(std::size_t i) { press(i), lift.set(i); }
    void settle() { held &= ~lift, fresh.reset(), lift.reset(); }
  };
  struct Finger {
    int id;
    glm::vec2 position;
    bool fresh = true;
    bool lift = false;
    bool cancel = false;
  };

  template <class E>
  static std::size_t index(E e) {
    return static_cast<std::size_t>(e);
  }
  Finger* finger(int id);

  Buttons<kKeyCount> keys_;
  Buttons<kMouseButtonCount> mouse_;
  Buttons<kPadButtonCount> pad_buttons_;
  std::array<float, kPadAxisCount> pad_axes_{};
  bool pad_connected_ = false;
  glm::vec2 mouse_position_{0.0f};
  glm::vec2 mouse_delta_{0.0f};
  float scroll_ = 0.0f;
  std::vector<Finger> fingers_;
  bool drop_lock_ = false;
};

}  // namespace eng
