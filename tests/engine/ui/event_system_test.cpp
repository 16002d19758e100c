/*
 * Drives the UI event system with scripted touches and mouse clicks and checks which widget each
 * pointer reaches. Boxes are placed in the same bottom-left coordinates as the pointers, so a
 * box's position and size tell directly whether a point hits it. A test scripts input, then runs
 * frames so the event system can act on it, and only then looks at widgets, counters or pointer
 * targets. Direct raycast checks skip the scripted input and ask for the topmost object at a
 * point.
 */
#include "engine/ui/event_system.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "ui_fixture.h"

using ::testing::ElementsAre;

namespace {

// Writes what it hears as "<what> <pointer>" and keeps the drag deltas.
struct Pad : eng::Component, eng::ui::PointerHandler {
  std::vector<std::string> heard;
  glm::vec2 dragged{0.0f};
  void on_pointer_down(const eng::ui::PointerEvent& e) override { note("down", e); }
  void on_pointer_up(const eng::ui::PointerEvent& e) override { note("up", e); }
  void on_click(const eng::ui::PointerEvent& e) override { note("click", e); }
  void on_drag(const eng::ui::PointerEvent& e) override {
    // Every delta is added, even when the note below is skipped, so the sum covers the whole drag.
    dragged += e.delta;
    // Successive drags of one pointer collapse into a single entry, so the expected list does not
    // depend on how many moves a test scripts.
    if (heard.empty() || heard.back() != "drag " + std::to_string(e.pointer_id)) note("drag", e);
  }
  void note(const char* what, const eng::ui::PointerEvent& e) {
    heard.push_back(std::string(what) + " " + std::to_string(e.pointer_id));
  }
};

class EventSystemTest : public test::UiCanvasTest {
 protected:
  EventSystemTest() : events(make("EventSystem").add_component<eng::ui::EventSystem>()) {
    events.screen_size = {1280, 720};
  }
  eng::ScriptedInput& input() { return engine.input().script(); }
  // The subscription keeps the raw `clicks` pointer, so the counter must outlive the button or at
  // least its last click.
  eng::ui::Button& button(std::string name, glm::vec2 pos, glm::vec2 size, int* clicks) {
    auto& b = box(std::move(name), pos, size).add_component<eng::ui::Button>();
    b.on_click.subscribe([clicks] { ++*clicks; });
    return b;
  }

