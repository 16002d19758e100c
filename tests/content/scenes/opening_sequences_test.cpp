// The opening sequences of the shipped "GamePlay" scene: the first start of
// a level plays one, from its shots to the objective dialog to play; a
// retry goes straight to the objective; taps, clicks and keys through the
// device input skip shot by shot; the seed picks the sequence; and every
// figure of every shot stays in the picture on a phone, a tablet and a
// desktop screen.
#include "content/scenes/opening_sequences.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/art/puppet.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "game/flow/CameraMovementController.h"
#include "game/flow/GameController.h"
#include "game/flow/PlayerStartAnimatorHandler.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SafariController.h"
#include "support/hunt_scene.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

class Opening : public ::testing::Test {
 protected:
  explicit Opening(uint64_t seed = 0x5eed) : engine(Config(seed)) { test::register_hunt(engine); }

  static eng::EngineConfig Config(uint64_t seed) {
    eng::EngineConfig c;
    c.seed = seed;
    return c;
  }
  // The level's first start in this run: the tutorial seen, the opening not.
  void Start(int level) {
    engine.prefs().set_int(PrefsKeys::Level, level);
    engine.prefs().set_int(PrefsKeys::tutorial1, 1);
    ASSERT_TRUE(engine.load_scene_now("GamePlay"));
  }
  AnimController& anim() { return *AnimController::Instance; }
  CameraMovementController& opening() { return *CameraMovementController::Instance; }
  bool ObjectiveUp() {
    auto* game = GameController::Instance;
    return game && game->ObjectiveDialogue->active_in_hierarchy();
  }
  // Frames until the objective dialog opens (at most `limit` seconds).
  int FramesToObjective(double limit) {
    int n = 0;
    while (!ObjectiveUp() && n < limit * 60) engine.step(kFrame), ++n;
    return n;
  }
  double SequenceSeconds() {
    double s = 0.0;
    const StartAnimation& seq =
        opening().startAnimationQueue[opening().currentStartAnimationIndex()];
    for (const CameraPosition& shot : seq.startCameraPositionQueue)
      s += shot.timeForNextCameraAnimation + (shot.showBlackOut ? opening().blackOutSpeed : 0.0f);
    return s;
  }

  eng::Engine engine;
};

TEST_F(Opening, TheFirstStartPlaysASequenceThenTheObjectiveThenPlayAndARetrySkipsIt) {
  Start(1);
  engine.step(kFrame);
  ASSERT_NE(CameraMovementController::Instance, nullptr);
  EXPECT_TRUE(anim().isPlayingAnimation);
  EXPECT_FALSE(ObjectiveUp());
  // Its own camera shows the level; the camera of play and the controls wait.
  EXPECT_FALSE(anim().thirdPersonCamera->enabled());
  const StartAnimation& seq = opening().startAnimationQueue[opening().currentStartAnimationIndex()];
  EXPECT_TRUE(seq.animationCamera->is_active_and_enabled());
  EXPECT_EQ(eng::Camera::main(engine), seq.animationCamera.get());
  EXPECT_FALSE(engine.find("MAinCanvas"));
  EXPECT_TRUE(engine.find("SkipOpening"));

  const int frames = FramesToObjective(30.0);
  EXPECT_NEAR(frames, SequenceSeconds() * 60, 3) << "the whole sequence, then the objective";
  EXPECT_FALSE(anim().isPlayingAnimation);
  EXPECT_TRUE(anim().thirdPersonCamera->enabled());
  EXPECT_FALSE(seq.animationsParent->active_in_hierarchy());
  EXPECT_TRUE(engine.find("MAinCanvas"));
  EXPECT_FALSE(engine.find("SkipOpening"));

  // Typed out, OK, and the hunt is on.
  eng::ui::Button& ok = *GameController::Instance->ObjectiveDialogue_Ok_Btn;
  for (int i = 0; i < 60 * 20 && !ok.clickable(); ++i) engine.step(kFrame);
  ASSERT_TRUE(ok.click());
  engine.run_frames(5, kFrame);
  EXPECT_TRUE(GameController::Instance->GeneralCanvas->active_self());
  EXPECT_FALSE(SafariController::Instance->spawnedAnimals().empty());

  // Retry: the same level again, straight to its objective.
  GameController::Instance->Refresh();
  engine.run_frames(2, kFrame);
  ASSERT_EQ(engine.active_scene().name(), "GamePlay");
  EXPECT_EQ(CameraMovementController::Instance, nullptr);
  EXPECT_LT(FramesToObjective(5.0), 5);
}

// Skips through the device's own events: one press, one shot.
class OpeningSkips : public Opening, public ::testing::WithParamInterface<const char*> {
 protected:
  static constexpr glm::vec2 kScreen{1280.0f, 720.0f};

  OpeningSkips() { test::use_sdl_input(engine, glm::ivec2(kScreen)); }
  ~OpeningSkips() override { engine.input().set_source(nullptr); }

  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void Press(const std::string& how) {
    for (bool down : {true, false}) {
      SDL_Event e{};
      const glm::vec2 at{900.0f, 300.0f};  // anywhere on the picture
      if (how == "click") {
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(at.x);
        e.button.y = static_cast<int>(kScreen.y - at.y);
      } else if (how == "tap") {
        e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 3;
        e.tfinger.x = at.x / kScreen.x;
        e.tfinger.y = 1.0f - at.y / kScreen.y;
      } else {
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = SDL_SCANCODE_SPACE;
        e.key.keysym.sym = SDLK_SPACE;
      }
      Push(e);
      engine.step(kFrame);
    }
    engine.step(kFrame);
  }
};

