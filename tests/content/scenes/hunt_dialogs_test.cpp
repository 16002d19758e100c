// A dialog of the hunt hides what lies under it: the touch controls behind
// the objective and pause dialogs do not show through their panels.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/engine.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/ui/layout.h"
#include "game/flow/GameController.h"
#include "support/engine_fixture.h"
#include "support/hunt_scene.h"
#include "support/offscreen_window.h"
#include "support/screen_layout.h"

namespace {

namespace fs = std::filesystem;

// Renders one hunt twice, first with the touch canvas active and then with it switched off, and
// compares both frames wherever a control lies under the dialog's panel. Equal pixels there mean
// that the panel hides the control completely. Each dialog name passed as the parameter runs the
// sequence on its own engine and data directory, while the offscreen window is shared by the
// suite. The first frame and the layout have to be taken before the canvas is deactivated.
constexpr glm::ivec2 kSize{1280, 720};

class HuntDialogs : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    window_ = test::offscreen_window(&why);
    if (!window_) FAIL() << "no offscreen OpenGL: " << why;
  }
  static inline eng::Window* window_ = nullptr;
};

TEST_P(HuntDialogs, TheControlsDoNotShowThroughTheDialog) {
  ASSERT_NE(window_, nullptr);
  const fs::path dir =
      fs::temp_directory_path() /
      ("longshot-hunt-dialogs-" + std::string(GetParam()) + std::to_string(getpid()));
  fs::remove_all(dir);
  {
    // The inner scope destroys the engine before its data directory is removed at the end.
    eng::EngineConfig config;
    config.data_dir = dir;
    eng::Engine engine(config);
    test::register_hunt(engine);
    auto& renderer = engine.add_service<eng::Renderer>(engine, nullptr, kSize);
    test::start_hunt(engine, 1);
    GameController* game = nullptr;
    // The controller is read again after each step, and the wait gives up after 200 frames.
    for (int i = 0; i < 200 && !(game && game->ObjectiveDialogue &&
                                 game->ObjectiveDialogue->active_in_hierarchy());
         ++i) {
      engine.step(test::kFrame);
      game = GameController::Instance;
    }
    ASSERT_TRUE(game && game->ObjectiveDialogue->active_in_hierarchy());
    eng::GameObject* dialog = game->ObjectiveDialogue.get();
    // The objective dialog is hidden first, so that it does not lie over the controls together
    // with the pause dialog.
    if (std::string(GetParam()) == "pause") {
      game->ObjectiveDialogue->set_active(false);
      game->PauseAction();
      dialog = game->PauseDialogue.get();
    }
    ASSERT_TRUE(dialog && dialog->active_in_hierarchy());
    ASSERT_TRUE(game->MAinCanvas && game->MAinCanvas->active_in_hierarchy());
    engine.step(test::kFrame);
    const eng::Image with = renderer.read_frame();

    // Where the dialog's panel covers a control of the touch canvas.
    eng::ui::Rect panel{};
    std::vector<eng::ui::Rect> covered;
    // Climbs the parents, so a control at any depth below the canvas counts.
    auto under_controls = [&](const eng::GameObject* o) {
      for (; o; o = o->parent())
        if (o == game->MAinCanvas.get()) return true;
      return false;
    };
    for (const auto& layout : eng::ui::layout_canvases(engine, glm::vec2(kSize)))
      for (const auto& node : layout.nodes) {
        if (node.object == dialog) panel = node.output_bounds();
        if (under_controls(node.object) && test::interactive(*node.object))
          covered.push_back(node.output_bounds());
      }
    ASSERT_FALSE(panel.empty());
    game->MAinCanvas->set_active(false);
    engine.step(test::kFrame);
    const eng::Image without = renderer.read_frame();

    int apart = 0, inside = 0;
    for (const eng::ui::Rect& control : covered) {
      const eng::ui::Rect r = control.intersect(panel);
      // One pixel is left out along each edge, where blending could mix in the background: a span
      // from 100 to 200 is compared from 101 to 198.
      for (int y = static_cast<int>(r.min.y) + 1; y < static_cast<int>(r.max.y) - 1; ++y)
        for (int x = static_cast<int>(r.min.x) + 1; x < static_cast<int>(r.max.x) - 1; ++x) {
          const int row = kSize.y - 1 - y;  // laid out y up, read back top row first
          ++inside;
          // A channel may differ by up to 2: 100 against 102 passes, 100 against 103 counts as
          // showing through.
          if (glm::any(glm::greaterThan(
                  glm::abs(glm::ivec4(with.at(x, row)) - glm::ivec4(without.at(x, row))),
                  glm::ivec4(2))))
            ++apart;
        }
    }
    ASSERT_GT(inside, 1000) << "no control lies under the dialog: the test shows nothing";
    EXPECT_EQ(apart, 0) << apart << " of " << inside
                        << " pixels over the controls change with the controls under the dialog";
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, HuntDialogs, ::testing::Values("objective", "pause"));

}  // namespace
