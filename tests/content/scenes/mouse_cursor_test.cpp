// The shipped scenes with a mouse, through the real input path: a window on
// a display (Xvfb when there is none), SDL mouse and key events pushed into
// the queue the engine's SdlInput reads every frame, and the cursor lock
// read back from SDL itself (relative mouse mode: the pointer hidden and
// held). SDL's offscreen driver cannot hold the pointer at all, so it would
// not show a lock that stays on by mistake.
//
// The lock belongs to looking around: the hunt and the outdoor world of
// "Splash" take it when the world (not a button) is clicked; every screen
// with buttons starts with the cursor free, and Esc frees it anywhere.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "content/scenes/build_list.h"
#include "engine/core/engine.h"
#include "engine/platform/sdl_input.h"
#include "engine/platform/window.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "kits/player/touch_controls.h"
#include "support/engine_fixture.h"
#include "support/virtual_display.h"

namespace {

constexpr glm::ivec2 kWindow{1280, 720};

class MouseOnTheScreens : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = new test::VirtualDisplay();
    if (!display_->ready()) return;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // Held for the whole program: SDL loads the X libraries when video
    // starts and unloads them when it stops, which would leave the leak
    // checker unable to name (and so to pass over) what they keep.
    SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(display_->ready()) << display_->why();
    std::string why;
    window_ = eng::Window::open({"Longshot test", kWindow.x, kWindow.y, false, false}, &why);
    ASSERT_TRUE(window_) << why;
    ASSERT_EQ(window_->mode(), eng::DisplayMode::Desktop);
    ASSERT_EQ(window_->size(), kWindow);
    engine_ = std::make_unique<eng::Engine>();
    content::register_build_scenes(*engine_);
    engine_->input().set_source(std::make_unique<eng::SdlInput>(window_.get()));
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    engine_.reset();
    window_.reset();
  }

  eng::Engine& engine() { return *engine_; }
  std::string Scene() { return engine().active_scene().name(); }
  void Frames(int n = 1, double dt = test::kFrame) {
    for (int i = 0; i < n; ++i) engine().step(dt);
  }
  void Open(const char* scene) {
    ASSERT_TRUE(engine().load_scene_now(scene));
    Frames(2);
  }

  // Locked as the game sees it and as SDL holds the pointer: the two agree.
  bool Locked() {
    const bool sdl = SDL_GetRelativeMouseMode() == SDL_TRUE;
    EXPECT_EQ(engine().input().cursor_locked(), sdl) << "the game and SDL disagree in " << Scene();
    return sdl;
  }

  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

  // A left click at a window point (pixels from the top-left, as SDL has
  // them): the pointer moves there, goes down, and comes up a frame later.
  void Click(glm::ivec2 at) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = at.x, move.motion.y = at.y;
    Push(move);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_LEFT;
    button.button.state = SDL_PRESSED;
    button.button.x = at.x, button.button.y = at.y;
    Push(button);
    Frames();
    button.type = SDL_MOUSEBUTTONUP;
    button.button.state = SDL_RELEASED;
    Push(button);
    Frames(2);
  }
  void PressEscape() {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    Push(key);
    Frames();
    key.type = SDL_KEYUP;
    key.key.state = SDL_RELEASED;
    Push(key);
    Frames();
  }

  // The middle of the shown button called `name`, where it is drawn.
  std::optional<glm::ivec2> ButtonAt(std::string_view name) {
    for (auto* b : engine().find_objects_of_type<eng::ui::Button>())
      if (b->game_object().name() == name && b->clickable())
        for (const auto& layout : eng::ui::layout_canvases(engine(), glm::vec2(kWindow)))
          if (const eng::ui::LayoutNode* node = layout.find(b->game_object())) {
            glm::vec2 c = node->output_bounds().center();
            return glm::ivec2(static_cast<int>(c.x), kWindow.y - static_cast<int>(c.y));
          }
    return std::nullopt;
  }
  void ClickButton(std::string_view name) {
    auto at = ButtonAt(name);
    ASSERT_TRUE(at) << name << " is not shown in " << Scene();
    Click(*at);
  }
  // A point of the world: no interface under it but the hunt's look pad.
  glm::ivec2 WorldPoint() {
    auto* events = engine().find_object_of_type<eng::ui::EventSystem>();
    for (int y = kWindow.y / 2; y > 40; y -= 37)
      for (int x = kWindow.x / 2; x > 40; x -= 53) {
        eng::GameObject* hit = events ? events->raycast({x, y}) : nullptr;
        bool pad = false;
        for (eng::GameObject* o = hit; o; o = o->parent())
          pad |= o->get_component<kit::TouchLookPad>() != nullptr;
        if (!hit || pad) return {x, kWindow.y - y};
      }
    ADD_FAILURE() << "no world to click in " << Scene();
    return kWindow / 2;
  }

  static test::VirtualDisplay* display_;
  std::unique_ptr<eng::Window> window_;
  std::unique_ptr<eng::Engine> engine_;
};

