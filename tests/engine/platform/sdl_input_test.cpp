// SdlInput: SDL events, pushed the way the system would deliver them, as
// the game reads them through eng::Input.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/sdl_input.h"
#include "support/engine_fixture.h"

namespace {

using eng::Key;
using eng::MouseButton;
using eng::PadAxis;
using eng::PadButton;
using eng::TouchPhase;

// Finger positions are scaled by this size and y is flipped, so a finger at (0.75, 0.25) reads as
// (600, 450).
constexpr glm::ivec2 kScreen{800, 600};

class SdlInputTest : public test::EngineTest {
 protected:
  SdlInputTest() {
    // SDL picks its drivers when a subsystem starts, so these must be set before the SdlInput
    // exists. They let the tests run with neither a display nor a sound device.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto source = std::make_unique<eng::SdlInput>();
    source->set_screen_size(kScreen);
    // Taken before the move below, which leaves `source` empty.
    sdl = source.get();
    // SDL's queue is shared by the whole process, so events from start-up or an earlier test would
    // otherwise turn up in this test's first frame.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    engine.input().set_source(std::move(source));
  }
  // Runs before the base fixture is torn down, so the source is detached while the engine still
  // exists.
  ~SdlInputTest() override { engine.input().set_source(nullptr); }

  eng::Input& input() { return engine.input(); }

  // SDL_PushEvent copies the event, so a local one will do, and returns 1 only if it was queued. A
  // failed assertion leaves push() alone, not the calling test.
  static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // Only the scancode is filled in and the layout-dependent key symbol stays zero, so a key can be
  // recognised only by its position.
  static void key(SDL_Scancode sc, bool down, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    push(e);
  }
  static void mouse_button(Uint8 button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x, e.button.y = y;
    push(e);
  }
  // Position and relative motion are set independently, and nothing here keeps them consistent.
  // `which` names the device, and SDL_TOUCH_MOUSEID marks motion derived from a touch.
  static void motion(int x, int y, int dx, int dy, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x, e.motion.y = y, e.motion.xrel = dx, e.motion.yrel = dy;
    push(e);
  }
  // x and y are fractions of the screen from 0 to 1, with y growing downwards as SDL reports it.
  static void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x, e.tfinger.y = y;
    push(e);
  }
  static void pad_button(Uint8 b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    // The axis events and the removal event use the same id 3, so they all concern one pad.
    e.cbutton.which = 3;
    e.cbutton.button = b;
    push(e);
  }
  static void pad_axis(Uint8 axis, Sint16 v) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = 3;
    e.caxis.axis = axis;
    e.caxis.value = v;
    push(e);
  }

  // Not owned: the engine's input holds the object, and this pointer is good only until the source
  // is replaced.
  eng::SdlInput* sdl;
};

TEST_F(SdlInputTest, KeysByPositionHeldDownAndUpAndTheMovementAxes) {
  struct Case {
    SDL_Scancode sc;
    Key key;
  };
  const Case cases[] = {{SDL_SCANCODE_W, Key::W}, {SDL_SCANCODE_F, Key::F}, {SDL_SCANCODE_SPACE, Key::Space},
                        {SDL_SCANCODE_LSHIFT, Key::LeftShift}, {SDL_SCANCODE_0, Key::Digit0},
                        {SDL_SCANCODE_1, Key::Digit1}, {SDL_SCANCODE_F12, Key::F12}, {SDL_SCANCODE_LEFT, Key::Left},
                        {SDL_SCANCODE_KP_ENTER, Key::Enter}, {SDL_SCANCODE_GRAVE, Key::Backquote}};
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.sc));
    key(c.sc, true);
    // Events wait in the queue until a frame runs. The press edge lasts one frame and the held
    // state goes on until the release is read.
    frames();
    EXPECT_TRUE(input().key_down(c.key));
    frames();
    EXPECT_TRUE(input().key(c.key));
    EXPECT_FALSE(input().key_down(c.key));
    key(c.sc, false);
    frames();
    EXPECT_TRUE(input().key_up(c.key));
    EXPECT_FALSE(input().key(c.key));
  }

  key(SDL_SCANCODE_D, true);
  key(SDL_SCANCODE_UP, true);
  frames();
  EXPECT_EQ(input().axis_raw("Horizontal"), 1.0f);
  EXPECT_EQ(input().axis_raw("Vertical"), 1.0f);
  key(SDL_SCANCODE_A, true);  // opposite keys cancel
  frames();
  EXPECT_EQ(input().axis_raw("Horizontal"), 0.0f);
}

