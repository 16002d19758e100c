// The colour picker drawn off-screen on a phone, a tablet and a small
// screen: the square shows its hue's gradient (white, the hue, black), the
// bar the hue circle, the swatch the colour, and a new hue reaches the
// screen. With LONGSHOT_PICKER_SHOTS=DIR the frames are kept as PNGs there,
// to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/scenes/screen_ui.h"
#include "engine/core/engine.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/ui/layout.h"
#include "kits/colorpicker/color_picker.h"
#include "support/engine_fixture.h"
#include "support/offscreen_window.h"

namespace {

using eng::Color;

// Renders the picker off-screen at each parameter size and compares single pixels of the frame
// with colours computed by kit::hsv_to_rgb. One window is made for the whole suite, while each
// test gets its own engine, renderer and scene. The test sets a colour, runs frames, reads the
// picture back and samples it through drawn(), which uses the UI layout to find where an object
// landed.
class PickerLook : public ::testing::TestWithParam<glm::ivec2> {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    window_ = test::offscreen_window(&why);
    if (!window_) FAIL() << "no offscreen OpenGL: " << why;
  }

  void SetUp() override {
    // A fatal failure here also keeps the test body from running, so picker is not used while
    // still null.
    ASSERT_NE(window_, nullptr);
    renderer = &engine.add_service<eng::Renderer>(engine, nullptr, screen);
    engine.register_scene("Picker", [this](eng::Scene& scene) {
      content::screens::add_screen_basics(scene, content::screens::kBackground);
      eng::GameObject& canvas = content::screens::make_canvas(scene, "Canvas", 0);
      picker = &kit::build_color_picker(canvas, "ColorPicker", 400.0f);
    });
    // Loading runs the lambda above, which is what fills in picker.
    ASSERT_TRUE(engine.load_scene_now("Picker"));
  }

  // The colour drawn at fraction `t` of `object`'s rectangle.
  Color drawn(const eng::Image& frame, const eng::GameObject& object, glm::vec2 t) const {
    for (const auto& layout : eng::ui::layout_canvases(engine, glm::vec2(screen)))
      if (const eng::ui::LayoutNode* node = layout.find(object)) {
        const eng::ui::Rect r = node->output_bounds();
        // Fractions count from the rectangle's bottom left; the conversion cuts the result down to
        // a whole pixel.
        const glm::ivec2 p(r.min + t * r.size());
        // On a 720-high screen p.y = 0 reads row 719; without the -1 it would ask for row 720, one
        // past the last.
        const glm::u8vec4 c = frame.at(p.x, screen.y - 1 - p.y);  // read back top row first
        return Color::from_rgba8(c.x, c.y, c.z);
      }
    // FAIL() returns without a value, so it cannot be used in a function that returns a Color.
    ADD_FAILURE() << object.name() << " is not drawn";
    return Color::clear;
  }
  void keep(const eng::Image& frame, const std::string& what) const {
    const char* dir = std::getenv("LONGSHOT_PICKER_SHOTS");
    if (!dir) return;
    std::filesystem::create_directories(dir);
    // The size in the name keeps one screen's pictures from overwriting another's.
    const std::string name =
        what + "_" + std::to_string(screen.x) + "x" + std::to_string(screen.y) + ".png";
    EXPECT_TRUE(eng::write_png(std::filesystem::path(dir) / name, frame));
  }

  static inline eng::Window* window_ = nullptr;
  const glm::ivec2 screen = GetParam();
  eng::Engine engine;
  eng::Renderer* renderer = nullptr;
  kit::ColorPicker* picker = nullptr;
};

void expect_near(Color got, Color want, const char* where) {
  EXPECT_TRUE(Color::approx_equal(got, want, 10.0f / 255.0f))
      << where << ": drawn (" << got.r << ", " << got.g << ", " << got.b << "), want (" << want.r
      << ", " << want.g << ", " << want.b << ")";
}

TEST_P(PickerLook, DrawsTheGradientsOfItsHue) {
  const eng::GameObject& square = picker->square->game_object();
  const eng::GameObject& bar = picker->hue_bar->game_object();
  for (float hue : {30.0f, 240.0f}) {
    SCOPED_TRACE(hue);
    picker->set_hsv(hue, 0.5f, 0.5f);  // the marker in the square's middle
    engine.run_frames(2, test::kFrame);
    const eng::Image frame = renderer->read_frame();
    keep(frame, "picker_hue" + std::to_string(static_cast<int>(hue)));
    // Across is saturation and up is value: the first three points lie near white, the pure hue
    // and black. The fourth, at hue 240, wants (0.06, 0.06, 0.3). All stay away from the marker in
    // the middle.
    for (glm::vec2 t : {glm::vec2{0.04f, 0.96f}, glm::vec2{0.96f, 0.96f}, glm::vec2{0.5f, 0.04f},
                        glm::vec2{0.8f, 0.3f}})
      expect_near(drawn(frame, square, t), kit::hsv_to_rgb(hue, t.x, t.y), "square");
    // These heights want hues 72, 162 and 270, while the hue itself sits at 30/360 = 0.083 or
    // 240/360 = 0.667 of the bar.
    for (float y : {0.2f, 0.45f, 0.75f})
      expect_near(drawn(frame, bar, {0.5f, y}), kit::hsv_to_rgb(y * 360.0f, 1, 1), "bar");
    expect_near(drawn(frame, picker->swatch->game_object(), {0.5f, 0.5f}), picker->CurrentColor(),
                "swatch");
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, PickerLook,
                         ::testing::Values(glm::ivec2{2400, 1080}, glm::ivec2{2048, 1536},
                                           glm::ivec2{1280, 720}),
                         [](const auto& info) {
                           // Test names take only letters, digits and underscores, hence an x
                           // between the sizes.
                           return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

}  // namespace
