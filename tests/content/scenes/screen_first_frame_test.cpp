// A screen's first frame, drawn off-screen, already shows its texts as
// every later frame does: no boxes or stray pictures in place of letters
// while the font is first put on the graphics card.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/scenes/build_list.h"
#include "engine/core/engine.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "support/engine_fixture.h"
#include "support/offscreen_window.h"

namespace {

namespace fs = std::filesystem;

constexpr glm::ivec2 kSize{640, 360};

class ScreenFirstFrame : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    window_ = test::offscreen_window(&why);
    if (!window_) FAIL() << "no offscreen OpenGL: " << why;
  }
  static inline eng::Window* window_ = nullptr;
};

// How many pixels inside the screen's texts differ between two frames.
int TextPixelsApart(const eng::Engine& engine, const eng::Image& a, const eng::Image& b,
                    int* inside) {
  int apart = 0;
  *inside = 0;
  for (const auto& layout : eng::ui::layout_canvases(engine, glm::vec2(kSize)))
    for (const auto& node : layout.nodes) {
      const auto* text = node.object->get_component<eng::ui::Text>();
      if (!text || !text->is_active_and_enabled() || text->text().empty()) continue;
      const eng::ui::Rect r = node.output_bounds().intersect({{0, 0}, glm::vec2(kSize)});
      for (int y = static_cast<int>(r.min.y); y < static_cast<int>(r.max.y); ++y)
        for (int x = static_cast<int>(r.min.x); x < static_cast<int>(r.max.x); ++x) {
          const int row = kSize.y - 1 - y;  // laid out y up, read back top row first
          const glm::ivec4 pa(a.at(x, row)), pb(b.at(x, row));
          ++*inside;
          if (glm::any(glm::greaterThan(glm::abs(pa - pb), glm::ivec4(8)))) ++apart;
        }
    }
  return apart;
}

TEST_P(ScreenFirstFrame, TextsShowAsOnEveryLaterFrame) {
  ASSERT_NE(window_, nullptr);
  const fs::path dir =
      fs::temp_directory_path() / ("longshot-first-frame-" + std::to_string(getpid()));
  fs::remove_all(dir);
  {
    eng::EngineConfig config;
    config.data_dir = dir;
    eng::Engine engine(config);
    content::register_build_scenes(engine);
    auto& renderer = engine.add_service<eng::Renderer>(engine, nullptr, kSize);
    engine.load_scene_now(GetParam());
    engine.step(test::kFrame);
    const eng::Image first = renderer.read_frame();
    engine.run_frames(3, test::kFrame);
    const eng::Image later = renderer.read_frame();
    int inside = 0;
    const int apart = TextPixelsApart(engine, first, later, &inside);
    EXPECT_GT(inside, 1000) << "no text on the screen";
    EXPECT_LE(apart, inside / 200) << apart << " of " << inside << " text pixels differ";
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenFirstFrame,
                         ::testing::Values("StartUp", "Home", "Garage", "LevelComplet"));

}  // namespace
