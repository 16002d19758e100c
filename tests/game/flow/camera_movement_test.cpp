// The opening camera sequence's schedule: shots that last their seconds of
// real time whatever the time scale, the fades round a black-out, the
// figures each shot shows and hides, skips, the camera's travel within a
// shot, and the pick of a sequence.
#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "game/flow/BlackOutHandler.h"
#include "game/flow/CameraMovementController.h"
#include "game/flow/PlayerStartAnimatorHandler.h"
#include "game/flow/SafariController.h"
#include "support/engine_fixture.h"

namespace {

constexpr int kFps = 60;

struct ShotSpec {
  float seconds = 1.0f;
  bool blackOut = false;
  bool hidePrevious = false;
  float factor = 0.0f;
};

class CameraMovementTest : public test::EngineTest {
 protected:
  // The animation switch, the black-out, and one sequence of `shots` with a
  // figure of its own for each; the sequence starts on the next frame.
  void Build(const std::vector<ShotSpec>& shots, bool play = true) {
    auto& flow = make("Flow");
    flow.set_active(false);  // everything wakes together, wired
    auto& main = make("MainCamera");
    mainCamera = &main.add_component<eng::Camera>();
    anim = &flow.add_component<AnimController>();
    anim->playAnimation = play;
    anim->thirdPersonCamera = mainCamera;

    auto& screen = make("BlackOut");
    screen.set_active(false);
    image = &screen.add_component<eng::ui::Image>();
    image->color = eng::Color{0.0f, 0.0f, 0.0f, 1.0f};
    black = &screen.add_component<BlackOutHandler>();
    black->blackOutImage = image;

    cmc = &flow.add_component<CameraMovementController>();
    cmc->mainCamera = mainCamera;
    StartAnimation& seq = cmc->startAnimationQueue.emplace_back();
    parent = &make("Sequence");
    seq.animationsParent = parent;
    seq.animationCamera = &engine.create("OpeningCamera", parent).add_component<eng::Camera>();
    begun.assign(shots.size(), 0);
    for (size_t i = 0; i < shots.size(); ++i) {
      CameraPosition& shot = seq.startCameraPositionQueue.emplace_back();
      shot.timeForNextCameraAnimation = shots[i].seconds;
      shot.showBlackOut = shots[i].blackOut;
      shot.hidePreviousAnimationObjects = shots[i].hidePrevious;
      shot.interpolarValueFactor = shots[i].factor;
      auto& figure = engine.create("Figure" + std::to_string(i), parent);
      figure.add_component<eng::Animator>();
      auto& handler = figure.add_component<PlayerStartAnimatorHandler>();
      handler.playerAnimationState = PlayerAnimationState::Attack;
      shot.VisiblePlayerAnimators.emplace_back(&handler);
      figures.push_back(&figure);
      shot.callBackDuringBlackOut.subscribe([this, i] { ++begun[i]; });
      auto& from = engine.create("From" + std::to_string(i), parent);
      auto& to = engine.create("To" + std::to_string(i), parent);
      from.transform().set_position({0.0f, 0.0f, 0.0f});
      to.transform().set_pose({10.0f, 0.0f, 0.0f}, eng::quat_from_euler({0.0f, 90.0f, 0.0f}));
      shot.cameraStartPosition = &from;
      shot.cameraTargetPosition = &to;
    }
    screen.set_active(true);
    flow.set_active(true);
  }

  int Shot() const { return cmc->currentShot() ? cmc->currentCameraPositionIndex() : -1; }
  bool Finished() const {
    return !anim->isPlayingAnimation && log.contains("No more animation found");
  }
  int Finishes() const {
    int n = 0;
    for (const auto& m : log.messages()) n += m.text == "No more animation found";
    return n;
  }
  void RealSeconds(double s) { frames(static_cast<int>(s * kFps + 0.5)); }