TEST_F(SdlInputTest, AQuickTapBetweenFramesIsStillSeenOnce) {
  key(SDL_SCANCODE_R, true);
  key(SDL_SCANCODE_R, false);
  mouse_button(SDL_BUTTON_LEFT, true, 10, 10);
  mouse_button(SDL_BUTTON_LEFT, false, 10, 10);
  // Press and release are both queued before this frame, yet it must report only the press. The
  // release shows up one frame later, otherwise a game polling once per frame would miss the tap.
  frames();
  EXPECT_TRUE(input().key_down(Key::R));
  EXPECT_TRUE(input().mouse_button_down(MouseButton::Left));
  frames();
  EXPECT_TRUE(input().key_up(Key::R));
  EXPECT_FALSE(input().mouse_button(MouseButton::Left));
}

TEST_F(SdlInputTest, MouseHasItsOriginBottomLeftAndIsNoTouchUnlessAsked) {
  mouse_button(SDL_BUTTON_RIGHT, true, 100, 50);
  motion(110, 40, 10, -10);
  motion(115, 40, 5, 0);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  push(wheel);
  frames();
  EXPECT_TRUE(input().mouse_button(MouseButton::Right));
  // The last motion decides the position, not the earlier press at (100, 50). SDL's y = 40 from
  // the top becomes 600 - 40 = 560 from the bottom.
  EXPECT_EQ(input().mouse_position(), glm::vec2(115, kScreen.y - 40));
  // Both motions add up within the frame: x is 10 + 5 = 15, and y is -10 + 0 with its sign
  // flipped. The "Mouse X" axis below is a tenth of that, 1.5.
  EXPECT_EQ(input().mouse_delta(), glm::vec2(15, 10));  // up is positive
  EXPECT_FLOAT_EQ(input().axis("Mouse X"), 1.5f);
  EXPECT_FLOAT_EQ(input().axis("Mouse ScrollWheel"), 2.0f);
  EXPECT_EQ(input().touch_count(), 0);
  frames();
  EXPECT_EQ(input().mouse_delta(), glm::vec2(0));  // motion is per frame
  EXPECT_EQ(input().scroll_delta(), 0.0f);

  // Mouse events SDL makes up from touches are not the mouse.
  motion(5, 5, 50, 50, SDL_TOUCH_MOUSEID);
  frames();
  EXPECT_EQ(input().mouse_delta(), glm::vec2(0));

  sdl->mouse_as_touch = true;
  mouse_button(SDL_BUTTON_LEFT, true, 200, 100);
  frames();
  ASSERT_EQ(input().touch_count(), 1);
  EXPECT_EQ(input().touch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input().touch(0).position, glm::vec2(200, kScreen.y - 100));
  mouse_button(SDL_BUTTON_LEFT, false, 200, 100);
  frames();
  EXPECT_EQ(input().touch(0).phase, TouchPhase::Ended);
}

TEST_F(SdlInputTest, FingersGetSmallIdsTheLowestFreeFirst) {
  finger(SDL_FINGERDOWN, 9001, 0.25f, 0.5f);  // fire button
  finger(SDL_FINGERDOWN, 9002, 0.75f, 0.5f);  // steering
  frames();
  ASSERT_EQ(input().touch_count(), 2);
  EXPECT_EQ(input().touch(0).finger_id, 0);
  EXPECT_EQ(input().touch(1).finger_id, 1);
  EXPECT_EQ(input().touch(0).position, glm::vec2(200, 300));

  finger(SDL_FINGERMOTION, 9002, 0.75f, 0.25f);
  finger(SDL_FINGERUP, 9001, 0.25f, 0.5f);
  frames();
  EXPECT_EQ(input().touch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input().touch(1).phase, TouchPhase::Moved);
  EXPECT_EQ(input().touch(1).position, glm::vec2(600, 450));  // higher on screen: larger y

  finger(SDL_FINGERDOWN, 9003, 0.5f, 0.5f);  // takes the freed id 0
  // The ended touch was listed for one frame and is now gone, so finger 9002 moves to index 0
  // while keeping finger_id 1. Code that follows a finger must go by finger_id, not by index.
  frames();
  ASSERT_EQ(input().touch_count(), 2);
  EXPECT_EQ(input().touch(1).finger_id, 0);
  EXPECT_EQ(input().touch(1).phase, TouchPhase::Began);

  // Down and up before a frame: a tap, seen began then ended.
  finger(SDL_FINGERDOWN, 9004, 0.1f, 0.1f);
  finger(SDL_FINGERUP, 9004, 0.1f, 0.1f);
  frames();
  // Fingers 9002 and 9003 are still down, so the tap is the third touch.
  ASSERT_EQ(input().touch_count(), 3);
  EXPECT_EQ(input().touch(2).phase, TouchPhase::Began);
  frames();
  EXPECT_EQ(input().touch(2).phase, TouchPhase::Ended);
}