TEST_P(OpeningSkips, EachPressEndsTheShotInHandAndTheLastOpensTheObjective) {
  Start(2);
  engine.run_frames(30, kFrame);
  const size_t shots = opening()
                           .startAnimationQueue[opening().currentStartAnimationIndex()]
                           .startCameraPositionQueue.size();
  for (size_t i = 0; i < shots; ++i) {
    // Behind a black-out the shot begins first; then it is skipped.
    for (int f = 0; f < 60 && !opening().shotBegun(); ++f) engine.step(kFrame);
    ASSERT_EQ(opening().currentCameraPositionIndex(), static_cast<int>(i));
    EXPECT_FALSE(ObjectiveUp());
    Press(GetParam());
    EXPECT_TRUE(opening().currentCameraPositionIndex() > static_cast<int>(i) ||
                !opening().currentShot())
        << "shot " << i << " not skipped by a " << GetParam();
  }
  EXPECT_FALSE(anim().isPlayingAnimation);
  EXPECT_TRUE(ObjectiveUp());
  // Pressing on, on the objective, does not open it again or skip anything.
  Press(GetParam());
  EXPECT_TRUE(ObjectiveUp());
}

INSTANTIATE_TEST_SUITE_P(Device, OpeningSkips, ::testing::Values("click", "tap", "key"));

class OpeningSeeds : public ::testing::Test {};

TEST_F(OpeningSeeds, TheSeedPicksTheSequence) {
  auto pick = [](uint64_t seed) {
    eng::EngineConfig c;
    c.seed = seed;
    eng::Engine e(c);
    test::register_hunt(e);
    e.prefs().set_int(PrefsKeys::Level, 3);
    e.load_scene_now("GamePlay");
    return CameraMovementController::Instance->currentStartAnimationIndex();
  };
  std::vector<int> picks;
  for (uint64_t seed : {1, 2, 3, 1}) picks.push_back(pick(seed));
  EXPECT_EQ(picks[0], picks[3]) << "the same seed, the same sequence";
  EXPECT_TRUE(picks[0] != picks[1] || picks[1] != picks[2]) << "other seeds, other sequences";
}

// Every shot of every sequence, played through: each figure the shot shows
// stands inside the picture at every screen shape, from the shot's first
// frame to its last.
class OpeningFraming : public Opening, public ::testing::WithParamInterface<int> {};

TEST_P(OpeningFraming, EveryFigureOfEveryShotIsInThePictureOnEveryScreen) {
  Start(GetParam());
  const float aspects[] = {2400.0f / 1080.0f, 2048.0f / 1536.0f, 1280.0f / 720.0f};
  CameraMovementController& c = opening();
  for (int k = 0; k < static_cast<int>(c.startAnimationQueue.size()); ++k) {
    c.chooseStartAnimation(k);
    if (k > 0) anim().showStartAnimation();
    const StartAnimation& seq = c.startAnimationQueue[k];
    const std::string name = seq.animationsParent->name();
    int worst_frame = -1;
    std::string worst;
    for (int frame = 0; frame < 60 * 20; ++frame) {
      engine.step(kFrame);
      if (!anim().isPlayingAnimation) break;
      const CameraPosition* shot = c.currentShot();
      if (!shot || !c.shotBegun() || frame % 5) continue;
      const eng::Camera& camera = *seq.animationCamera;
      for (const auto& figure : shot->VisiblePlayerAnimators) {
        const eng::GameObject& o = figure->game_object();
        const auto* puppet = o.get_component<content::art::Puppet>();
        ASSERT_TRUE(o.active_in_hierarchy())
            << name << " " << shot->descriptionText << " " << o.name();
        const glm::vec3 centre =
            o.transform().position() + o.transform().rotation() * puppet->model()->centre;
        for (float aspect : aspects) {
          const glm::vec4 clip =
              camera.projection_matrix(aspect) * camera.view_matrix() * glm::vec4(centre, 1.0f);
          const glm::vec2 ndc = glm::vec2(clip) / clip.w;
          const bool inside = clip.w > 0.0f && std::abs(ndc.x) < 0.92f && std::abs(ndc.y) < 0.92f;
          if (!inside && worst.empty()) {
            worst = shot->descriptionText + " " + o.name() + " at " + std::to_string(ndc.x) + "," +
                    std::to_string(ndc.y) + " aspect " + std::to_string(aspect);
            worst_frame = frame;
          }
        }
      }
    }
    EXPECT_TRUE(worst.empty()) << name << ": " << worst << " (frame " << worst_frame << ")";
    EXPECT_FALSE(anim().isPlayingAnimation) << name << " did not end";
  }
}

// Steep ground (14, 17, 19) tilts an over-the-shoulder view off its hunter.
INSTANTIATE_TEST_SUITE_P(Levels, OpeningFraming, ::testing::Values(1, 6, 11, 14, 16, 17, 19, 20));

}  // namespace
