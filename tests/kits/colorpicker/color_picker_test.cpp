// The colour picker in a small screen built the way the game's screens are
// (a canvas scaled from 1280x720, an EventSystem), driven by SDL mouse and
// touch events through the engine's input, on a phone and a tablet screen.
#include "kits/colorpicker/color_picker.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

#include "content/scenes/screen_ui.h"
#include "engine/core/engine.h"
#include "engine/platform/sdl_input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "support/engine_fixture.h"

namespace eng {
void PrintTo(const Color& c, std::ostream* out) {
  *out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
}  // namespace eng

namespace {

using eng::Color;

class PickerInput : public ::testing::TestWithParam<glm::ivec2> {
 protected:
  PickerInput() : screen(GetParam()) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto source = std::make_unique<eng::SdlInput>();
    source->set_screen_size(screen);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    engine.input().set_source(std::move(source));
    engine.register_scene("Picker", [this](eng::Scene& scene) {
      scene.create("EventSystem").add_component<eng::ui::EventSystem>().screen_size =
          glm::vec2(screen);
      eng::GameObject& canvas = content::screens::make_canvas(scene, "Canvas", 0);
      picker = &kit::build_color_picker(canvas, "ColorPicker", 400.0f);
    });
    engine.load_scene_now("Picker");
    engine.run_frames(1, test::kFrame);
    picker->onValueChanged.subscribe([this](Color c) { raised.push_back(c); });
  }
  ~PickerInput() override { engine.input().set_source(nullptr); }

  // Where `object` is drawn, in screen pixels from the bottom left.
  eng::ui::Rect drawn(const eng::GameObject& object) const {
    for (const auto& layout : eng::ui::layout_canvases(engine, glm::vec2(screen)))
      if (const eng::ui::LayoutNode* node = layout.find(object)) return node->output_bounds();
    ADD_FAILURE() << object.name() << " is not drawn";
    return {};
  }
  // A whole pixel at the fraction `t` of `object`'s rectangle (t may lie
  // outside 0..1), and the fraction it really is.
  glm::vec2 at(const eng::GameObject& object, glm::vec2 t, glm::vec2* exact = nullptr) const {
    const eng::ui::Rect r = drawn(object);
    const glm::vec2 p = glm::round(r.min + t * r.size());
    if (exact) *exact = (p - r.min) / r.size();
    return p;
  }
  const eng::GameObject& square() const { return picker->square->game_object(); }
  const eng::GameObject& bar() const { return picker->hue_bar->game_object(); }

  void mouse(Uint32 type, glm::vec2 p) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = static_cast<int>(p.x);
      e.motion.y = screen.y - static_cast<int>(p.y);  // SDL counts from the top
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<int>(p.x);
      e.button.y = screen.y - static_cast<int>(p.y);
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    engine.run_frames(1, test::kFrame);
  }
  void finger(int id, Uint32 type, glm::vec2 p) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = p.x / static_cast<float>(screen.x);
    e.tfinger.y = 1.0f - p.y / static_cast<float>(screen.y);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    engine.run_frames(1, test::kFrame);
  }

  void expect_hsv(float h, float s, float v) const {
    EXPECT_NEAR(picker->hue(), h, 0.01f);
    EXPECT_NEAR(picker->saturation(), s, 1e-4f);
    EXPECT_NEAR(picker->value(), v, 1e-4f);
  }
  // The last colour raised is the picker's colour.
  void expect_raised(size_t count) const {
    ASSERT_EQ(raised.size(), count);
    if (count) EXPECT_EQ(raised.back(), picker->CurrentColor());
  }
  // The marker's middle is drawn at fraction `t` of its part.
  void expect_marker(const eng::GameObject& marker, const eng::GameObject& part, glm::vec2 t) {
    const eng::ui::Rect r = drawn(part);
    const glm::vec2 want = r.min + t * r.size(), got = drawn(marker).center();
    EXPECT_NEAR(got.x, want.x, 0.5f) << marker.name();
    EXPECT_NEAR(got.y, want.y, 0.5f) << marker.name();
  }

  glm::ivec2 screen;
  eng::Engine engine;
  kit::ColorPicker* picker = nullptr;
  std::vector<Color> raised;
};