  eng::ui::EventSystem& events;
};

TEST_F(EventSystemTest, TopmostRaycastTargetWins) {
  struct Case {
    const char* what;
    // A plain function pointer: the cases' lambdas can capture nothing and get all they change
    // through these parameters.
    void (*change)(eng::GameObject& under, eng::GameObject& over, eng::ui::Canvas& canvas);
    const char* want;  // at the overlap
  };
  const std::vector<Case> cases = {
      {"later sibling on top", [](auto&, auto&, auto&) {}, "Over"},
      {"not a raycast target",
       [](auto&, eng::GameObject& over, auto&) {
         over.get_component<eng::ui::Image>()->raycast_target = false;
       },
       "Under"},
      {"inactive", [](auto&, eng::GameObject& over, auto&) { over.set_active(false); }, "Under"},
      {"image disabled",
       [](auto&, eng::GameObject& over, auto&) {
         over.get_component<eng::ui::Image>()->set_enabled(false);
       },
       "Under"},
      {"canvas off", [](auto&, auto&, eng::ui::Canvas& c) { c.set_enabled(false); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::GameObject& under = box("Under", {100, 100}, {200, 200});
    under.add_component<eng::ui::Image>();
    eng::GameObject& over = box("Over", {150, 150}, {200, 200});
    over.add_component<eng::ui::Image>();
    c.change(under, over, canvas);

    // Under spans 100 to 300 on both axes and Over 150 to 350, so 160 lies in both, 120 in Under
    // alone and 50 in neither.
    eng::GameObject* hit = events.raycast({160, 160});
    EXPECT_EQ(hit ? hit->name() : "", c.want);
    hit = events.raycast({120, 120});  // only Under is there
    // An empty `want` means the whole canvas is off, so Under must be missed here as well.
    EXPECT_EQ(hit ? hit->name() : "", std::string(c.want).empty() ? "" : "Under");
    EXPECT_EQ(events.raycast({50, 50}), nullptr);

    engine.destroy(under);
    engine.destroy(over);
    // The canvas is shared by all cases; one that turns it off would otherwise leave nothing to
    // hit for a case added after it.
    canvas.set_enabled(true);
    frames();
  }
}

TEST_F(EventSystemTest, HigherSortOrderCanvasIsOnTopAndLabelsPassToTheirButton) {
  auto& hud = make("Hud").add_component<eng::ui::Canvas>();
  hud.sort_order = 5;
  box("Dialog", {0, 0}, {400, 400}, &hud.game_object()).add_component<eng::ui::Image>();
  int clicks = 0;
  auto& play = box("Play", {800, 100}, {200, 80}, &canvas.game_object());
  play.add_component<eng::ui::Button>().on_click.subscribe([&] { ++clicks; });
  // Placed inside Play, the label covers 810 to 910 by 110 to 150 on screen, so the touch at (820,
  // 120) lands on the text.
  box("Label", {10, 10}, {100, 40}, &play).add_component<eng::ui::Text>().set_text("Play");
  box("Hidden", {0, 0}, {400, 400}).add_component<eng::ui::Image>();

  EXPECT_EQ(events.raycast({200, 200})->name(), "Dialog");  // despite coming first
  EXPECT_EQ(events.raycast({820, 120})->name(), "Label");
  input().touch_down(3, {820, 120});
  frames();
  // The raycast names the label, but the press is held by its parent, the button, which is what
  // can handle it.
  EXPECT_EQ(events.pointer_target(3), &play);
  EXPECT_TRUE(events.pointer_on_ui(3));
  input().touch_up(3);
  frames(2);
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, TwoFingersKeepTheirOwnTargets) {
  int shots = 0;
  auto& fire = button("Fire", {1000, 100}, {160, 160}, &shots);
  auto& steer = box("Steer", {100, 100}, {300, 300});
  steer.add_component<eng::ui::Image>();
  auto& pad = steer.add_component<Pad>();

  input().touch_down(0, {1080, 180});  // thumb on fire
  input().touch_down(1, {250, 250});   // other thumb on the pad
  frames();
  EXPECT_TRUE(fire.pressed());
  // The pad ends at x = 400 and the finger goes 310, 370, 430, 490, so the last two moves are
  // outside it and must still reach it.
  for (int i = 1; i <= 4; ++i) {
    input().touch_move(1, {250.0f + 60 * i, 250});  // ends well off the pad
    frames();
  }
  EXPECT_TRUE(fire.pressed());
  EXPECT_EQ(shots, 0);
  // Four moves of 60 each, none lost after the finger left the pad.
  EXPECT_EQ(pad.dragged, glm::vec2(240, 0));
  EXPECT_EQ(events.pointer_target(1), &steer);

  input().touch_up(0);
  frames();
  EXPECT_EQ(shots, 1);
  EXPECT_FALSE(fire.pressed());
  input().touch_up(1);
  frames(2);
  EXPECT_THAT(pad.heard, ElementsAre("down 1", "drag 1", "up 1"));  // off the pad: no click
  EXPECT_EQ(shots, 1);
  EXPECT_FALSE(events.pointer_on_ui(0));
}

TEST_F(EventSystemTest, ClickOnlyWhenLiftedOverTheSameWidget) {
  using Frame = const std::function<void()>&;
  struct Case {
    const char* what;
    // Runs with finger 7 already down at (120, 120); calling the Frame argument lets the event
    // system see one step before the next is scripted.
    void (*script)(eng::ScriptedInput&, Frame);
    int clicks;
  };
  const std::vector<Case> cases = {
      {"tap", [](eng::ScriptedInput& in, Frame) { in.touch_up(7); }, 1},
      {"wobble inside",
       [](eng::ScriptedInput& in, Frame) {
         // Move and lift are scripted with no frame between them, and must still count as a click.
         in.touch_move(7, {150, 130}), in.touch_up(7);
       },
       1},
      {"off and released elsewhere",
       [](eng::ScriptedInput& in, Frame frame) {
         in.touch_move(7, {600, 500});
         frame();
         in.touch_up(7);
       },
       0},
      {"off and back on",
       [](eng::ScriptedInput& in, Frame frame) {
         // Leaving the button does not give up the press for good: only the place of the lift
         // decides, and (130, 125) is inside again.
         in.touch_move(7, {600, 500});
         frame();
         in.touch_move(7, {130, 125});
         frame();
         in.touch_up(7);
       },
       1},
      {"canceled by the system", [](eng::ScriptedInput& in, Frame) { in.touch_cancel(7); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int clicks = 0;
    auto& b = button("Ok", {100, 100}, {100, 60}, &clicks);
    input().touch_down(7, {120, 120});
    frames();
    EXPECT_TRUE(b.pressed());
    c.script(input(), [&] { frames(); });
    frames(2);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_FALSE(b.pressed());
    // The button holds the address of this pass's `clicks` and sits where the next one goes, so it
    // has to be gone before the next pass.
    engine.destroy(b.game_object());
    frames();
  }
}

TEST_F(EventSystemTest, MouseClicksAndGreyedOutWidgetsIgnorePresses) {
  int clicks = 0;
  auto& b = button("Shop", {100, 100}, {100, 60}, &clicks);
  auto& sound = box("Sound", {300, 100}, {200, 60}).add_component<eng::ui::Toggle>();
  auto click_at = [&](glm::vec2 p) {
    input().set_mouse_position(p);
    input().tap(eng::MouseButton::Left);
    frames(2);
  };
  click_at({150, 130});
  click_at({350, 130});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(sound.is_on());

  b.interactable = false;
  sound.interactable = false;
  click_at({150, 130});
  click_at({350, 130});
  EXPECT_EQ(clicks, 1);
  // A click that got through would have flipped the toggle, so an unchanged value shows that it
  // was ignored.
  EXPECT_FALSE(sound.is_on());
  EXPECT_FALSE(b.pressed());
}

TEST_F(EventSystemTest, SliderFollowsTheFinger) {
  auto& slider = box("Volume", {100, 100}, {400, 40}).add_component<eng::ui::Slider>();
  slider.set_max_value(10);
  std::vector<float> heard;
  slider.on_value_changed.subscribe([&](float v) { heard.push_back(v); });

  // The bar runs from x = 100 to 500: (200 - 100) / 400 = 0.25, times the maximum of 10 gives 2.5.
  input().touch_down(2, {200, 120});  // a quarter along
  frames();
  EXPECT_FLOAT_EQ(slider.value(), 2.5f);
  input().touch_move(2, {400, 300});  // the finger may leave the bar
  frames();
  EXPECT_FLOAT_EQ(slider.value(), 7.5f);
  // Past the right end the value stops at the maximum.
  input().touch_move(2, {900, 120});
  frames();
  EXPECT_FLOAT_EQ(slider.value(), 10);
  input().touch_up(2);
  frames(2);
  // The press itself reports a value, each move reports one more, and the lift adds none.
  EXPECT_THAT(heard, ElementsAre(2.5f, 7.5f, 10));

  slider.interactable = false;
  input().touch_down(2, {200, 120});
  frames();
  EXPECT_FLOAT_EQ(slider.value(), 10);
}

TEST_F(EventSystemTest, DraggingInAScrollViewScrollsInsteadOfPressing) {
  eng::GameObject& view = box("Trophies", {100, 100}, {200, 300});
  auto& scroll = view.add_component<eng::ui::ScrollRect>();
  view.add_component<eng::ui::Image>();
  eng::GameObject& content = box("Content", {0, 0}, {200, 900}, &view);
  auto& crt = *content.get_component<eng::ui::RectTransform>();
  // Replaces the bottom-left anchors that box() sets, so an anchored position of 0 means scrolled
  // to the top and a growing y scrolls down.
  crt.anchor_min = crt.anchor_max = crt.pivot = {0, 1};  // hangs from the top
  scroll.content = &content;
  scroll.horizontal = false;
  int clicks = 0;
  // The content's top is at screen y = 400 and the row takes its upper 100 units, so the row spans
  // 300 to 400 there.
  auto& row = box("Row", {0, 800}, {200, 100}, &content).add_component<eng::ui::Button>();
  row.on_click.subscribe([&] { ++clicks; });

  input().touch_down(4, {150, 350});  // on the first row
  frames();
  input().touch_move(4, {152, 355});  // a wobble is still a press
  frames();
  EXPECT_EQ(crt.anchored_position, glm::vec2(0, 0));
  EXPECT_TRUE(row.pressed());
  input().touch_move(4, {160, 450});
  frames();
  // Scrolling counts from where the finger went down, wobble included: 450 - 350 = 100. The 10
  // sideways are dropped because `horizontal` is off.
  EXPECT_EQ(crt.anchored_position, glm::vec2(0, 100));
  EXPECT_FALSE(row.pressed());
  input().touch_move(4, {160, 2000});  // far past the end: stops at the bottom
  frames();
  // Content of 900 in a view of 300 leaves 600 to scroll.
  EXPECT_EQ(crt.anchored_position, glm::vec2(0, 600));
  EXPECT_NEAR(scroll.normalized_position().y, 0, 1e-5f);
  input().touch_up(4);
  frames(2);
  EXPECT_EQ(clicks, 0);

  input().touch_down(4, {150, 250});  // back down to the top, by 100
  frames();
  input().touch_move(4, {150, 150});
  frames();
  // The finger moves down by 100, so the content goes from 600 back to 500; the normalized
  // position counts 1 at the top and 0 at the bottom.
  EXPECT_EQ(crt.anchored_position, glm::vec2(0, 500));
  EXPECT_NEAR(scroll.normalized_position().y, 1 - 500.0f / 600, 1e-5f);
}

TEST_F(EventSystemTest, TargetDestroyedWhileHeld) {
  int clicks = 0;
  auto& b = button("Close", {100, 100}, {100, 60}, &clicks);
  input().touch_down(1, {120, 120});
  frames();
  // From here `b` must not be used. The later move and lift fall where the button was, and the
  // held pointer has to let go of it without a click.
  engine.destroy(b.game_object());
  input().touch_move(1, {130, 130});
  frames();
  input().touch_up(1);
  frames(2);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(events.pointer_target(1), nullptr);
}

}  // namespace

namespace {

// A dialog over a button in the same canvas and a button on a canvas drawn
// below: while the modal dialog is up, presses beside it and on it reach
// neither, its own button still clicks, and once it is hidden both work.
TEST_F(EventSystemTest, AModalPanelKeepsThePointerFromEverythingUnderIt) {
  auto& below = make("Below").add_component<eng::ui::Canvas>();
  below.sort_order = -1;
  int lower = 0, beside = 0, ok = 0;
  // Built on the fixture's canvas first and then moved to the lower one, where it still answers at
  // (1020, 520) once the dialog is hidden.
  button("Lower", {1000, 500}, {120, 80}, &lower)
      .game_object()
      .set_parent(&below.game_object(), false);
  button("Beside", {40, 40}, {120, 80}, &beside);
  auto& dialog = box("Dialog", {400, 200}, {480, 320});
  dialog.get_component<eng::ui::RectTransform>()->modal = true;  // no image of its own
  // Inside the dialog at (400, 200), this button spans 580 to 700 by 220 to 280 on screen, which
  // is where (600, 240) lands.
  box("Ok", {180, 20}, {120, 60}, &dialog)
      .add_component<eng::ui::Button>()
      .on_click.subscribe([&ok] { ++ok; });

  auto tap = [&](glm::vec2 at) {
    input().touch_down(1, at);
    frames();
    input().touch_up(1);
    frames(2);
  };
  // The dialog ends at x = 880, so a modal panel is returned even for points outside its own
  // rectangle.
  EXPECT_EQ(events.raycast({1020, 520}), &dialog);  // beside the dialog, over a lower button
  tap({1020, 520});
  tap({60, 60});
  tap({500, 400});  // on the dialog's bare panel
  // Both counters only go up, so a sum of 0 means neither button was clicked.
  EXPECT_EQ(lower + beside, 0);
  tap({600, 240});
  EXPECT_EQ(ok, 1);

  dialog.set_active(false);
  // The same two points as before, now reaching the buttons, show that it was the dialog that held
  // the taps back.
  tap({1020, 520});
  tap({60, 60});
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(beside, 1);
}

}  // namespace
