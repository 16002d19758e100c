// A desktop mouse for scene tests: the engine reads its input from SDL,
// and clicks are SDL events pushed the way the system delivers them, so a
// click goes the whole way a player's does (SDL, the engine's input, the
// event system, the widget).
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/core/engine.h"
#include "engine/platform/sdl_input.h"
#include "engine/ui/layout.h"
#include "support/engine_fixture.h"

namespace test {

class SdlMouse {
 public:
  explicit SdlMouse(eng::Engine& engine, glm::vec2 screen = {1280.0f, 720.0f})
      : engine_(engine), screen_(screen) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto source = std::make_unique<eng::SdlInput>();
    source->set_screen_size(glm::ivec2(screen));
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    engine.input().set_source(std::move(source));
  }
  ~SdlMouse() { engine_.input().set_source(nullptr); }
  SdlMouse(const SdlMouse&) = delete;
  SdlMouse& operator=(const SdlMouse&) = delete;

  // Where the active object `name` is drawn (screen pixels from the bottom
  // left); false when it is not shown on any canvas.
  bool bounds(const char* name, eng::ui::Rect* out) const {
    eng::GameObject* target = engine_.find(name);
    if (!target) return false;
    for (const auto& layout : eng::ui::layout_canvases(engine_, screen_))
      if (const eng::ui::LayoutNode* node = layout.find(*target)) {
        *out = node->output_bounds();
        return true;
      }
    return false;
  }

  // Left button down and up at `at`, a frame each, then one frame more.
  void click(glm::vec2 at) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<int>(at.x);
      e.button.y = static_cast<int>(screen_.y - at.y);  // SDL counts from the top
      ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
      engine_.run_frames(1, kFrame);
    }
    engine_.run_frames(1, kFrame);
  }
  // Left button down at `from`, the mouse moved to `to` with it held, and
  // up there: a frame each.
  void drag(glm::vec2 from, glm::vec2 to) {
    auto push = [&](Uint32 type, glm::vec2 p) {
      SDL_Event e{};
      e.type = type;
      const int x = static_cast<int>(p.x), y = static_cast<int>(screen_.y - p.y);
      if (type == SDL_MOUSEMOTION) {
        e.motion.x = x, e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
      } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x, e.button.y = y;
      }
      ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
      engine_.run_frames(1, kFrame);
    };
    push(SDL_MOUSEBUTTONDOWN, from);
    push(SDL_MOUSEMOTION, to);
    push(SDL_MOUSEBUTTONUP, to);
  }
  // A click on the middle of `name` where it is drawn.
  void click(const char* name) {
    eng::ui::Rect r;
    ASSERT_TRUE(bounds(name, &r)) << name << " is not shown";
    click(r.center());
  }

 private:
  eng::Engine& engine_;
  glm::vec2 screen_;
};

}  // namespace test
