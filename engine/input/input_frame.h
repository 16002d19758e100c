// What a device backend reports for one frame, and the interface it
// implements. Positions are screen pixels with the origin at the bottom-left
// corner; motion is positive right and up.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

namespace eng {

// clang-format off
enum class Key {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Space, Enter, Escape, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt, CapsLock,
  Up, Down, Left, Right,
  Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Quote, Comma, Period, Slash,
  Backquote,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,  // F12 stays last
};
// clang-format on
inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::F12) + 1;

enum class MouseButton { Left, Right, Middle };
inline constexpr std::size_t kMouseButtonCount = 3;

// clang-format off
enum class PadButton {
  A, B, X, Y,
  DpadUp, DpadDown, DpadLeft, DpadRight,
  Start, Back, LeftShoulder, RightShoulder,
};
// clang-format on
inline constexpr std::size_t kPadButtonCount =
    static_cast<std::size_t>(PadButton::RightShoulder) + 1;

// Sticks run -1..1 (right and up positive); triggers 0..1.
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
inline constexpr std::size_t kPadAxisCount = static_cast<std::size_t>(PadAxis::RightTrigger) + 1;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int finger_id = -1;
  glm::vec2 position{0.0f};
  glm::vec2 delta{0.0f};  // since the finger's previous frame
  TouchPhase phase = TouchPhase::Canceled;
};

// A finger on the screen as the backend sees it this frame.
struct FingerReport {
  int finger_id;
  glm::vec2 position;
  // The system took the touch away (a call came in); reported once, then
  // the finger is left out.
  bool canceled = false;
};

struct PadState {
  bool connected = false;
  std::bitset<kPadButtonCount> buttons;
  std::array<float, kPadAxisCount> axes{};
};

struct InputFrame {
  std::bitset<kKeyCount> keys;  // held
  std::bitset<kMouseButtonCount> mouse_buttons;
  glm::vec2 mouse_position{0.0f};
  glm::vec2 mouse_delta{0.0f};  // pixels moved since the last frame
  float scroll_delta = 0.0f;    // wheel notches, positive forward
  bool cursor_locked = false;
  std::vector<FingerReport> fingers;  // in the order they went down
  PadState pad;

  bool key(Key k) const { return keys.test(static_cast<std::size_t>(k)); }
  void set_key(Key k, bool held) { keys.set(static_cast<std::size_t>(k), held); }
};

// A device backend (SDL on desktop and phone, or a script).
class InputSource {
 public:
  virtual ~InputSource();
  // Fills in this frame's state. Input hands over a frame that is empty
  // except for the last mouse position and the current cursor-lock state, so
  // a source only writes what it knows about.
  virtual void poll(InputFrame& frame) = 0;
  // The game asks for the cursor to be locked (hidden and held in the
  // window) or freed. A source that can lose the lock reports it in poll().
  virtual void request_cursor_lock(bool /*locked*/) {}
};

}  // namespace eng
