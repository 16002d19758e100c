/*
 * Turns SDL events into the engine's per-frame input state, for keyboard, mouse, touch and
 * gamepads. Events go through handle, which updates what is held now and, for buttons and keys,
 * also notes what was pressed since the last frame; motion and scroll add up. Once a frame, poll
 * drains the SDL queue, copies the result into an InputFrame and clears the per-frame parts, so
 * polling twice in one frame would split the input between the two calls. Positions are flipped on
 * the way in to put y = 0 at the bottom. Cursor lock runs the other way: the game requests it, and
 * Esc or lost focus takes it back.
 */
#include "engine/platform/sdl_input.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/platform/window.h"

namespace eng {

namespace {

constexpr int64_t kMouseFinger = INT64_MIN;  // the mouse acting as a finger

// Enumerators index the held and tapped bitsets and the axis array directly, so their values must
// stay below those containers' sizes.
template <class E>
std::size_t idx(E e) {
  return static_cast<std::size_t>(e);
}

// Returns false for buttons the engine has no name for, such as the guide button or stick clicks,
// and then leaves `out` unwritten, so callers must test the result first.
bool pad_button_for(int sdl_button, PadButton& out) {
  switch (sdl_button) {
    case SDL_CONTROLLER_BUTTON_A: out = PadButton::A; return true;
    case SDL_CONTROLLER_BUTTON_B: out = PadButton::B; return true;
    case SDL_CONTROLLER_BUTTON_X: out = PadButton::X; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = PadButton::Y; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: out = PadButton::DpadUp; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = PadButton::DpadDown; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = PadButton::DpadLeft; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = PadButton::DpadRight; return true;
    case SDL_CONTROLLER_BUTTON_START: out = PadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_BACK: out = PadButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = PadButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = PadButton::RightShoulder; return true;
    default: return false;
  }
}

// Sticks come as -32768..32767 with y down; the engine wants y up.
float pad_axis_value(int sdl_axis, int value, PadAxis& out) {
  // The negative side reaches one step further than the positive: -32768 / 32767 is slightly below
  // -1, and the clamp brings it back to exactly -1.
  float v = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
  switch (sdl_axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: out = PadAxis::LeftX; return v;
    case SDL_CONTROLLER_AXIS_LEFTY: out = PadAxis::LeftY; return -v;
    case SDL_CONTROLLER_AXIS_RIGHTX: out = PadAxis::RightX; return v;
    case SDL_CONTROLLER_AXIS_RIGHTY: out = PadAxis::RightY; return -v;
    // Triggers rest at 0 and run to 1, so unlike the sticks they have no negative half.
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: out = PadAxis::LeftTrigger; return std::max(v, 0.0f);
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: out = PadAxis::RightTrigger; return std::max(v, 0.0f);
    // NaN marks an axis the engine does not know; `out` is set only to hold some value, and the
    // caller must check for NaN before storing.
    default: out = PadAxis::LeftX; return NAN;
  }
}

}  // namespace

// Scancodes name physical key positions, so Key::A is the key where A sits on a US layout,
// whatever is printed on it. The three range tests rely on Key listing letters, digits 1 to 9 and
// F1 to F12 consecutively in the same order as SDL: SDL_SCANCODE_C is two past A, giving Key::A +
// 2.
bool SdlInput::key_for_scancode(int sc, Key& out) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    out = static_cast<Key>(idx(Key::A) + (sc - SDL_SCANCODE_A));
    return true;
  }
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) {
    out = static_cast<Key>(idx(Key::Digit1) + (sc - SDL_SCANCODE_1));
    return true;
  }
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) {
    out = static_cast<Key>(idx(Key::F1) + (sc - SDL_SCANCODE_F1));
    return true;
  }
  switch (sc) {
    // SDL places 0 after 9, not before 1, so it falls outside the digit range above and needs its
    // own case.
    case SDL_SCANCODE_0: out = Key::Digit0; return true;
    case SDL_SCANCODE_SPACE: out = Key::Space; return true;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: out = Key::Enter; return true;
    case SDL_SCANCODE_ESCAPE: out = Key::Escape; return true;
    case SDL_SCANCODE_TAB: out = Key::Tab; return true;
    case SDL_SCANCODE_BACKSPACE: out = Key::Backspace; return true;
    case SDL_SCANCODE_DELETE: out = Key::Delete; return true;
    case SDL_SCANCODE_INSERT: out = Key::Insert; return true;
    case SDL_SCANCODE_HOME: out = Key::Home; return true;
    case SDL_SCANCODE_END: out = Key::End; return true;
    case SDL_SCANCODE_PAGEUP: out = Key::PageUp; return true;
    case SDL_SCANCODE_PAGEDOWN: out = Key::PageDown; return true;
    case SDL_SCANCODE_LSHIFT: out = Key::LeftShift; return true;
    case SDL_SCANCODE_RSHIFT: out = Key::RightShift; return true;
    case SDL_SCANCODE_LCTRL: out = Key::LeftCtrl; return true;
    case SDL_SCANCODE_RCTRL: out = Key::RightCtrl; return true;
    case SDL_SCANCODE_LALT: out = Key::LeftAlt; return true;
    case SDL_SCANCODE_RALT: out = Key::RightAlt; return true;
    case SDL_SCANCODE_CAPSLOCK: out = Key::CapsLock; return true;
    case SDL_SCANCODE_UP: out = Key::Up; return true;
    case SDL_SCANCODE_DOWN: out = Key::Down; return true;
    case SDL_SCANCODE_LEFT: out = Key::Left; return true;
    case SDL_SCANCODE_RIGHT: out = Key::Right; return true;
    case SDL_SCANCODE_MINUS: out = Key::Minus; return true;
    case SDL_SCANCODE_EQUALS: out = Key::Equals; return true;
    case SDL_SCANCODE_LEFTBRACKET: out = Key::LeftBracket; return true;
    case SDL_SCANCODE_RIGHTBRACKET: out = Key::RightBracket; return true;
    case SDL_SCANCODE_BACKSLASH: out = Key::Backslash; return true;
    case SDL_SCANCODE_SEMICOLON: out = Key::Semicolon; return true;
    case SDL_SCANCODE_APOSTROPHE: out = Key::Quote; return true;
    case SDL_SCANCODE_COMMA: out = Key::Comma; return true;
    case SDL_SCANCODE_PERIOD: out = Key::Period; return true;
    case SDL_SCANCODE_SLASH: out = Key::Slash; return true;
    case SDL_SCANCODE_GRAVE: out = Key::Backquote; return true;
    default: return false;
  }
}