test::VirtualDisplay* MouseOnTheScreens::display_ = nullptr;

TEST_F(MouseOnTheScreens, HomeThenLanguageThenBackThenPlayReachesTheLevelSelection) {
  Open("Home");
  EXPECT_FALSE(Locked());
  ClickButton("LanguageButton");
  Frames();
  ASSERT_EQ(Scene(), "LanguageSelection");
  ClickButton("Language_English");  // a button over the 3-D backdrop
  EXPECT_FALSE(Locked());
  Click(WorldPoint());  // the backdrop itself is no place to look around
  EXPECT_FALSE(Locked());
  ClickButton("Back");
  Frames();
  ASSERT_EQ(Scene(), "Home");
  EXPECT_FALSE(Locked());
  ClickButton("PlayButton");
  Frames();
  EXPECT_EQ(Scene(), "LevelSelection2");
  EXPECT_FALSE(Locked());

  // Esc frees the cursor on any screen, whoever held it.
  engine().input().set_cursor_locked(true);
  ASSERT_TRUE(Locked());
  PressEscape();
  EXPECT_FALSE(Locked());
}

TEST_F(MouseOnTheScreens, TheOutdoorWorldLocksOnTheWorldOnlyAndHuntLeadsIntoTheGame) {
  Open("Splash");
  EXPECT_FALSE(Locked());
  Click(WorldPoint());
  EXPECT_TRUE(Locked());
  PressEscape();
  EXPECT_FALSE(Locked());
  ClickButton("Hunt");
  EXPECT_FALSE(Locked());
  Frames();
  EXPECT_EQ(Scene(), "LevelSelection2");
  EXPECT_FALSE(Locked());
}

// The hunt locks the cursor on a click in the world; the results screen
// that follows still takes the player's clicks.
TEST_F(MouseOnTheScreens, AfterAHuntWithTheCursorLockedTheResultsTakeClicks) {
  struct Case {
    bool won;
    const char* button;
    const char* to;
  };
  const Case cases[] = {
      {false, "RefreshButton", "GamePlay"},
      {false, "HomeButton", "Home"},
      {true, "NextButton", "LevelSelection2"},
  };
  engine().prefs().set_int(PrefsKeys::tutorial1, 1);  // straight to the objective
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    engine().prefs().set_int(PrefsKeys::Level, 1);
    Open("GamePlay");
    GameController* game = GameController::Instance;
    ASSERT_NE(game, nullptr);
    for (int i = 0; i < 600 && !game->ObjectiveDialogue_Ok_Btn->clickable(); ++i) Frames(1, 0.1);
    ClickButton("OkButton");
    ASSERT_TRUE(game->Is_Character_Or_FPs) << "the hunt did not start";
    EXPECT_FALSE(Locked());  // the OK button is a button
    Click(WorldPoint());
    ASSERT_TRUE(Locked());

    if (c.won)
      game->LevelCompleted();
    else
      game->LevelFailed();
    for (int i = 0; i < 100 && Scene() != "LevelComplet"; ++i) Frames(1, 0.1);
    ASSERT_EQ(Scene(), "LevelComplet");
    Frames();
    EXPECT_FALSE(Locked());
    ClickButton(c.button);
    Frames();
    EXPECT_EQ(Scene(), c.to);
  }
}

}  // namespace
