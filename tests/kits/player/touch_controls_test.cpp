#include "kits/player/touch_controls.h"

#include <gtest/gtest.h>

#include "kits/player/player_input.h"
#include "player_fixture.h"

namespace {

// The default layout on 1280 x 720: the stick's base is 220 wide with its
// corner at (44, 44), so its centre is at (154, 154) and its half size 110;
// the look pad covers the right half.
constexpr glm::vec2 kStick{154, 154};
constexpr float kHalf = 110.0f;

class TouchControlsTest : public test::PlayerKitTest {
 protected:
  TouchControlsTest() : controls(kit::TouchControls::create(canvas)) {
    player_input = &make("Player Input").add_component<kit::PlayerInput>();
    frames(1);
  }
  kit::TouchJoystick& stick() { return *controls.joystick; }
  kit::TouchLookPad& pad() { return *controls.look_pad; }

  kit::TouchControls& controls;
  kit::PlayerInput* player_input;
};

TEST_F(TouchControlsTest, StickAndLookPadFollowTheirOwnFingers) {
  input().touch_down(3, kStick);
  input().touch_down(7, {900, 400});
  frames(1);
  EXPECT_TRUE(stick().held());
  EXPECT_EQ(stick().finger(), 3);
  EXPECT_EQ(pad().finger(), 7);
  EXPECT_EQ(stick().value(), glm::vec2(0.0f));

  // Both move in the same frame.
  input().touch_move(3, kStick + glm::vec2(kHalf, 0));
  input().touch_move(7, {910, 420});
  frames(1);
  EXPECT_NEAR(stick().value().x, 1.0f, 1e-4f);
  EXPECT_NEAR(stick().value().y, 0.0f, 1e-4f);
  glm::vec2 look = player_input->look();
  EXPECT_NEAR(look.x, 10 * pad().sensitivity, 1e-4f);
  EXPECT_NEAR(look.y, 20 * pad().sensitivity, 1e-4f);
  EXPECT_NEAR(player_input->move().x, 1.0f, 1e-4f);

  // The look pad's finger lifts: the stick keeps its push.
  input().touch_move(7, {950, 420});
  frames(1);
  EXPECT_NEAR(player_input->look().x, 40 * pad().sensitivity, 1e-4f);
  input().touch_up(7);
  frames(1);
  EXPECT_FALSE(pad().held());
  EXPECT_NEAR(stick().value().x, 1.0f, 1e-4f);
  EXPECT_EQ(player_input->look(), glm::vec2(0.0f));  // nothing counted twice
  frames(1);
  EXPECT_EQ(player_input->look(), glm::vec2(0.0f));

  // The stick's finger lifts: back to the centre, knob too.
  input().touch_up(3);
  frames(1);
  EXPECT_FALSE(stick().held());
  EXPECT_EQ(stick().value(), glm::vec2(0.0f));
  EXPECT_EQ(stick().knob->get_component<eng::ui::RectTransform>()->anchored_position,
            glm::vec2(0.0f));
}

TEST_F(TouchControlsTest, StickValueHasADeadZoneAndStaysWithinTheCircle) {
  struct Case {
    glm::vec2 offset;  // from the centre, in half sizes
    glm::vec2 want;
  };
  const float dz = stick().dead_zone;
  const Case cases[] = {
      {{0.1f, 0.0f}, {0, 0}},                                // inside the dead zone
      {{0.5f, 0.0f}, {(0.5f - dz) / (1 - dz), 0}},           // rescaled past it
      {{0.0f, -1.0f}, {0, -1}},                              // down
      {{3.0f, 4.0f}, {0.6f, 0.8f}},                          // far out: clamped to the circle
  };
  input().touch_down(1, kStick);
  frames(1);
  for (const Case& c : cases) {
    input().touch_move(1, kStick + c.offset * kHalf);
    frames(1);
    EXPECT_NEAR(stick().value().x, c.want.x, 1e-3f) << c.offset.x << "," << c.offset.y;
    EXPECT_NEAR(stick().value().y, c.want.y, 1e-3f) << c.offset.x << "," << c.offset.y;
    EXPECT_LE(glm::length(stick().value()), 1.0f + 1e-5f);
  }
}

TEST_F(TouchControlsTest, ASecondFingerOnTheStickDoesNotTakeIt) {
  input().touch_down(1, kStick + glm::vec2(0, 50));
  frames(1);
  input().touch_down(2, kStick - glm::vec2(0, 50));
  frames(1);
  input().touch_move(2, kStick - glm::vec2(0, 100));
  frames(1);
  EXPECT_EQ(stick().finger(), 1);
  EXPECT_GT(stick().value().y, 0.0f);
  input().touch_up(2);  // the other finger lifting does not free it
  frames(1);
  EXPECT_TRUE(stick().held());
  EXPECT_GT(stick().value().y, 0.0f);
}

TEST_F(TouchControlsTest, DisablingTheStickLetsGo) {
  input().touch_down(1, kStick + glm::vec2(100, 0));
  frames(1);
  ASSERT_GT(stick().value().x, 0.5f);
  stick().set_enabled(false);
  EXPECT_FALSE(stick().held());
  EXPECT_EQ(stick().value(), glm::vec2(0.0f));
}

TEST_F(TouchControlsTest, ButtonsReportHeldAndPressesOnce) {
  kit::TouchButton& jump = *controls.jump;
  int raised = 0;
  jump.pressed.subscribe([&] { ++raised; });
  // The jump button sits at the bottom right: 110 wide, 33 from the edges.
  glm::vec2 on_jump{1280 - 33 - 55, 33 + 55};
  input().touch_down(4, on_jump);
  frames(1);
  EXPECT_TRUE(jump.held());
  EXPECT_TRUE(jump.pressed_this_frame());
  EXPECT_TRUE(player_input->jump_pressed());
  frames(1);
  EXPECT_TRUE(jump.held());
  EXPECT_FALSE(jump.pressed_this_frame());
  EXPECT_FALSE(player_input->jump_pressed());  // one jump per press
  input().touch_up(4);
  frames(1);
  EXPECT_FALSE(jump.held());
  EXPECT_EQ(raised, 1);

  // Sprint is held, not pressed.
  glm::vec2 on_sprint{1280 - (2 * 33 + 110) - 55, 33 + 55};
  input().touch_down(5, on_sprint);
  frames(1);
  EXPECT_TRUE(player_input->sprint());
  input().touch_up(5);
  frames(1);
  EXPECT_FALSE(player_input->sprint());
}

TEST_F(TouchControlsTest, KeyboardMouseAndPadMergeWithTheStick) {
  // Keys and the stick add up, at most 1 long.
  input().press(eng::Key::W);
  input().touch_down(1, kStick);
  frames(1);
  input().touch_move(1, kStick + glm::vec2(kHalf, 0));
  frames(30);
  glm::vec2 m = player_input->move();
  EXPECT_NEAR(glm::length(m), 1.0f, 1e-4f);
  EXPECT_NEAR(m.x, m.y, 1e-3f);
  input().release(eng::Key::W);
  input().touch_up(1);

  // The mouse looks only while the cursor is locked: a click on the game
  // (here on the look pad) locks it, Esc frees it.
  input().move_mouse({10, 0});
  frames(1);
  EXPECT_EQ(player_input->look(), glm::vec2(0.0f));
  input().set_mouse_position({900, 400});
  input().tap(eng::MouseButton::Left);
  frames(1);
  EXPECT_TRUE(engine.input().cursor_locked());
  input().move_mouse({10, -5});
  frames(1);
  EXPECT_NEAR(player_input->look().x, 10 * 0.1f * player_input->mouse_sensitivity, 1e-4f);
  EXPECT_NEAR(player_input->look().y, -5 * 0.1f * player_input->mouse_sensitivity, 1e-4f);
  input().tap(eng::Key::Escape);
  frames(1);
  EXPECT_FALSE(engine.input().cursor_locked());

  // A click on a button does not lock the cursor.
  input().set_mouse_position({1280 - 33 - 55, 33 + 55});
  input().tap(eng::MouseButton::Left);
  frames(1);
  EXPECT_FALSE(engine.input().cursor_locked());

  // The pad: right stick looks, left shoulder sprints, A jumps.
  input().set_pad_axis(eng::PadAxis::RightX, 1.0f);
  input().press(eng::PadButton::LeftShoulder);
  input().tap(eng::PadButton::A);
  frames(1);
  EXPECT_NEAR(player_input->look().x, player_input->pad_look_speed * float(test::kFrame), 1e-3f);
  EXPECT_TRUE(player_input->sprint());
  EXPECT_TRUE(player_input->jump_pressed());
}

}  // namespace