TEST_P(PickerInput, MouseDragOnTheSquareStaysWithItAndClampsToItsEdge) {
  const Color orange{1.0f, 0.5f, 0.0f, 1.0f};  // hue 30
  picker->set_color(orange);
  engine.run_frames(1, test::kFrame);
  expect_hsv(30, 1, 1);
  expect_marker(*picker->square_marker, square(), {1, 1});
  expect_marker(*picker->hue_marker, bar(), {0.5f, 30.0f / 360.0f});
  EXPECT_EQ(picker->swatch->color, orange);
  expect_raised(0);
  EXPECT_FALSE(picker->isColorChanged);
  const uint64_t drawn_square = picker->square_texture()->version();

  glm::vec2 t;
  mouse(SDL_MOUSEBUTTONDOWN, at(square(), {0.25f, 0.75f}, &t));
  expect_hsv(30, t.x, t.y);
  expect_raised(1);
  EXPECT_TRUE(picker->isColorChanged);
  EXPECT_EQ(raised[0], kit::hsv_to_rgb(30, t.x, t.y));

  mouse(SDL_MOUSEMOTION, at(square(), {0.9f, 0.2f}, &t));
  expect_hsv(30, t.x, t.y);
  expect_raised(2);
  expect_marker(*picker->square_marker, square(), t);

  // Off the top right corner, over the hue bar: still the square's drag.
  mouse(SDL_MOUSEMOTION, at(square(), {1.15f, 1.1f}));
  expect_hsv(30, 1, 1);
  expect_raised(3);
  expect_marker(*picker->square_marker, square(), {1, 1});
  // Further off changes nothing, so nothing is raised.
  mouse(SDL_MOUSEMOTION, at(square(), {1.3f, 1.2f}));
  mouse(SDL_MOUSEBUTTONUP, at(square(), {1.3f, 1.2f}));
  expect_raised(3);
  EXPECT_EQ(picker->pointer(), kit::ColorPicker::kNoPointer);
  // The hue never moved, so the square's picture was not drawn again.
  EXPECT_EQ(picker->square_texture()->version(), drawn_square);
}

TEST_P(PickerInput, TouchOnTheBarSetsTheHueAndASecondFingerCannotStealIt) {
  picker->set_hsv(0, 0.5f, 0.5f);
  glm::vec2 t;
  finger(7, SDL_FINGERDOWN, at(bar(), {0.5f, 0.5f}, &t));
  expect_hsv(t.y * 360.0f, 0.5f, 0.5f);
  expect_raised(1);
  EXPECT_TRUE(picker->isColorChanged);
  // The square shows the new hue: its top right corner is the pure hue.
  const auto& tex = *picker->square_texture();
  const size_t top_right = (static_cast<size_t>(tex.width()) - 1) * 4;
  const Color pure = kit::hsv_to_rgb(picker->hue(), 1, 1);
  const Color corner = Color::from_rgba8(tex.pixels()[top_right], tex.pixels()[top_right + 1],
                                         tex.pixels()[top_right + 2]);
  EXPECT_TRUE(Color::approx_equal(corner, pure, 0.6f / 255.0f))
      << ::testing::PrintToString(corner) << " for " << ::testing::PrintToString(pure);

  // A second finger on the square, held and moved, is ignored.
  finger(8, SDL_FINGERDOWN, at(square(), {0.9f, 0.9f}));
  finger(8, SDL_FINGERMOTION, at(square(), {0.1f, 0.1f}));
  expect_hsv(t.y * 360.0f, 0.5f, 0.5f);
  expect_raised(1);

  // Below the bar: hue 0; above it: the top of the bar, 360.
  finger(7, SDL_FINGERMOTION, at(bar(), {3.0f, -0.4f}));
  expect_hsv(0, 0.5f, 0.5f);
  expect_marker(*picker->hue_marker, bar(), {0.5f, 0});
  finger(7, SDL_FINGERMOTION, at(bar(), {-2.0f, 1.25f}));
  expect_hsv(360, 0.5f, 0.5f);
  expect_marker(*picker->hue_marker, bar(), {0.5f, 1});
  expect_raised(3);
  finger(7, SDL_FINGERUP, at(bar(), {-2.0f, 1.25f}));

  // The second finger went down while the first had the picker: it stays
  // ignored until lifted; a new press then picks.
  finger(8, SDL_FINGERMOTION, at(square(), {0.3f, 0.3f}));
  finger(8, SDL_FINGERUP, at(square(), {0.3f, 0.3f}));
  expect_raised(3);
  finger(8, SDL_FINGERDOWN, at(square(), {0.3f, 0.6f}, &t));
  expect_hsv(360, t.x, t.y);
  expect_raised(4);
  finger(8, SDL_FINGERUP, at(square(), {0.3f, 0.6f}));
}

