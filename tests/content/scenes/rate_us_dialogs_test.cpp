// The questions of the build (the start-up screen's and the results
// screen's rate-us, the main menu's erase-progress), drawn off-screen: a
// question hides what is under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "content/scenes/build_list.h"
#include "engine/core/engine.h"
#include "engine/platform/window.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/renderer.h"
#include "engine/ui/layout.h"
#include "game/flow/PrefsKeys.h"
#include "support/engine_fixture.h"
#include "support/offscreen_window.h"

namespace {

constexpr glm::ivec2 kSize{1280, 720};

class RateUsDialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    window_ = test::offscreen_window(&why);
    if (!window_) FAIL() << "no offscreen OpenGL: " << why;
  }
  // The window stays open until the process ends (see the renderer's tests).

  void SetUp() override {
    ASSERT_NE(window_, nullptr);
    content::register_build_scenes(engine);
    renderer = &engine.add_service<eng::Renderer>(engine, nullptr, kSize);
  }

  // Where `object` is drawn, in the picture's pixels from the bottom left.
  eng::ui::Rect Bounds(const eng::GameObject& object) const {
    for (const auto& layout : eng::ui::layout_canvases(engine, glm::vec2(kSize)))
      if (const eng::ui::LayoutNode* node = layout.find(object)) return node->output_bounds();
    ADD_FAILURE() << object.name() << " is not drawn";
    return {};
  }

  static inline eng::Window* window_ = nullptr;
  eng::Engine engine;
  eng::Renderer* renderer = nullptr;
};

TEST_F(RateUsDialogs, TheQuestionsPanelHidesTheScreenUnderIt) {
  struct Case {
    const char* scene;
    const char* question;  // the dimmed layer with the panel in it
    const char* under;     // what the screen shows beneath it
  } cases[] = {
      {"StartUp", "RateUsDialog", "LoadingImage"},  // the title and tagline
      {"LevelComplet", "RateDialog", "Dialogue"},   // "Mission Completed", "Level 3"
      {"Home", "ClearProgressDialog", "Buttons"},   // Play and the four below it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    auto& prefs = engine.prefs();
    prefs.set_string(PrefsKeys::LevelEnd, PrefsKeys::LevelEndComplete);
    prefs.set_int(PrefsKeys::Level, 3);
    prefs.set_int(PrefsKeys::RateUsDialogCount, 4);  // asks on both screens
    ASSERT_TRUE(engine.load_scene_now(c.scene));
    engine.run_frames(3, test::kFrame);
    eng::GameObject* question = engine.active_scene().find(c.question);  // shown or not
    ASSERT_NE(question, nullptr);
    if (!question->active_self()) {  // the erase question waits for its button
      question->set_active(true);
      engine.run_frames(2, test::kFrame);
    }
    const eng::ui::Rect panel = Bounds(*question->child(0));
    const eng::Image with = renderer->read_frame();
    engine.find(c.under)->set_active(false);
    engine.run_frames(2, test::kFrame);
    const eng::Image without = renderer->read_frame();

    // Inside the panel (clear of its rounded corners) both pictures agree:
    // even a faint text through a dark panel is read at once.
    int differing = 0;
    for (int y = static_cast<int>(panel.min.y) + 16; y < static_cast<int>(panel.max.y) - 16; ++y)
      for (int x = static_cast<int>(panel.min.x) + 16; x < static_cast<int>(panel.max.x) - 16;
           ++x) {
        const int row = kSize.y - 1 - y;  // the picture's top row first
        const glm::ivec4 d = glm::abs(glm::ivec4(with.at(x, row)) - glm::ivec4(without.at(x, row)));
        if (std::max({d.x, d.y, d.z}) > 1) ++differing;
      }
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