SdlInput::SdlInput(Window* window) : window_(window) {
  // Without these hints SDL may make up mouse events from touches and touches from the mouse, and
  // one press would be counted twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // A failed start is only logged: the object stays usable and simply receives no events of that
  // kind.
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
    log::warn("SdlInput: no SDL events ({})", SDL_GetError());
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    log::info("SdlInput: no gamepad support ({})", SDL_GetError());
}

SdlInput::~SdlInput() {
  // Controllers are closed while their subsystem is still running; after SDL_QuitSubSystem the
  // handles may no longer be valid.
  for (void* c : opened_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
  if (locked_) SDL_SetRelativeMouseMode(SDL_FALSE);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

glm::ivec2 SdlInput::screen() const {
  return window_ ? window_->size() : screen_;
}

// SDL measures y down from the top. In a 720-high window, an SDL y of 20 becomes 700.
glm::vec2 SdlInput::to_screen(float x, float y) const {
  return {x, static_cast<float>(screen().y) - y};
}

void SdlInput::pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(&e);
}

// Picks the smallest id not in the list: with 0 and 2 in use it gives 1. A lifted finger keeps its
// id until poll erases it, so a new touch in the same frame cannot be mistaken for the old one.
int SdlInput::free_finger_id() const {
  for (int id = 0;; ++id)
    if (std::none_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id; }))
      return id;
}