TEST_P(PickerInput, AHiddenPickerTakesNoInput) {
  eng::GameObject& object = picker->game_object();
  const glm::vec2 middle = at(square(), {0.5f, 0.5f}), corner = at(square(), {0.1f, 0.1f});
  object.set_active(false);
  engine.run_frames(1, test::kFrame);
  mouse(SDL_MOUSEBUTTONDOWN, middle);
  mouse(SDL_MOUSEMOTION, corner);
  mouse(SDL_MOUSEBUTTONUP, corner);
  expect_raised(0);
  EXPECT_FALSE(picker->isColorChanged);

  // Hidden in the middle of a drag: the drag ends there, even once shown again.
  object.set_active(true);
  engine.run_frames(1, test::kFrame);
  finger(1, SDL_FINGERDOWN, middle);
  expect_raised(1);
  object.set_active(false);
  engine.run_frames(1, test::kFrame);
  object.set_active(true);
  engine.run_frames(1, test::kFrame);
  finger(1, SDL_FINGERMOTION, corner);
  finger(1, SDL_FINGERUP, corner);
  expect_raised(1);
  finger(2, SDL_FINGERDOWN, corner);
  expect_raised(2);
  finger(2, SDL_FINGERUP, corner);
}

INSTANTIATE_TEST_SUITE_P(Screens, PickerInput,
                         ::testing::Values(glm::ivec2{2400, 1080}, glm::ivec2{2048, 1536}),
                         [](const auto& info) {
                           return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

// The setters move the markers and raise nothing; colours without a hue
// of their own leave the bar where it was.
TEST(ColorPickerSetters, MoveTheMarkersQuietly) {
  eng::Engine engine;
  engine.register_scene("Picker", [](eng::Scene& scene) {
    kit::build_color_picker(content::screens::make_canvas(scene, "Canvas", 0), "ColorPicker",
                            300.0f);
  });
  engine.load_scene_now("Picker");
  auto* picker = engine.find_object_of_type<kit::ColorPicker>();
  ASSERT_NE(picker, nullptr);
  int raised = 0;
  picker->onValueChanged.subscribe([&](Color) { ++raised; });
  auto anchor = [](const eng::Ref<eng::GameObject>& marker) {
    return marker->get_component<eng::ui::RectTransform>()->anchor_min;
  };

  const struct {
    const char* what;
    Color color;
    float h, s, v;
  } cases[] = {
      {"teal", {0.3f, 0.5f, 0.6f, 1}, 200, 0.5f, 0.6f},
      {"grey keeps the hue", Color::gray, 200, 0, 0.5f},
      {"black keeps the saturation too", {0, 0, 0, 0.5f}, 200, 0, 0},
      {"magenta", Color::magenta, 300, 1, 1},
      {"black after magenta", Color::black, 300, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    picker->set_color(c.color);
    EXPECT_NEAR(picker->hue(), c.h, 1e-3f);
    EXPECT_NEAR(picker->saturation(), c.s, 1e-5f);
    EXPECT_NEAR(picker->value(), c.v, 1e-5f);
    EXPECT_EQ(picker->CurrentColor(), c.color);
    EXPECT_NEAR(anchor(picker->square_marker).x, c.s, 1e-5f);
    EXPECT_NEAR(anchor(picker->square_marker).y, c.v, 1e-5f);
    EXPECT_NEAR(anchor(picker->hue_marker).y, c.h / 360.0f, 1e-5f);
  }
  picker->set_hsv(-90, 2, std::numeric_limits<float>::quiet_NaN());
  EXPECT_NEAR(picker->hue(), 270, 1e-3f);
  EXPECT_EQ(picker->saturation(), 1.0f);
  EXPECT_EQ(picker->value(), 0.0f);
  EXPECT_EQ(raised, 0);
  EXPECT_FALSE(picker->isColorChanged);
}

}  // namespace