TEST_F(SdlInputTest, GamepadSticksTriggersAndDpad) {
  EXPECT_FALSE(input().pad_connected());
  // No connection event is pushed: input from the pad is enough to make it count as connected.
  pad_axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  pad_axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed up
  pad_axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384);
  pad_button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  pad_button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  frames();
  EXPECT_TRUE(input().pad_connected());
  EXPECT_FLOAT_EQ(input().pad_axis(PadAxis::LeftX), 1.0f);
  // SDL's stick y is negative upwards, so the sign is flipped. The two ends of the range differ by
  // one, -32768 and 32767, yet both must give exactly 1.
  EXPECT_FLOAT_EQ(input().pad_axis(PadAxis::LeftY), 1.0f);
  EXPECT_NEAR(input().pad_axis(PadAxis::RightTrigger), 0.5f, 1e-3);
  EXPECT_TRUE(input().pad_button_down(PadButton::DpadUp));
  EXPECT_TRUE(input().pad_button(PadButton::DpadRight));
  EXPECT_FLOAT_EQ(input().axis("Horizontal"), 1.0f);  // the stick drives the movement axes
  EXPECT_FLOAT_EQ(input().axis_raw("Vertical"), 1.0f);
  pad_button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
  frames();
  EXPECT_TRUE(input().pad_button_up(PadButton::DpadUp));

  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  removed.cdevice.which = 3;
  push(removed);
  // The right d-pad button and the left stick were never released, so the removal itself has to
  // clear them. Otherwise the game would keep moving with no pad attached.
  frames();
  EXPECT_FALSE(input().pad_connected());
  EXPECT_FALSE(input().pad_button(PadButton::DpadRight));
  EXPECT_EQ(input().pad_axis(PadAxis::LeftX), 0.0f);
}

TEST_F(SdlInputTest, LosingFocusLetsGoOfKeysAndTheCursorLock) {
  input().set_cursor_locked(true);
  key(SDL_SCANCODE_W, true);
  finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
  frames();
  EXPECT_TRUE(input().cursor_locked());
  EXPECT_TRUE(input().key(Key::W));

  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  push(focus);
  // No key-up or finger-up was pushed. Losing focus has to release everything itself, and the
  // touch is still reported once as Ended so that the game can finish its gesture.
  frames();
  EXPECT_FALSE(input().cursor_locked());
  EXPECT_FALSE(input().key(Key::W));
  EXPECT_EQ(input().touch(0).phase, TouchPhase::Ended);
}

TEST(SdlKeys, EveryGameKeyHasAScancodeAndUnknownOnesAreLeftOut) {
  std::bitset<eng::kKeyCount> seen;
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    Key k;
    // `k` is read only after a successful lookup. Several scancodes may set the same bit; what
    // matters is that no key's bit stays clear.
    if (eng::SdlInput::key_for_scancode(sc, k)) seen.set(static_cast<size_t>(k));
  }
  EXPECT_TRUE(seen.all()) << seen;
  Key k;
  EXPECT_FALSE(eng::SdlInput::key_for_scancode(SDL_SCANCODE_VOLUMEUP, k));
  // A negative code lies outside SDL's range and must be refused just like an unmapped key.
  EXPECT_FALSE(eng::SdlInput::key_for_scancode(-5, k));
}

}  // namespace
