// The device input source: SDL keyboard, mouse, touch screen and gamepad
// events turned into the engine's InputFrame.
//
//   engine.input().set_source(std::make_unique<eng::SdlInput>(window.get()));
//
// Keys follow their position on the keyboard (scancodes), so WASD stays
// WASD on any layout. Screen positions have their origin at the bottom-left
// corner of the window. The mouse is a mouse (buttons, motion, wheel); with
// mouse_as_touch it also acts as one finger while the left button is held,
// which is how a desktop tries the phone controls. Finger ids are small
// numbers, the lowest free one for each new finger. Gamepads are opened as
// they are plugged in; the first one connected drives the pad state.
// Cursor lock uses SDL's relative mouse mode and is dropped when the window
// loses focus and when Esc is pressed (the desktop's way to get the pointer
// back, on any screen).
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "engine/input/input_frame.h"

namespace eng {

class Window;

class SdlInput : public InputSource {
 public:
  // The window gets its events (close, resize, focus, fullscreen keys) and
  // gives the screen size; without one, set_screen_size() does.
  explicit SdlInput(Window* window = nullptr);
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  bool mouse_as_touch = false;
  void set_screen_size(glm::ivec2 size) { screen_ = size; }

  // Reads every waiting SDL event into the state. poll() does this too; a
  // loop that is not stepping the game (paused, unfocused) calls it so that
  // the window keeps answering.
  void pump();
  void poll(InputFrame& frame) override;
  void request_cursor_lock(bool locked) override;

  // Maps an SDL scancode to a key; false for keys the game does not use.
  static bool key_for_scancode(int scancode, Key& out);

 private:
  struct Finger {
    int64_t sdl_id;  // SDL touch device and finger, folded
    int id;
    glm::vec2 position;
    bool lift = false;
    bool fresh = true;  // down since the last poll
  };
  void handle(const void* sdl_event);
  void drop_lock();  // the game hears it on the next poll
  glm::ivec2 screen() const;
  glm::vec2 to_screen(float x, float y) const;  // SDL pixels, y down
  int free_finger_id() const;
  Finger* finger(int64_t sdl_id);
  void finger_down(int64_t sdl_id, glm::vec2 p);
  void finger_move(int64_t sdl_id, glm::vec2 p);
  void finger_up(int64_t sdl_id);

  Window* window_;
  glm::ivec2 screen_{1280, 720};
  std::bitset<kKeyCount> keys_, keys_tapped_;
  std::bitset<kMouseButtonCount> mouse_, mouse_tapped_;
  glm::vec2 mouse_position_{0.0f};
  glm::vec2 mouse_delta_{0.0f};
  float scroll_ = 0.0f;
  std::vector<Finger> fingers_;
  std::vector<int32_t> pads_;  // instance ids, first connected first
  std::vector<void*> opened_;  // SDL_GameController*
  std::bitset<kPadButtonCount> pad_buttons_, pad_tapped_;
  std::array<float, kPadAxisCount> pad_axes_{};
  bool locked_ = false;
  bool drop_lock_ = false;
};

}  // namespace eng
