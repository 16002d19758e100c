/*
 * Tests the widgets' own rules by calling them directly, with no pointer input or canvas layout
 * involved. Typically a component is added to a fresh object, a listener records what it is told,
 * a setter or click() is called, and the state is compared with the record. Listeners run inside
 * that call, so the results can be checked without running a frame. The shared rule is that a
 * change event is raised when the stored value really changes, after clamping and rounding, and
 * not for every call.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/color.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "support/engine_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// NaN compares false with everything, so a plain pair of range comparisons would let it through.
// The slider and the fill amount each have to deal with it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class UiTest : public test::EngineTest {};

// --- Pressing ----------------------------------------------------------------

struct Gate {
  const char* what;
  // A std::function rather than a plain pointer, because some cases capture the each_widget
  // helper. That helper must therefore outlive the list of cases.
  std::function<void(eng::Engine&, eng::GameObject& menu, eng::GameObject& widget)> setup;
  // Stands for three things at once: what click() returns, whether the event is raised and whether
  // the toggle flips.
  bool fires;
};

TEST_F(UiTest, PressesOnlyReachActiveEnabledInteractableWidgets) {
  // The object carries both a Button and a Toggle, and a case has to change both for the shared
  // checks to hold. The generic fn lets one lambda taking a Selectable serve for either.
  auto each_widget = [](eng::GameObject& w, auto fn) {
    fn(*w.get_component<eng::ui::Button>());
    fn(*w.get_component<eng::ui::Toggle>());
  };
  const std::vector<Gate> gates = {
      {"all fine", [](auto&, auto&, auto&) {}, true},
      {"parent inactive", [](auto&, eng::GameObject& menu, auto&) { menu.set_active(false); },
       false},
      {"own object inactive", [](auto&, auto&, eng::GameObject& w) { w.set_active(false); }, false},
      {"component disabled",
       [&](auto&, auto&, eng::GameObject& w) {
         each_widget(w, [](eng::ui::Selectable& s) { s.set_enabled(false); });
       },
       false},
      {"not interactable",
       [&](auto&, auto&, eng::GameObject& w) {
         each_widget(w, [](eng::ui::Selectable& s) { s.interactable = false; });
       },
       false},
      {"destroyed", [](eng::Engine& e, auto&, eng::GameObject& w) { e.destroy(w); }, false},
      {"parent reactivated",
       [](auto&, eng::GameObject& menu, auto&) { menu.set_active(false), menu.set_active(true); },
       true},
  };
  for (const Gate& g : gates) {
    SCOPED_TRACE(g.what);
    eng::GameObject& menu = make("Menu");
    eng::GameObject& widget = engine.create("Play", &menu);
    auto& button = widget.add_component<eng::ui::Button>();
    auto& toggle = widget.add_component<eng::ui::Toggle>();
    int clicks = 0, changes = 0;
    button.on_click.subscribe([&] { ++clicks; });
    toggle.on_value_changed.subscribe([&](bool) { ++changes; });

    g.setup(engine, menu, widget);
    // In the destroyed case these references are still used after destroy(), so the checks have to
    // come before the next frame.
    EXPECT_EQ(button.click(), g.fires);
    EXPECT_EQ(clicks, g.fires ? 1 : 0);
    EXPECT_EQ(toggle.click(), g.fires);
    // A new toggle is on, so an accepted press turns it off and a refused one leaves it on.
    EXPECT_EQ(toggle.is_on(), !g.fires);
    EXPECT_EQ(changes, g.fires ? 1 : 0);
    // Lets a pending destroy finish before the next case builds its objects.
    frames();
  }
}

// --- Toggle ------------------------------------------------------------------

TEST_F(UiTest, ToggleRaisesOnlyOnChange) {
  auto& toggle = make("Sound").add_component<eng::ui::Toggle>();
  std::vector<bool> heard;
  toggle.on_value_changed.subscribe([&](bool on) { heard.push_back(on); });

  // Everything below counts on this starting value, so the test stops here if it is different.
  ASSERT_TRUE(toggle.is_on());
  toggle.set_is_on(true);
  EXPECT_THAT(heard, IsEmpty());
  toggle.set_is_on(false);
  // The second call changes nothing and must add no entry.
  toggle.set_is_on(false);
  EXPECT_THAT(heard, ElementsAre(false));

  // Changes the state silently. It also turns the toggle back on, which is why setting it to false
  // further down is a real change and is heard.
  toggle.set_is_on_without_notify(true);
  EXPECT_TRUE(toggle.is_on());
  EXPECT_THAT(heard, ElementsAre(false));

  // Setting from code works on a greyed-out toggle; only presses are refused.
  toggle.interactable = false;
  EXPECT_FALSE(toggle.click());
  toggle.set_is_on(false);
  EXPECT_THAT(heard, ElementsAre(false, false));
}

// The settings menu wires each toggle to one handler with a fixed number
// telling the handler which toggle it was.
struct MainMenu : eng::Component {
  std::vector<int> pressed;
  void myBtnUpFunctions(int which) { pressed.push_back(which); }
};

TEST_F(UiTest, ToggleBoundToAMethodWithAFixedIntArgument) {
  auto& menu = make("MainMenu").add_component<MainMenu>();
  auto& vibration =
      engine.create("Vibration", &menu.game_object()).add_component<eng::ui::Toggle>();
  // The new state is dropped and the fixed number passed instead, so the handler is told which
  // toggle changed but not in which direction.
  vibration.on_value_changed.subscribe([&](bool) { menu.myBtnUpFunctions(3); });

  EXPECT_TRUE(vibration.click());  // switched off: called too
  EXPECT_FALSE(vibration.is_on());
  EXPECT_THAT(menu.pressed, ElementsAre(3));
  EXPECT_TRUE(vibration.click());
  EXPECT_THAT(menu.pressed, ElementsAre(3, 3));
  vibration.set_is_on(true);  // already on
  vibration.set_is_on(false);
  // Two presses and one real change from code make three calls; setting the value it already had
  // adds none.
  EXPECT_THAT(menu.pressed, ElementsAre(3, 3, 3));
}

// --- Slider ------------------------------------------------------------------

struct SliderCase {
  const char* what;
  // May be given in reverse order. The value is then kept between the smaller and the larger of
  // the two.
  float min, max;
  bool whole;
  // The start value is stored silently and may itself be clamped; set is the call under test.
  float start, set;
  // The position along the range is (value - min) / (max - min), which also works backwards: with
  // min 10 and max 0, a value of 3 gives -7 / -10 = 0.7.
  float value, normalized;
  bool raised;
};

TEST_F(UiTest, SliderClampsRoundsAndRaisesOnlyOnChange) {
  // With whole numbers between 0.5 and 2.5 the allowed values are 1 and 2. Setting 2.6 must end at
  // 2, since rounding up to 3 would leave the range, and (2 - 0.5) / 2 = 0.75.
  const std::vector<SliderCase> cases = {
      {"inside the range", 0, 1, false, 0, 0.25f, 0.25f, 0.25f, true},
      {"unchanged", 0, 1, false, 0.25f, 0.25f, 0.25f, 0.25f, false},
      {"above max", 0, 10, false, 5, 12, 10, 1, true},
      {"below min, already at min", 0, 10, false, 0, -3, 0, 0, false},
      {"whole numbers round", 0, 10, true, 0, 3.6f, 4, 0.4f, true},
      {"rounds to the current value", 0, 10, true, 4, 4.3f, 4, 0.4f, false},
      {"rounding stays inside odd bounds", 0.5f, 2.5f, true, 1, 2.6f, 2, 0.75f, true},
      {"min above max: clamped to the larger", 10, 0, false, 5, 12, 10, 0, true},
      {"min above max: clamped to the smaller", 10, 0, false, 5, -1, 0, 1, true},
      {"min above max: runs backwards", 10, 0, false, 5, 3, 3, 0.7f, true},
      {"min equals max", 2, 2, false, 0, 5, 2, 0, false},
      {"NaN is ignored", 0, 1, false, 0.5f, kNaN, 0.5f, 0.5f, false},
  };
  for (const SliderCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto& slider = make("Sensitivity").add_component<eng::ui::Slider>();
    slider.set_min_value(c.min);
    slider.set_max_value(c.max);
    slider.set_whole_numbers(c.whole);
    // Comes after the range and rounding are set, so that the start value is held to them. The
    // listener is added later still and hears nothing of the setup.
    slider.set_value_without_notify(c.start);
    std::vector<float> heard;
    slider.on_value_changed.subscribe([&](float v) { heard.push_back(v); });

    slider.set_value(c.set);
    EXPECT_FLOAT_EQ(slider.value(), c.value);
    // When min equals max the range has no length, and the position is expected to be 0 instead of
    // the result of a division by zero. There the start value 0 was already pulled to 2, so
    // setting 5 changes nothing.
    EXPECT_NEAR(slider.normalized_value(), c.normalized, 1e-6f);
    if (c.raised)
      EXPECT_THAT(heard, ElementsAre(c.value));
    else
      EXPECT_THAT(heard, IsEmpty());
  }
}

TEST_F(UiTest, SliderRangeChangesPullTheValueIn) {
  auto& zoom = make("Zoom").add_component<eng::ui::Slider>();
  zoom.set_max_value(10);
  zoom.set_value(8.5f);
  std::vector<float> heard;
  zoom.on_value_changed.subscribe([&](float v) { heard.push_back(v); });

  // Narrowing the range moves the value from 8.5 to 5, and the listener is told just as if the
  // value had been set.
  zoom.set_max_value(5);
  EXPECT_EQ(zoom.value(), 5);
  zoom.set_value_without_notify(2.5f);
  // Turning rounding on applies it to the current value at once, and the half goes up: 2.5 becomes
  // 3.
  zoom.set_whole_numbers(true);
  EXPECT_EQ(zoom.value(), 3);
  // Raises the value from 3 to the new minimum, 4.
  zoom.set_min_value(4);
  zoom.set_normalized_value(2);  // clamped to the top
  zoom.set_normalized_value(0.5f);
  EXPECT_EQ(zoom.value(), 5);  // 4.5 rounded
  // Five steps after the silent one or before it could raise the event, yet four entries are
  // expected: the last step rounds 4.5 to 5, where the value already was.
  EXPECT_THAT(heard, ElementsAre(5, 3, 4, 5));
}

// --- Layout ------------------------------------------------------------------

struct ScalerCase {
  glm::vec2 screen;
  eng::ui::ScreenMatchMode mode;
  // 0 follows the width, 1 the height, and values between blend the two ratios.
  float match;
  float factor;
};

TEST_F(UiTest, CanvasScalerFactors) {
  using M = eng::ui::ScreenMatchMode;
  // Against 1280x720, a 2340x1080 screen has a width ratio of 1.828125 and a height ratio of 1.5.
  // Expand takes the smaller and Shrink the larger. A 1920x1080 screen has the same shape as the
  // reference, so match makes no difference there.
  const std::vector<ScalerCase> cases = {
      {{1920, 1080}, M::MatchWidthOrHeight, 0, 1.5f},
      {{1920, 1080}, M::MatchWidthOrHeight, 0.5f, 1.5f},
      {{1920, 1080}, M::MatchWidthOrHeight, 1, 1.5f},
      {{2340, 1080}, M::MatchWidthOrHeight, 0, 1.828125f},
      {{2340, 1080}, M::MatchWidthOrHeight, 0.5f, 1.6559552f},  // sqrt(1.828125 * 1.5)
      {{2340, 1080}, M::MatchWidthOrHeight, 1, 1.5f},
      {{2340, 1080}, M::MatchWidthOrHeight, 7, 1.5f},  // match read as 1
      {{720, 1280}, M::MatchWidthOrHeight, 0, 0.5625f},
      {{2340, 1080}, M::Expand, 0, 1.5f},
      {{2340, 1080}, M::Shrink, 0, 1.828125f},
      {{0, 0}, M::MatchWidthOrHeight, 0.5f, 1},  // minimised window
  };
  auto& scaler = make("HUD").add_component<eng::ui::CanvasScaler>();
  scaler.reference_resolution = {1280, 720};
  for (const ScalerCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.screen.x << "x" << c.screen.y << " mode "
                                      << static_cast<int>(c.mode) << " match " << c.match);
    scaler.screen_match_mode = c.mode;
    scaler.match_width_or_height = c.match;
    // A screen of zero size must give 1: a factor of 0 would shrink everything to nothing.
    EXPECT_NEAR(scaler.scale_factor(c.screen), c.factor, 1e-5f);
  }
  // In this mode the constant is returned as it is, and the screen size and reference resolution
  // play no part.
  scaler.scale_mode = eng::ui::ScaleMode::ConstantPixelSize;
  scaler.scale_factor_constant = 2;
  EXPECT_EQ(scaler.scale_factor({2340, 1080}), 2);
}

TEST_F(UiTest, RectSizeFollowsAnchorsAndSizeDelta) {
  auto& rect = make("Panel").add_component<eng::ui::RectTransform>();
  const glm::vec2 parent{800, 600};
  // By default both anchors are at the same point, so the parent's size has no influence and the
  // size comes from size_delta alone.
  EXPECT_EQ(rect.rect_size(parent), glm::vec2(100, 100));  // a fixed-size box

  rect.anchor_min = {0, 0};
  rect.anchor_max = {1, 1};
  rect.size_delta = {-20, -10};  // stretched, inset by a margin
  EXPECT_EQ(rect.rect_size(parent), glm::vec2(780, 590));

  rect.anchor_min = {0.25f, 0.5f};
  rect.anchor_max = {0.75f, 0.5f};
  rect.size_delta = {0, 40};  // a bar across the middle half
  // Across, the anchors span (0.75 - 0.25) * 800 = 400. Upwards they coincide, so the height is
  // just the 40 from size_delta.
  EXPECT_EQ(rect.rect_size(parent), glm::vec2(400, 40));

  rect.set_rotation_z(30);
  EXPECT_NEAR(rect.rotation_z(), 30, 1e-3f);
  // The rotation is kept in the object's transform, in degrees, so both ways of reading it must
  // agree.
  EXPECT_NEAR(rect.transform().local_euler_angles().z, 30, 1e-3f);
}

TEST_F(UiTest, ScrollRectResetGoesBackToTheTop) {
  auto& list = make("Trophies").add_component<eng::ui::ScrollRect>();
  auto& content =
      engine.create("Content", &list.game_object()).add_component<eng::ui::RectTransform>();
  list.content = &content.game_object();
  content.anchored_position = {0, 350};
  // Each axis is clamped to 0..1 separately. Vertically 1 is the top and 0 the bottom, so this
  // asks for the far right and the very bottom.
  list.set_normalized_position({2, -1});
  EXPECT_EQ(list.normalized_position(), glm::vec2(1, 0));

  list.reset();
  EXPECT_EQ(list.normalized_position(), glm::vec2(0, 1));
  // Resetting must also move the content back, clearing any offset that was set on it directly.
  EXPECT_EQ(content.anchored_position, glm::vec2(0));
}

// --- Content -----------------------------------------------------------------

TEST_F(UiTest, FillAmountIsClamped) {
  auto& bar = make("Breath").add_component<eng::ui::Image>();
  bar.sprite = std::make_shared<eng::ui::Sprite>(eng::ui::Sprite{"breath_ring", 128, 128});
  // Out-of-range amounts go to the nearer end. NaN becomes 0 here, unlike in the slider, which
  // keeps its old value.
  for (auto [in, out] : std::vector<std::pair<float, float>>{
           {0.3f, 0.3f}, {-0.5f, 0}, {1.7f, 1}, {1, 1}, {kNaN, 0}}) {
    bar.set_fill_amount(in);
    // An exact comparison is fine, since a value inside the range has to come back unchanged.
    EXPECT_EQ(bar.fill_amount(), out) << "from " << in;
  }
}

TEST_F(UiTest, TextKeepsLongStrings) {
  auto& log = make("HuntLog").add_component<eng::ui::Text>();
  // Grown past 20000 characters to show that the text is stored whole, without being cut at some
  // fixed length.
  std::string long_text;
  while (long_text.size() < 20000) long_text += "Gazelle down at 312 m. ";
  log.set_text(long_text);
  EXPECT_EQ(log.text(), long_text);
}

TEST(UiColor, FromRgba8BlendsAndTolerance) {
  using eng::Color;
  struct Case {
    Color got, want;
  };
  // Channels given as bytes are limited to 0..255 before being divided by 255, so 300 counts as 1
  // and -5 as 0. Equality accepts a difference of 0.0004 in a channel.
  const std::vector<Case> cases = {
      {Color::from_rgba8(255, 0, 0), Color::red},
      {Color::from_rgba8(128, 128, 128, 64),
       {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 64 / 255.0f}},
      {Color::from_rgba8(300, -5, 0, 999), {1, 0, 0, 1}},  // clamped
      {Color::lerp(Color::black, Color::white, 0.25f), {0.25f, 0.25f, 0.25f, 1}},
      {Color::lerp(Color::red, Color::blue, 3), Color::blue},  // t clamped
      {Color::white.with_alpha(0.5f), {1, 1, 1, 0.5f}},
      {Color{0.5f, 0.5f, 0.5f, 1}, {0.5004f, 0.4996f, 0.5f, 1}},  // within tolerance
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& [got, want] = cases[i];
    // Compared with the colour's own ==, which has the tolerance, and the channels are printed by
    // hand so that a failure shows the colour obtained.
    EXPECT_TRUE(got == want) << "case " << i << ": " << got.r << " " << got.g << " " << got.b << " "
                             << got.a;
  }
  // Neighbouring 8-bit values stay apart.
  EXPECT_FALSE(Color::from_rgba8(128, 128, 128) == Color::from_rgba8(127, 128, 128));
  // One step of 255 is about 0.0039, which must lie outside the tolerance. Alpha counts towards
  // equality like the other channels.
  EXPECT_FALSE(Color::from_rgba8(0, 0, 0, 254) == Color::black);
}

}  // namespace