  eng::LogCapture log;
  AnimController* anim = nullptr;
  CameraMovementController* cmc = nullptr;
  BlackOutHandler* black = nullptr;
  eng::ui::Image* image = nullptr;
  eng::Camera* mainCamera = nullptr;
  eng::GameObject* parent = nullptr;
  std::vector<eng::GameObject*> figures;
  std::vector<int> begun;  // how often each shot began
};

// The frame each shot begins on and the frame the sequence ends on, with
// the game slowed to a time scale.
class CameraMovementSchedule : public CameraMovementTest,
                               public ::testing::WithParamInterface<float> {};

TEST_P(CameraMovementSchedule, ShotsLastTheirSecondsOfRealTimeWhateverTheTimeScale) {
  // The second shot behind a black-out: 0.5 s of fade before it begins.
  Build({{1.0f}, {0.5f, true}, {1.5f}});
  engine.time().set_time_scale(GetParam());
  std::vector<int> steps;  // frames on which a shot began, then the end
  int last = -2;
  for (int frame = 1; frame <= 6 * kFps && !Finished(); ++frame) {
    frames(1);
    const int now = !cmc->currentShot() ? -1 : cmc->shotBegun() ? Shot() : last;
    if (now != last) steps.push_back(frame), last = now;
  }
  // Shot 0 on the first frame, shot 1 after 1 s and its black-out, shot 2
  // 0.5 s later, the end 1.5 s after that: each within a frame.
  const std::vector<int> expected{1, 1 + 90, 1 + 120, 1 + 210};
  ASSERT_EQ(steps.size(), expected.size());
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_NEAR(steps[i], expected[i], 1) << "step " << i;
  EXPECT_EQ(Finishes(), 1);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, CameraMovementSchedule,
                         ::testing::Values(1.0f, 0.05f, 0.00001f));

TEST_F(CameraMovementTest, ABlackOutFadesInStaysAndClearsInRealTime) {
  Build({{1.0f}, {2.0f, true}});
  engine.time().set_time_scale(0.05f);
  frames(1);
  EXPECT_EQ(image->color.a, 0.0f) << "the black starts clear";
  RealSeconds(1.0);  // shot 1 is shown and its black-out starts
  ASSERT_EQ(Shot(), 1);
  RealSeconds(0.25);
  EXPECT_NEAR(image->color.a, 0.5f, 0.05f);
  EXPECT_EQ(begun[1], 0) << "the shot begins behind the black";
  RealSeconds(0.27);
  EXPECT_EQ(image->color.a, 1.0f);
  EXPECT_EQ(begun[1], 1);
  RealSeconds(0.25);  // 0.77 s: the screen stays black for 0.3 s
  EXPECT_EQ(image->color.a, 1.0f);
  RealSeconds(0.3);  // fading out
  EXPECT_LT(image->color.a, 1.0f);
  RealSeconds(0.3);
  EXPECT_EQ(image->color.a, 0.0f);
}

TEST_F(CameraMovementTest, EachShotShowsItsFiguresAndHidesEarlierOnesBehindTheBlack) {
  Build({{1.0f}, {1.0f}, {1.0f, true, true}});
  frames(1);
  auto shown = [&] {
    std::vector<bool> v;
    for (auto* f : figures) v.push_back(f->active_self());
    return v;
  };
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}))
      << "only the first shot's at the start";
  RealSeconds(1.0);
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, false})) << "shot 1 adds its own";
  RealSeconds(1.2);  // shot 2 is fading in: nothing changes in sight
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, false}));
  RealSeconds(0.35);  // black now: shot 2 begins
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
  // Each figure was told its action as its shot began.
  auto* animator = figures[2]->get_component<eng::Animator>();
  EXPECT_EQ(animator->get_integer("ActionIndex"), static_cast<int>(PlayerAnimationState::Attack));
  EXPECT_TRUE(animator->get_trigger("Action"));
  // The end: the main camera back, the sequence's objects gone, the switch told once.
  RealSeconds(1.1);
  EXPECT_TRUE(Finished());
  EXPECT_TRUE(mainCamera->enabled());
  EXPECT_FALSE(parent->active_self());
}

TEST_F(CameraMovementTest, ASkipEndsTheShotInHandAndTheLastOneEndsTheSequence) {
  Build({{2.0f}, {1.5f}, {3.0f}});
  frames(1);
  RealSeconds(0.5);
  anim->SkipCurrentAnimation();
  frames(1);
  EXPECT_EQ(Shot(), 1) << "at once, not after the shot's 2 s";
  RealSeconds(1.4);
  EXPECT_EQ(Shot(), 1) << "the next shot keeps its own length";
  RealSeconds(0.15);
  EXPECT_EQ(Shot(), 2);
  anim->SkipCurrentAnimation();
  anim->SkipCurrentAnimation();  // two in one frame are one skip
  frames(1);
  EXPECT_TRUE(Finished());
  EXPECT_FALSE(anim->isPlayingAnimation);
  // A tap after the end does not finish it (and open the objective) again.
  anim->SkipCurrentAnimation();
  frames(2);
  EXPECT_EQ(Finishes(), 1);
}

