/*
 * Feeds simulated keys, mouse and touches to the player rig and reads the flags FpsInput holds
 * after each frame. Press flags are expected for a single frame, while hold flags follow the key,
 * button or finger until it is let go. Keys and on-screen buttons go through tables that name each
 * flag by a pointer to member, so one loop checks them all. Mouse fire also depends on the cursor
 * lock, so the order of clicks matters in those tests.
 */
#include "kits/fps/fps_input.h"

#include <gtest/gtest.h>

#include "kits/fps/rig_fixture.h"
#include "kits/player/touch_controls.h"

namespace {

class InputTest : public test::RigTest {
 protected:
  // The flag a case reads.
  using Flag = bool kit::FpsInput::*;
};

TEST_F(InputTest, KeysAndButtonsMapToTheFlagsPressesForOneFrameHoldsWhileHeld) {
  struct Case {
    const char* what;
    eng::Key key;
    Flag flag;
    bool hold;
  };
  const Case cases[] = {
      {"R reloads", eng::Key::R, &kit::FpsInput::reloadPress, false},
      {"B changes the fire mode", eng::Key::B, &kit::FpsInput::fireModePress, false},
      {"V strikes", eng::Key::V, &kit::FpsInput::meleePress, false},
      {"F the flashlight", eng::Key::F, &kit::FpsInput::flashlightPress, false},
      {"C crouches", eng::Key::C, &kit::FpsInput::crouchPress, false},
      {"X prone", eng::Key::X, &kit::FpsInput::pronePress, false},
      {"Space jumps", eng::Key::Space, &kit::FpsInput::jumpPress, false},
      {"Tab the next weapon", eng::Key::Tab, &kit::FpsInput::nextWeaponPress, false},
      {"T the camera", eng::Key::T, &kit::FpsInput::toggleCameraPress, false},
      {"T held", eng::Key::T, &kit::FpsInput::toggleCameraHold, true},
      {"G holds the grenade", eng::Key::G, &kit::FpsInput::grenadeHold, true},
      {"Shift sprints", eng::Key::LeftShift, &kit::FpsInput::sprintHold, true},
      {"Q leans left", eng::Key::Q, &kit::FpsInput::leanLeftHold, true},
      {"E leans right", eng::Key::E, &kit::FpsInput::leanRightHold, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    input().press(c.key);
    frames(1);
    EXPECT_TRUE(in->*c.flag);
    frames(1);
    // On the second frame with the key still down, a press flag must have dropped and a hold flag
    // must still be set, which is exactly the value of hold.
    EXPECT_EQ(in->*c.flag, c.hold);
    input().release(c.key);
    frames(1);
    EXPECT_FALSE(in->*c.flag);
    frames(30);  // let crouches and jumps settle
    // C and X leave the player crouched or prone after the key is released. A second tap stands
    // him up again, so that a later case such as the jump does not start from a low stance.
    if (move->crouched) input().tap(eng::Key::C), frames(30);
    if (move->prone) input().tap(eng::Key::X), frames(30);
  }
}

TEST_F(InputTest, NumberKeysPickASlotAndTheWheelForwardTheNextWeapon) {
  input().tap(eng::Key::Digit3);
  frames(1);
  // Slots count from zero, so the 3 key gives 2. Zero is therefore a real slot, and -1 stands for
  // no choice.
  EXPECT_EQ(in->selectWeaponPress, 2);
  frames(1);
  EXPECT_EQ(in->selectWeaponPress, -1);
  input().scroll(1.0f);
  frames(1);
  EXPECT_TRUE(in->nextWeaponPress);
  EXPECT_FLOAT_EQ(in->mouseWheel, 0.1f);  // a tenth per notch, as an axis
  input().scroll(-1.0f);
  frames(1);
  EXPECT_FALSE(in->nextWeaponPress);  // backward does not change weapons
  EXPECT_FLOAT_EQ(in->mouseWheel, -0.1f);
  // In third person the wheel zooms the camera only.
  look->thirdPerson = true;
  input().scroll(1.0f);
  frames(1);
  EXPECT_FALSE(in->nextWeaponPress);
}

TEST_F(InputTest, TheMouseFiresOnlyOnceTheCursorIsLockedAndAimsWithTheRightButton) {
  // The click that locks the cursor does not shoot.
  input().press(eng::MouseButton::Left);
  frames(1);
  EXPECT_TRUE(engine.input().cursor_locked());
  EXPECT_FALSE(in->firePress);
  EXPECT_FALSE(in->fireHold);
  // The button is still down from the locking click. Holding it on must not turn into fire once
  // the cursor is locked; it takes a release and a new press.
  frames(2);
  EXPECT_FALSE(in->fireHold);
  input().release(eng::MouseButton::Left);
  frames(1);

  input().press(eng::MouseButton::Left);
  frames(1);
  EXPECT_TRUE(in->firePress);
  EXPECT_TRUE(in->fireHold);
  frames(1);
  EXPECT_FALSE(in->firePress);
  EXPECT_TRUE(in->fireHold);
  input().release(eng::MouseButton::Left);
  frames(1);
  EXPECT_FALSE(in->fireHold);

  input().press(eng::MouseButton::Right);
  frames(1);
  EXPECT_TRUE(in->zoomPress && in->zoomHold);
  frames(1);
  EXPECT_FALSE(in->zoomPress);
  EXPECT_TRUE(in->zoomHold);
  input().release(eng::MouseButton::Right);
  frames(1);
  EXPECT_FALSE(in->zoomHold);
}

TEST_F(InputTest, ThePauseHearsNothingAndFreesTheMouse) {
  // Locked directly, so the left press below counts as fire at once instead of being spent on
  // locking the cursor.
  engine.input().set_cursor_locked(true);
  input().press(eng::Key::W);
  input().press(eng::MouseButton::Left);
  frames(2);
  ASSERT_TRUE(in->fireHold);
  engine.time().set_time_scale(0.00001f);  // the level controller's pause
  // Moved during the pause so that a zero lookX shows the motion was dropped, not that there was
  // none.
  input().move_mouse({200, 0});
  frames(1);
  EXPECT_FALSE(in->fireHold);
  EXPECT_EQ(in->moveY, 0.0f);
  EXPECT_EQ(in->lookX, 0.0f);
  EXPECT_FALSE(engine.input().cursor_locked());
  input().release(eng::MouseButton::Left);
  input().tap(eng::MouseButton::Left);  // a click on the dialog does not lock it again
  frames(1);
  EXPECT_FALSE(engine.input().cursor_locked());
  engine.time().set_time_scale(1.0f);
  frames(1);
  // W was never released, so movement comes back from the held key without a new press.
  EXPECT_GT(in->moveY, 0.0f);
}

TEST_F(InputTest, OnScreenButtonsMapToTheFlags) {
  auto& controls = kit::TouchControls::create(canvas);
  controls.add_weapon_buttons();
  frames(2);
  // Gives the point to touch for a button. The inverse of from_output is applied to the button's
  // centre with a third component of 1, so that the matrix's translation counts too. With an
  // identity matrix the centre is used as it is.
  auto centre = [&](const eng::Ref<kit::TouchButton>& b) {
    kit::ScreenPlacement at = kit::ScreenPlacement::of(b->game_object());
    return glm::vec2(at.from_output == glm::mat3(1.0f)
                         ? at.center
                         : glm::vec2(glm::inverse(at.from_output) * glm::vec3(at.center, 1.0f)));
  };
  struct Case {
    const char* what;
    eng::Ref<kit::TouchButton> kit::TouchControls::*button;
    Flag press;  // true on the first frame only
    Flag hold;   // true while the finger stays (null: none)
  };
  const Case cases[] = {
      {"fire", &kit::TouchControls::fire, &kit::FpsInput::firePress, &kit::FpsInput::fireHold},
      {"aim toggles", &kit::TouchControls::aim, &kit::FpsInput::zoomTogglePress, nullptr},
      {"reload", &kit::TouchControls::reload, &kit::FpsInput::reloadPress, nullptr},
      {"next weapon", &kit::TouchControls::next_weapon, &kit::FpsInput::nextWeaponPress, nullptr},
      {"camera", &kit::TouchControls::camera, &kit::FpsInput::toggleCameraPress,
       &kit::FpsInput::toggleCameraHold},
      {"melee", &kit::TouchControls::melee, &kit::FpsInput::meleePress, nullptr},
      {"grenade", &kit::TouchControls::grenade, nullptr, &kit::FpsInput::grenadeHold},
      {"flashlight", &kit::TouchControls::flashlight, &kit::FpsInput::flashlightPress, nullptr},
      {"fire mode", &kit::TouchControls::fire_mode, &kit::FpsInput::fireModePress, nullptr},
      {"scope", &kit::TouchControls::scope, &kit::FpsInput::scopePress, nullptr},
      {"sprint", &kit::TouchControls::sprint, nullptr, &kit::FpsInput::sprintHold},
  };
  int finger = 1;
  // Each case uses a new finger number, so a touch cannot be taken for the one before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto& button = controls.*c.button;
    ASSERT_TRUE(button);
    input().touch_down(finger, centre(button));
    // The press is seen on exactly one frame (the pointer pass may come
    // after the read, so it may be the next one).
    int presses = 0;
    // Counting over four frames catches both failures: 0 means the press never arrived, 2 or more
    // that it repeated while the finger stayed down.
    for (int i = 0; i < 4; ++i) {
      frames(1);
      if (c.press && in->*c.press) ++presses;
    }
    // Shows that the touch really landed on the button, so a wrong flag afterwards points to the
    // mapping and not to a missed position.
    ASSERT_TRUE(button->held());
    if (c.press) EXPECT_EQ(presses, 1);
    if (c.hold) EXPECT_TRUE(in->*c.hold);
    input().touch_up(finger);
    // Two frames, because the release, like the press, may reach the flags one frame late.
    frames(2);
    if (c.hold) EXPECT_FALSE(in->*c.hold);
    ++finger;
  }
}

}  // namespace