// Skips lifted fingers, so when SDL reuses an id within one frame the new touch gets its own entry
// instead of reviving the finished one.
SdlInput::Finger* SdlInput::finger(int64_t sdl_id) {
  for (Finger& f : fingers_)
    if (f.sdl_id == sdl_id && !f.lift) return &f;
  return nullptr;
}

void SdlInput::finger_down(int64_t sdl_id, glm::vec2 p) {
  if (Finger* f = finger(sdl_id)) {
    f->position = p;
    return;
  }
  fingers_.push_back({sdl_id, free_finger_id(), p});
}

void SdlInput::finger_move(int64_t sdl_id, glm::vec2 p) {
  if (Finger* f = finger(sdl_id)) f->position = p;
}

// Only marks the finger; poll removes it, after a touch that began and ended within one frame has
// had its chance to be reported.
void SdlInput::finger_up(int64_t sdl_id) {
  if (Finger* f = finger(sdl_id)) f->lift = true;
}

void SdlInput::handle(const void* event) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(event);
  // The window sees each event first, and one it claims never reaches the input state.
  if (window_ && window_->handle_event(&e)) return;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      Key k;
      if (!key_for_scancode(e.key.keysym.scancode, k)) break;
      if (e.type == SDL_KEYDOWN) {
        keys_.set(idx(k));
        // The held bit may be cleared again before poll runs; this second bit survives the release
        // until poll has copied it.
        keys_tapped_.set(idx(k));
        // Esc gives the pointer back on every screen, whoever took it.
        if (k == Key::Escape && locked_) drop_lock();
      } else {
        keys_.reset(idx(k));
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      int b = e.button.button == SDL_BUTTON_LEFT    ? 0
              : e.button.button == SDL_BUTTON_RIGHT ? 1
              : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                     : -1;
      if (b < 0) break;
      mouse_position_ = to_screen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (down) {
        mouse_.set(static_cast<std::size_t>(b));
        mouse_tapped_.set(static_cast<std::size_t>(b));
      } else {
        mouse_.reset(static_cast<std::size_t>(b));
      }
      // The left button can stand in for a touch, passing through the same finger functions under
      // an id of its own.
      if (b == 0 && mouse_as_touch) {
        if (down)
          finger_down(kMouseFinger, mouse_position_);
        else
          finger_up(kMouseFinger);
      }
      break;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      mouse_position_ = to_screen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      // Adds up over all motion events since the last poll, with y negated to point up: yrel of 3
      // and then 4 gives -7.
      mouse_delta_ += glm::vec2(static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel));
      if (mouse_as_touch) finger_move(kMouseFinger, mouse_position_);
      break;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      float y = e.wheel.preciseY != 0.0f ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
      // With flipped ("natural") scrolling SDL reports the opposite sign; negating it gives the
      // same direction on both settings.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      scroll_ += y;
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Touch device and finger folded into one key; devices are few.
      int64_t key = static_cast<int64_t>(static_cast<uint64_t>(e.tfinger.touchId) * 1000003u +
                                         static_cast<uint64_t>(e.tfinger.fingerId));
      // Keeps a real touch from landing on the id reserved for the mouse.
      if (key == kMouseFinger) key += 1;
      glm::ivec2 s = screen();
      // SDL gives touches as fractions of the window, y down. On 1280 by 720, (0.25, 0.1) becomes
      // (320, 648).
      glm::vec2 p{std::clamp(e.tfinger.x, 0.0f, 1.0f) * static_cast<float>(s.x),
                  (1.0f - std::clamp(e.tfinger.y, 0.0f, 1.0f)) * static_cast<float>(s.y)};
      if (e.type == SDL_FINGERDOWN)
        finger_down(key, p);
      else if (e.type == SDL_FINGERMOTION)
        finger_move(key, p);
      else
        finger_up(key);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED: {
      SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
      if (!c) break;
      opened_.push_back(c);
      // In an "added" event `which` is a device index, but later events carry the instance id, so
      // that is what pads_ stores.
      int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
      if (std::find(pads_.begin(), pads_.end(), id) == pads_.end()) pads_.push_back(id);
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      int32_t id = e.cdevice.which;
      // Must be read before the erase below, which would put another pad at the front.
      bool was_first = !pads_.empty() && pads_.front() == id;
      std::erase(pads_, id);
      std::erase_if(opened_, [&](void* c) {
        auto* gc = static_cast<SDL_GameController*>(c);
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc)) != id) return false;
        SDL_GameControllerClose(gc);
        return true;
      });
      // Held buttons and axes belong to the front pad alone. Clearing them keeps the next pad in
      // line from inheriting a button that will never be released.
      if (was_first) pad_buttons_.reset(), pad_axes_.fill(0.0f);
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      // A pad whose "added" event we never saw still counts once it talks.
      if (std::find(pads_.begin(), pads_.end(), e.cbutton.which) == pads_.end())
        pads_.push_back(e.cbutton.which);
      // Only the first listed pad drives the game; others wait in the list until it is removed.
      if (pads_.front() != e.cbutton.which) break;
      PadButton b;
      if (!pad_button_for(e.cbutton.button, b)) break;
      if (e.type == SDL_CONTROLLERBUTTONDOWN) {
        pad_buttons_.set(idx(b));
        pad_tapped_.set(idx(b));
      } else {
        pad_buttons_.reset(idx(b));
      }
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      if (std::find(pads_.begin(), pads_.end(), e.caxis.which) == pads_.end())
        pads_.push_back(e.caxis.which);
      if (pads_.front() != e.caxis.which) break;
      PadAxis a;
      float v = pad_axis_value(e.caxis.axis, e.caxis.value, a);
      if (!std::isnan(v)) pad_axes_[idx(a)] = v;
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Nothing stays held while another program has the keyboard.
        keys_.reset();
        mouse_.reset();
        if (locked_) drop_lock();
        for (Finger& f : fingers_) f.lift = true;
      }
      break;
    default: break;
  }
}