TEST_F(CameraMovementTest, ASkipDuringABlackOutGoesOnAtOnceAndTheSkippedShotNeverBegins) {
  Build({{1.0f}, {1.0f, true}, {1.0f}});
  frames(1);
  RealSeconds(1.1);  // shot 1 fading in
  ASSERT_EQ(Shot(), 1);
  ASSERT_EQ(begun[1], 0);
  anim->SkipCurrentAnimation();
  frames(1);
  EXPECT_EQ(Shot(), 2);
  EXPECT_EQ(begun[2], 1);
  // Where shot 1 would have begun, nothing begins again: shot 2 keeps its
  // second and ends on time.
  RealSeconds(0.6);
  EXPECT_EQ(begun[1], 0);
  EXPECT_EQ(begun[2], 1);
  RealSeconds(0.4);
  EXPECT_TRUE(Finished());
  // The fade-out that was pending still clears the screen.
  RealSeconds(0.5);
  EXPECT_EQ(image->color.a, 0.0f);
}

TEST_F(CameraMovementTest, ProgressRunsPerFrameAndTheCameraEasesFromStartToTarget) {
  Build({{5.0f, false, false, 0.0f}, {5.0f, false, false, 0.02f}});
  const eng::Transform& camera = cmc->startAnimationQueue[0].animationCamera->transform();
  frames(1);  // the shot begins and takes its first step
  EXPECT_NEAR(cmc->cameraMovingInterpolarValue(), 0.01f, 1e-6f);
  EXPECT_LT(camera.position().x, 0.01f) << "eased: slow out of the start";
  frames(49);
  EXPECT_NEAR(cmc->cameraMovingInterpolarValue(), 0.5f, 1e-4f);
  EXPECT_NEAR(camera.position().x, 5.0f, 1e-3f) << "halfway, the eased camera too";
  frames(49);
  EXPECT_TRUE(cmc->isCameraMoving());
  frames(1);  // the hundredth frame at the general 0.01
  EXPECT_FALSE(cmc->isCameraMoving());
  EXPECT_EQ(cmc->cameraMovingInterpolarValue(), 1.0f);
  EXPECT_NEAR(camera.position().x, 10.0f, 1e-4f);
  EXPECT_TRUE(eng::approximately(camera.rotation(), eng::quat_from_euler({0.0f, 90.0f, 0.0f})));
  // Into the next shot (it begins after the frame's update), of its own
  // factor 0.02: 50 frames.
  frames(kFps * 5 - 100 + 51);
  ASSERT_EQ(Shot(), 1);
  EXPECT_FALSE(cmc->isCameraMoving());
  EXPECT_EQ(cmc->cameraMovingInterpolarValue(), 1.0f);
}

TEST_F(CameraMovementTest, WithoutPlayAnimationNoSequenceShowsAndTheLevelGoesOn) {
  Build({{1.0f}, {1.0f}}, /*play=*/false);
  frames(1);
  EXPECT_FALSE(parent->active_self());
  EXPECT_FALSE(anim->isPlayingAnimation);
  EXPECT_TRUE(mainCamera->enabled());
  EXPECT_EQ(begun[0], 0);
}

TEST_F(CameraMovementTest, AnEmptyQueueEndsAtOnce) {
  Build({});
  frames(1);
  EXPECT_TRUE(Finished());
  EXPECT_TRUE(mainCamera->enabled());
}

TEST(CameraMovementPick, TheSameSeedPicksTheSameSequenceAndEveryOneComesUp) {
  std::vector<int> seen(3, 0);
  for (uint64_t seed = 0; seed < 60; ++seed) {
    const int pick = CameraMovementController::PickSequence(seed, 3);
    ASSERT_GE(pick, 0);
    ASSERT_LT(pick, 3);
    EXPECT_EQ(CameraMovementController::PickSequence(seed, 3), pick);
    ++seen[pick];
  }
  for (int n : seen) EXPECT_GT(n, 5);
  EXPECT_EQ(CameraMovementController::PickSequence(7, 0), 0);
}

}  // namespace
