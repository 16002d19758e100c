#include "kits/player/touch_controls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "game/presentation/ScreenResolutionHandler.h"
#include "kits/player/player_input.h"
#include "player_fixture.h"
#include "support/screen_layout.h"

namespace {

// The default layout on 1280 x 720: the stick's base is 200 across with its
// corner at (50, 50), so its centre is at (150, 150) and its half size 100;
// the look pad covers the right half.
constexpr glm::vec2 kStick{150, 150};
constexpr float kHalf = 100.0f;

// Where a control is drawn on screen, in pixels.
eng::ui::Rect screen_rect(const eng::GameObject& o) {
  kit::ScreenPlacement at = kit::ScreenPlacement::of(o);
  EXPECT_TRUE(at.valid) << o.name();
  EXPECT_EQ(at.from_output, glm::mat3(1.0f)) << o.name();  // nothing turned
  return {at.center - at.half_size, at.center + at.half_size};
}

class TouchControlsTest : public test::PlayerKitTest {
 protected:
  TouchControlsTest() : controls(kit::TouchControls::create(canvas)) {
    player_input = &make("Player Input").add_component<kit::PlayerInput>();
    frames(1);
  }
  kit::TouchJoystick& stick() { return *controls.joystick; }
  kit::TouchLookPad& pad() { return *controls.look_pad; }
  glm::vec2 centre(const eng::Ref<kit::TouchButton>& b) {
    return screen_rect(b->game_object()).center();
  }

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
      {{0.1f, 0.0f}, {0, 0}},                       // inside the dead zone
      {{0.5f, 0.0f}, {(0.5f - dz) / (1 - dz), 0}},  // rescaled past it
      {{0.0f, -1.0f}, {0, -1}},                     // down
      {{3.0f, 4.0f}, {0.6f, 0.8f}},                 // far out: clamped to the circle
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
  input().touch_down(1, kStick + glm::vec2(90, 0));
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
  input().touch_down(4, centre(controls.jump));
  frames(1);
  EXPECT_TRUE(jump.held());
  EXPECT_TRUE(jump.pressed_this_frame());
  EXPECT_EQ(jump.face->color, jump.pressed_color);  // lit while held
  EXPECT_TRUE(player_input->jump_pressed());
  frames(1);
  EXPECT_TRUE(jump.held());
  EXPECT_FALSE(jump.pressed_this_frame());
  EXPECT_FALSE(player_input->jump_pressed());  // one jump per press
  input().touch_up(4);
  frames(1);
  EXPECT_FALSE(jump.held());
  EXPECT_EQ(jump.face->color, jump.idle_color);
  EXPECT_EQ(raised, 1);

  // Sprint is held, not pressed.
  input().touch_down(5, centre(controls.sprint));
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

