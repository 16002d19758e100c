/*
 * Plays the chosen sequence as a chain of timed shots. showCameraAnimation selects the shot at the
 * current index, and BeginShot runs it, at once or behind a fade to black, and starts the timer
 * whose end raises the index and calls showCameraAnimation again. When the index passes the last
 * shot, that same method hands the picture back to the main camera and reports the end. Timers run
 * on real time, while update moves the camera by a fixed step per frame.
 */
#include "game/flow/CameraMovementController.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/math/random.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/camera.h"
#include "game/flow/BlackOutHandler.h"
#include "game/flow/PlayerStartAnimatorHandler.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SafariController.h"

CameraMovementController* CameraMovementController::Instance = nullptr;

namespace {
constexpr float kTolerance = 0.00001f;
// A stream of its own: the pick must not take a draw from the game's
// random source, or every hunt after it would play out differently.
constexpr uint64_t kPickStream = 0x6f70656e696e67ull;  // "opening"

// Slow out of the start pose, slow into the target.
float Ease(float t) {
  // Runs from 0 to 1 with no speed at either end: 0.25 gives 0.0625 * 2.5 = 0.156, and 0.5 stays
  // 0.5.
  return t * t * (3.0f - 2.0f * t);
}
}  // namespace

int CameraMovementController::PickSequence(uint64_t seed, int count) {
  if (count <= 0) return 0;
  eng::Random pick(seed, kPickStream);
  return pick.range(0, count);
}

void CameraMovementController::awake() {
  // Instance is set before ShowChosen runs, which in turn needs the sequence index picked below.
  Instance = this;
  // Same run seed and level, same sequence: the pick comes from the state
  // of the game's random source as the scene loads and the level's number.
  const uint64_t seed = engine().random().state().state +
                        static_cast<uint64_t>(engine().prefs().get_int(PrefsKeys::Level, 1));
  currentStartAnimationIndex_ = PickSequence(seed, static_cast<int>(startAnimationQueue.size()));

  ShowChosen();
}

void CameraMovementController::chooseStartAnimation(int index) {
  currentStartAnimationIndex_ = index;
  ShowChosen();
}

void CameraMovementController::ShowChosen() {
  AnimController* anim = AnimController::Instance;
  // AnimController may not have set its Instance this early, so the scene is searched for it.
  // Without one, or with its playAnimation off, every sequence's objects are hidden.
  if (!anim) anim = engine().find_object_of_type<AnimController>(true);
  const bool play = anim && anim->playAnimation;
  for (size_t i = 0; i < startAnimationQueue.size(); ++i)
    if (startAnimationQueue[i].animationsParent)
      startAnimationQueue[i].animationsParent->set_active(play && static_cast<int>(i) ==
                                                                      currentStartAnimationIndex_);
  if (StartAnimation* chosen = Chosen()) {
    auto& shots = chosen->startCameraPositionQueue;
    // Later shots are hidden first and the first shot is shown last; the other way round, a figure
    // used in both would end up hidden.
    for (size_t i = 1; i < shots.size(); ++i) SetFigures(shots[i], false);
    if (!shots.empty()) SetFigures(shots[0], true);  // figures it shares with later shots too
  }
}

void CameraMovementController::on_destroy() {
  if (Instance == this) Instance = nullptr;
}

StartAnimation* CameraMovementController::Chosen() {
  // The index can come unchecked from chooseStartAnimation. Out of range gives null, which
  // showCameraAnimation treats as a sequence without shots and finishes at once.
  if (currentStartAnimationIndex_ < 0 ||
      currentStartAnimationIndex_ >= static_cast<int>(startAnimationQueue.size()))
    return nullptr;
  return &startAnimationQueue[currentStartAnimationIndex_];
}

void CameraMovementController::SetFigures(const CameraPosition& shot, bool visible) {
  for (const auto& figure : shot.VisiblePlayerAnimators)
    if (figure) figure->game_object().set_active(visible);
}

void CameraMovementController::ShowShotFigures() {
  const CameraPosition* shot = currentCameraPositionSetting_;
  StartAnimation* chosen = Chosen();
  if (!shot || !chosen) return;
  // Hiding comes before showing, so a figure that also belongs to this shot stays visible. At
  // index 2 the figures of shots 0 and 1 go.
  if (shot->hidePreviousAnimationObjects)
    for (int i = 0; i < currentCameraPositionIndex_; ++i)
      SetFigures(chosen->startCameraPositionQueue[i], false);
  SetFigures(*shot, true);
}

void CameraMovementController::showCameraAnimation(CameraAnimationStates state,
                                                   bool startNewAnimation) {
  if (AnimController::Instance) AnimController::Instance->isPlayingAnimation = true;
  if (startNewAnimation) {
    currentCameraPositionIndex_ = 0;
    if (const StartAnimation* chosen = Chosen())
      eng::log::info("opening sequence: {} ({} shots)",
                     chosen->animationsParent ? chosen->animationsParent->name() : "unnamed",
                     chosen->startCameraPositionQueue.size());
  }
  if (mainCamera) mainCamera->set_enabled(false);
  cameraAnimationStates_ = state;

  // A shot whose black-out a skip cut short must not begin after all.
  stop_routine(pendingBegin_);
  pendingBegin_ = {};
  StartAnimation* chosen = Chosen();
  // Stays null when the state is not START_ANIMATION or the shots have run out: with three shots,
  // index 3 leads to the finish below. Otherwise it points into the sequence's own list, so that
  // list must not grow or shrink while a shot is in hand.
  currentCameraPositionSetting_ = nullptr;
  if (state == CameraAnimationStates::START_ANIMATION && chosen &&
      currentCameraPositionIndex_ >= 0 &&
      currentCameraPositionIndex_ < static_cast<int>(chosen->startCameraPositionQueue.size()))
    currentCameraPositionSetting_ = &chosen->startCameraPositionQueue[currentCameraPositionIndex_];
  cameraMovingInterpolarValue_ = 0.0f;
  isCameraMoving_ = false;
  shotBegun_ = false;

  if (currentCameraPositionSetting_) {
    if (currentCameraPositionSetting_->showBlackOut) {
      // The figures change behind the black (BeginShot), not in sight.
      BlackOut();
    } else {
      ShowShotFigures();
      BeginShot();
    }
    return;
  }

  eng::log::info("No more animation found");
  // A timer can still be waiting when the finish is reached by a call from outside; left alone, it
  // would finish the sequence a second time.
  stop_routine(nextShot_);
  nextShot_ = {};
  if (mainCamera) mainCamera->set_enabled(true);
  if (chosen && chosen->animationsParent) chosen->animationsParent->set_active(false);
  if (AnimController::Instance) AnimController::Instance->AnimationFinished(state);
}

