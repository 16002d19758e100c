// The game's view of the player's input for the current frame. The engine
// calls begin_frame() once at the start of every frame; the source (a device
// backend or a ScriptedInput) is read there and every query below answers for
// that frame until the next one.
//
//   if (input.key_down(eng::Key::R)) reload();
//   float turn = input.axis("Mouse X") * sensitivity;
//   for (const eng::Touch& t : input.touches()) ...
//
// Named axes:
//   "Horizontal"  A/D, Left/Right arrows, left stick x
//   "Vertical"    W/S, Up/Down arrows, left stick y
//       axis_raw() is -1/0/1 from the keys (opposite keys cancel), or the
//       stick when no key is held. axis() eases the key value toward that
//       target at 3 per second, falls back to 0 at 3 per second when let go,
//       and jumps to 0 first when the direction is reversed; the stick is
//       taken as it is (past a small dead zone).
//   "Mouse X", "Mouse Y"   mouse motion this frame, 0.1 per pixel (touches
//                          do not move the mouse)
//   "Mouse ScrollWheel"    wheel notches this frame, positive forward
// Any other name reads 0 and is warned about once.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_frame.h"
#include "engine/input/scripted_input.h"

namespace eng {

class Input {
 public:
  static constexpr float kAxisSensitivity = 3.0f;  // per second
  static constexpr float kAxisGravity = 3.0f;      // per second
  static constexpr float kMouseAxisPerPixel = 0.1f;
  static constexpr float kStickDeadZone = 0.19f;

  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Reads the source for a frame that took `real_dt` seconds of real time.
  void begin_frame(float real_dt);

  // None means no input at all: everything reads released.
  void set_source(std::unique_ptr<InputSource> source);
  InputSource* source() const { return source_.get(); }
  // The installed ScriptedInput; installs a fresh one if another kind of
  // source (or none) is installed.
  ScriptedInput& script();
  // Hears every frame of input as the game is about to read it (after the
  // source, whatever it is, has been polled): how a run is recorded.
  void set_recorder(std::function<void(const InputFrame&)> recorder) {
    recorder_ = std::move(recorder);
  }

  // Keys: held, went down this frame, came up this frame.
  bool key(Key k) const { return frame_.key(k); }
  bool key_down(Key k) const { return frame_.key(k) && !previous_.key(k); }
  bool key_up(Key k) const { return !frame_.key(k) && previous_.key(k); }
  // A key, mouse button or pad button went down this frame.
  bool any_key_down() const;
  bool any_key() const;

  bool mouse_button(MouseButton b) const { return frame_.mouse_buttons.test(index(b)); }
  bool mouse_button_down(MouseButton b) const {
    return mouse_button(b) && !previous_.mouse_buttons.test(index(b));
  }
  bool mouse_button_up(MouseButton b) const {
    return !mouse_button(b) && previous_.mouse_buttons.test(index(b));
  }
  glm::vec2 mouse_position() const { return frame_.mouse_position; }
  glm::vec2 mouse_delta() const { return frame_.mouse_delta; }
  float scroll_delta() const { return frame_.scroll_delta; }

  // Fingers on the screen, in the order they went down. A lifted finger is
  // reported once more as Ended (or Canceled), then it is gone.
  int touch_count() const { return static_cast<int>(touches_.size()); }
  // Out of range: a touch with finger_id -1.
  const Touch& touch(int index) const;
  const std::vector<Touch>& touches() const { return touches_; }

  // Takes effect at once; the backend may drop the lock later (focus loss),
  // which shows from the frame it reports it.
  bool cursor_locked() const { return cursor_locked_; }
  void set_cursor_locked(bool locked);

  bool pad_connected() const { return frame_.pad.connected; }
  bool pad_button(PadButton b) const { return frame_.pad.buttons.test(index(b)); }
  bool pad_button_down(PadButton b) const {
    return pad_button(b) && !previous_.pad.buttons.test(index(b));
  }
  bool pad_button_up(PadButton b) const {
    return !pad_button(b) && previous_.pad.buttons.test(index(b));
  }
  float pad_axis(PadAxis a) const { return frame_.pad.axes[index(a)]; }

  float axis(std::string_view name) const;
  float axis_raw(std::string_view name) const;

 private:
  // A key-driven axis with its eased value.
  struct KeyAxis {
    Key positive[2];
    Key negative[2];
    PadAxis stick;
    float value = 0.0f;
    float raw_keys = 0.0f;
    float stick_value = 0.0f;
  };

  template <class E>
  static std::size_t index(E e) {
    return static_cast<std::size_t>(e);
  }
  void update_touches();
  void update_axis(KeyAxis& a, float dt);
  const KeyAxis* key_axis(std::string_view name) const;
  bool mouse_axis(std::string_view name, float& out) const;
  void warn_unknown(std::string_view name) const;

  std::unique_ptr<InputSource> source_;
  std::function<void(const InputFrame&)> recorder_;
  InputFrame frame_;
  InputFrame previous_;
  std::vector<Touch> touches_;
  bool cursor_locked_ = false;
  KeyAxis horizontal_{{Key::D, Key::Right}, {Key::A, Key::Left}, PadAxis::LeftX};
  KeyAxis vertical_{{Key::W, Key::Up}, {Key::S, Key::Down}, PadAxis::LeftY};
  mutable std::set<std::string, std::less<>> warned_axes_;
};

}  // namespace eng