  // A click on a button does not lock the cursor (the keys and the mouse
  // hid the buttons: show them as a touch would).
  EXPECT_FALSE(controls.shown());
  controls.set_shown(true);
  input().set_mouse_position(centre(controls.jump));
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

// The hunter's whole set, laid out as in the hunt (scaled from 1280 x 720,
// matched to the screen's shape as the hunt's canvases are), on a desktop
// screen, phones' and a tablet's.
TEST_F(TouchControlsTest, EveryButtonIsHitAtItsCentreAndNothingOverlaps) {
  auto& scaler = canvas.add_component<eng::ui::CanvasScaler>();
  scaler.reference_resolution = {1280, 720};
  controls.add_weapon_buttons();
  struct Named {
    const char* name;
    eng::Ref<kit::TouchButton> kit::TouchControls::*button;
  };
  const Named buttons[] = {
      {"fire", &kit::TouchControls::fire},          {"aim", &kit::TouchControls::aim},
      {"scope", &kit::TouchControls::scope},        {"reload", &kit::TouchControls::reload},
      {"weapon", &kit::TouchControls::next_weapon}, {"jump", &kit::TouchControls::jump},
      {"crouch", &kit::TouchControls::crouch},      {"sprint", &kit::TouchControls::sprint},
      {"mode", &kit::TouchControls::fire_mode},     {"light", &kit::TouchControls::flashlight},
      {"grenade", &kit::TouchControls::grenade},    {"melee", &kit::TouchControls::melee},
      {"view", &kit::TouchControls::camera},
  };
  // The hunt's own HUD, in canvas units: anchor (and pivot), offset, size.
  struct Hud {
    const char* name;
    glm::vec2 anchor, pos, size;
  };
  const Hud hud[] = {
      {"ammo counter", {1.0f, 0.0f}, {-40, 300}, {260, 50}},
      {"switch button", {1.0f, 0.5f}, {-24, 150}, {110, 110}},
      {"pause button", {1.0f, 1.0f}, {-24, -24}, {84, 84}},
      {"targets panel", {0.0f, 1.0f}, {20, -20}, {240, 80}},
      {"clock", {0.5f, 1.0f}, {0, -20}, {200, 64}},
  };
  for (glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(2340, 1080), glm::vec2(2048, 1536)}) {
    SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
    events.screen_size = screen;
    scaler.match_width_or_height =
        ScreenResolutionHandler::MatchFor(screen.x / screen.y).value_or(0.0f);
    const float scale = scaler.scale_factor(screen);
    frames(1);
    std::vector<std::pair<std::string, eng::ui::Rect>> drawn{
        {"stick", screen_rect(stick().game_object())}};
    int finger = 1;
    for (const Named& b : buttons) {
      SCOPED_TRACE(b.name);
      kit::TouchButton& button = *(controls.*b.button);
      eng::ui::Rect r = screen_rect(button.game_object());
      EXPECT_GE(r.width(), 48.0f * scale);  // a fingertip at least
      input().touch_down(finger, r.center());
      frames(1);
      EXPECT_TRUE(button.held());
      for (const Named& other : buttons) {
        if (other.button != b.button) {
          EXPECT_FALSE((controls.*other.button)->held()) << other.name;
        }
      }
      input().touch_up(finger++);
      frames(1);
      EXPECT_FALSE(button.held());
      drawn.emplace_back(b.name, r);
    }
    for (size_t i = 0; i < drawn.size(); ++i) {
      const auto& [name, r] = drawn[i];
      EXPECT_TRUE(test::on_screen(r, screen)) << name << " runs off the screen";
      for (size_t j = i + 1; j < drawn.size(); ++j)
        EXPECT_FALSE(test::overlap(r, drawn[j].second)) << name << " and " << drawn[j].first;
      for (const Hud& h : hud) {
        glm::vec2 corner = h.anchor * screen + h.pos * scale - h.anchor * h.size * scale;
        eng::ui::Rect other{corner, corner + h.size * scale};
        EXPECT_FALSE(test::overlap(r, other)) << name << " and the " << h.name;
      }
    }
  }
}

// Shown for touch, hidden for the keyboard, the mouse looking, or a pad.
TEST_F(TouchControlsTest, ShownWhileTouchIsInUse) {
  EXPECT_TRUE(controls.shown());  // until the player shows otherwise
  struct Case {
    const char* what;
    bool shown_before;
    std::function<void()> act;
    bool shown_after;
  };
  const Case cases[] = {
      {"a key press", true, [&] { input().tap(eng::Key::W); }, false},
      {"the locked mouse looking", true,
       [&] {
         engine.input().set_cursor_locked(true);
         input().move_mouse({6, 0});
       },
       false},
      {"the mouse looking with the right button", true,
       [&] {
         input().press(eng::MouseButton::Right);
         input().move_mouse({0, 6});
       },
       false},
      {"the free mouse moving", true,
       [&] {
         input().move_mouse({6, 6});
       },
       true},
      {"a pad button", true,
       [&] {
         input().set_pad_connected(true);
         input().tap(eng::PadButton::A);
       },
       false},
      {"a finger", false,
       [&] {
         input().touch_down(1, {900, 400});
       },
       true},
      {"a finger and a key at once", false,
       [&] {
         input().touch_down(1, {900, 400});
         input().tap(eng::Key::W);
       },
       true},
      {"the mouse standing in for a finger, then a key", true,
       [&] {
         controls.keep_shown = true;
         input().tap(eng::Key::W);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    controls.set_shown(c.shown_before);
    c.act();
    frames(1);
    EXPECT_EQ(controls.shown(), c.shown_after);
    EXPECT_EQ(stick().is_active_and_enabled(), c.shown_after);
    // Let go of everything for the next case.
    controls.keep_shown = false;
    engine.input().set_cursor_locked(false);
    input().release(eng::MouseButton::Right);
    input().set_pad_connected(false);
    input().touch_up(1);
    frames(2);
  }
}

TEST_F(TouchControlsTest, HiddenButtonsLetGoAndTheFlowKeepsItsOwnSwitch) {
  eng::GameObject& weapons = controls.add_weapon_buttons();
  frames(1);
  const glm::vec2 fire = centre(controls.fire);

  // Fire held while the stick steers, then a key: both let go.
  input().touch_down(1, fire);
  input().touch_down(2, kStick);
  frames(1);
  input().touch_move(2, kStick + glm::vec2(0, kHalf));
  frames(1);
  EXPECT_TRUE(player_input->actions().fire_held);
  EXPECT_NEAR(player_input->move().y, 1.0f, 1e-4f);
  input().tap(eng::Key::R);
  frames(1);
  EXPECT_FALSE(player_input->actions().fire_held);
  EXPECT_EQ(player_input->move(), glm::vec2(0.0f));
  input().touch_up(1);
  input().touch_up(2);
  frames(1);

  // Hidden, the fire button's place is the look pad's: a click there is a
  // look, not a shot; the touch that lands there shows the buttons again.
  input().set_mouse_position(fire);
  input().press(eng::MouseButton::Left);
  frames(2);
  EXPECT_FALSE(controls.fire->held());
  input().release(eng::MouseButton::Left);
  engine.input().set_cursor_locked(false);
  input().touch_down(3, fire);
  frames(1);
  EXPECT_TRUE(controls.shown());
  input().touch_up(3);
  frames(1);

  // The hunt hides the hunter's buttons in the character: they stay hidden
  // whatever the controls do, and come back with them.
  weapons.set_active(false);
  input().tap(eng::Key::W);
  frames(1);
  input().touch_down(4, fire);
  frames(1);
  EXPECT_TRUE(controls.shown());
  EXPECT_FALSE(controls.fire->is_active_and_enabled());
  input().touch_up(4);
  frames(1);
  weapons.set_active(true);
  input().touch_down(5, fire);
  frames(1);
  EXPECT_TRUE(controls.fire->held());
}

}  // namespace