void CameraMovementController::BlackOut() {
  if (BlackOutHandler::Instance) BlackOutHandler::Instance->Fade_In(blackOutSpeed);
  // With 0.5 s fades and 0.3 s of black, the shot begins at 0.5 s, the screen starts to clear at
  // 0.8 s and is clear at 1.3 s. The shot's own seconds count from its beginning, so the fade to
  // black comes on top of them.
  pendingBegin_ = start_routine(BeginShotAfter(blackOutSpeed));
  // An older fade-out would lift the new black too early. A skip does not stop this routine, so
  // the screen clears even if the next shot has no black-out.
  stop_routine(pendingFadeOut_);
  pendingFadeOut_ = start_routine(FadeOutAfter(blackOutSpeed + blackOutStayTime));
}

eng::Routine CameraMovementController::BeginShotAfter(double seconds) {
  co_await eng::wait_realtime(seconds);
  pendingBegin_ = {};
  ShowShotFigures();
  BeginShot();
}

eng::Routine CameraMovementController::FadeOutAfter(double seconds) {
  co_await eng::wait_realtime(seconds);
  pendingFadeOut_ = {};
  if (BlackOutHandler::Instance) BlackOutHandler::Instance->Fade_Out(blackOutSpeed);
}

void CameraMovementController::BeginShot() {
  CameraPosition* shot = currentCameraPositionSetting_;
  if (!shot) return;
  shot->callBackDuringBlackOut.raise();
  for (const auto& figure : shot->VisiblePlayerAnimators)
    if (figure) figure->playRespectiveAnimation();
  // From here update may advance the progress; during a black-out it stands still.
  isCameraMoving_ = true;
  shotBegun_ = true;
  // A factor this close to 0 would hardly move the camera, so it stands for "use the general one".
  currentInterpolarValueFactor_ = std::abs(shot->interpolarValueFactor) < kTolerance
                                      ? generalInterpolarValueFactor
                                      : shot->interpolarValueFactor;
  // Progress is 0 here, so the camera is at the start pose before the first update.
  PlaceCamera();
  StartNextShotAfter(shot->timeForNextCameraAnimation);
}

void CameraMovementController::StartNextShotAfter(double seconds) {
  stop_routine(nextShot_);
  nextShot_ = start_routine(NextShotAfter(seconds));
}

eng::Routine CameraMovementController::NextShotAfter(double seconds) {
  co_await eng::wait_realtime(seconds);
  // The handle is let go before the next shot is set up, since that path stops nextShot_ and would
  // otherwise stop the routine it is running in.
  nextShot_ = {};
  ++currentCameraPositionIndex_;
  showCameraAnimation(cameraAnimationStates_, false);
}

void CameraMovementController::update() {
  if (!isCameraMoving_ || !currentCameraPositionSetting_) return;
  // The step is per frame, not per second: 0.01 takes 100 updates, about 1.7 s at 60 frames a
  // second. The camera then rests at the target until the shot's time is up.
  cameraMovingInterpolarValue_ += currentInterpolarValueFactor_;
  // A hundred steps of 0.01 add up to a hair under or over 1.
  if (cameraMovingInterpolarValue_ > 1.0f - kTolerance) {
    cameraMovingInterpolarValue_ = 1.0f;
    isCameraMoving_ = false;
  }
  PlaceCamera();
}

void CameraMovementController::PlaceCamera() {
  const CameraPosition* shot = currentCameraPositionSetting_;
  StartAnimation* chosen = Chosen();
  if (!shot || !chosen || !chosen->animationCamera || !shot->cameraStartPosition ||
      !shot->cameraTargetPosition)
    return;
  // Both poses are read anew on every call, so the camera follows start and target objects that
  // move during the shot.
  const eng::Transform& from = shot->cameraStartPosition->transform();
  const eng::Transform& to = shot->cameraTargetPosition->transform();
  const float t = Ease(cameraMovingInterpolarValue_);
  chosen->animationCamera->transform().set_pose(glm::mix(from.position(), to.position(), t),
                                                eng::slerp(from.rotation(), to.rotation(), t));
}

void CameraMovementController::skipCurrentAnimation() {
  // Only a shot in hand can be skipped: a tap after the last one (or before
  // the first) must not finish the sequence a second time.
  if (!currentCameraPositionSetting_) return;
  isCameraMoving_ = false;
  // The next shot comes through the usual timer with no wait. A second tap before it fires
  // replaces that timer, so the two together advance one shot.
  StartNextShotAfter(0.0);
}