void SdlInput::poll(InputFrame& frame) {
  pump();
  // A press and release between two frames still shows for one frame.
  frame.keys = keys_ | keys_tapped_;
  frame.mouse_buttons = mouse_ | mouse_tapped_;
  frame.mouse_position = mouse_position_;
  frame.mouse_delta = mouse_delta_;
  frame.scroll_delta = scroll_;
  // Written only when the lock was taken back; otherwise the frame keeps the value it came with.
  if (drop_lock_) frame.cursor_locked = false;
  frame.pad.connected = !pads_.empty();
  frame.pad.buttons = pad_buttons_ | pad_tapped_;
  frame.pad.axes = pad_axes_;
  frame.fingers.clear();
  for (const Finger& f : fingers_)
    if (!f.lift || f.fresh) frame.fingers.push_back({f.id, f.position, false});

  keys_tapped_.reset();
  mouse_tapped_.reset();
  pad_tapped_.reset();
  mouse_delta_ = glm::vec2(0.0f);
  scroll_ = 0.0f;
  drop_lock_ = false;
  // Runs after the copy above, and frees the ids of lifted fingers for the next touches.
  std::erase_if(fingers_, [](const Finger& f) { return f.lift; });
  for (Finger& f : fingers_) f.fresh = false;
}

// Releases the pointer at once and leaves a flag for poll, which tells the game through the next
// frame.
void SdlInput::drop_lock() {
  locked_ = false;
  drop_lock_ = true;
  SDL_SetRelativeMouseMode(SDL_FALSE);
}

void SdlInput::request_cursor_lock(bool locked) {
  locked_ = locked;
  // Headless drivers cannot hold the pointer; the lock is still kept as
  // the game's state (the cursor is hidden and motion is relative).
  if (SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE) != 0)
    log::debug("SdlInput: relative mouse mode unavailable ({})", SDL_GetError());
}

}  // namespace eng
