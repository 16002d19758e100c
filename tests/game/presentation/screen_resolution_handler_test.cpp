// Fitting the interface canvases to wide screens.
#include <gtest/gtest.h>

#include <optional>

#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "game/presentation/ScreenResolutionHandler.h"
#include "support/engine_fixture.h"

namespace {

// Matches come in bands of width over height: none up to 3:2, 0 from there past 1.7, 0.8 from 16:9
// (about 1.78) to just under 2, and 1 from 2 on. The rows at 1.5, 1.7, 1.99 and 2.0 hold the edges
// in place.
TEST(ScreenResolution, TheMatchFollowsTheAspectAboveThreeToTwo) {
  struct Case {
    float aspect;
    // An empty optional means leave the canvas alone, which the comparison keeps apart from a real
    // match of 0.
    std::optional<float> match;
  };
  const Case cases[] = {
      {4.0f / 3.0f, std::nullopt},
      {1.5f, std::nullopt},  // 3:2 exactly: left alone
      {1.6f, 0.0f},          // 16:10
      {1.7f, 0.0f},
      {16.0f / 9.0f, 0.8f},  // 16:9
      {1.99f, 0.8f},
      {2.0f, 1.0f},
      {19.5f / 9.0f, 1.0f},
      {21.0f / 9.0f, 1.0f},
      {0.0f, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScreenResolutionHandler::MatchFor(c.aspect), c.match) << c.aspect;
}

class ScreenResolutionScene : public test::EngineTest {
 protected:
  ScreenResolutionScene() {
    events = &make("EventSystem").add_component<eng::ui::EventSystem>();
    shown = &Canvas("Hud");
    hidden = &Canvas("Dialog");
    // Switched off only once its scaler exists, so the handler has to reach canvases on inactive
    // objects too.
    hidden->game_object().set_active(false);
  }
  eng::ui::CanvasScaler& Canvas(const char* name) {
    auto& o = make(name);
    o.add_component<eng::ui::Canvas>();
    auto& scaler = o.add_component<eng::ui::CanvasScaler>();
    // 0.5 is none of the values a band gives, so seeing it again later proves the scene's own
    // setting was put back.
    scaler.match_width_or_height = 0.5f;
    return scaler;
  }

  eng::ui::EventSystem* events = nullptr;
  eng::ui::CanvasScaler* shown = nullptr;
  eng::ui::CanvasScaler* hidden = nullptr;
};

TEST_F(ScreenResolutionScene, EveryCanvasHiddenOrNotFitsTheScreenAndFollowsAResize) {
  events->screen_size = {1280, 720};
  // The screen size is set first because the checks follow with no frame in between: adding the
  // component must already fit both canvases.
  make("ScreenResolutionHandler").add_component<ScreenResolutionHandler>();
  EXPECT_FLOAT_EQ(shown->match_width_or_height, 0.8f);
  EXPECT_FLOAT_EQ(hidden->match_width_or_height, 0.8f);

  struct Step {
    glm::vec2 screen;
    float match;
  };
  const Step steps[] = {
      {{2400, 1080}, 1.0f},
      {{1200, 800}, 0.5f},  // 3:2: each canvas back to the scene's own
                            // setting
      {{1280, 800}, 0.0f},
      {{1024, 768}, 0.5f},
      {{0, 0}, 0.5f},  // no screen yet: nothing changes
  };
  for (const Step& s : steps) {
    events->screen_size = s.screen;
    // One frame is all the handler gets to notice the new size.
    frames(1);
    EXPECT_FLOAT_EQ(shown->match_width_or_height, s.match) << s.screen.x << "x" << s.screen.y;
    EXPECT_FLOAT_EQ(hidden->match_width_or_height, s.match) << s.screen.x << "x" << s.screen.y;
  }
}

}  // namespace
