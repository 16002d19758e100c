// The opening camera sequence of a safari level: one of several prepared
// sequences, picked when the scene loads, plays its shots in order, each
// for its seconds of real time (a slowed or paused game does not stretch
// them), with a fade to black before the shots that ask for one. A skip
// ends the shot in hand at once; after the last shot the main camera comes
// back and the animation switch (AnimController) hears AnimationFinished.
//
// Within a shot the sequence's camera eases from the shot's start pose to
// its target pose as the shot's progress runs from 0 to 1.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/common/GameTypes.h"
#include "game/flow/StartAnimation.h"

namespace eng {
class Camera;
}

class CameraMovementController : public eng::Component {
 public:
  static CameraMovementController* Instance;

  std::vector<StartAnimation> startAnimationQueue;
  eng::Ref<eng::Camera> mainCamera;
  float generalInterpolarValueFactor = 0.01f;
  float blackOutSpeed = 0.5f;     // seconds of each fade
  float blackOutStayTime = 0.3f;  // seconds the screen stays black

  void showCameraAnimation(CameraAnimationStates cameraAnimationStates, bool startNewAnimation);
  void skipCurrentAnimation();

  // What plays (for the scene, tests and the scripted player).
  int currentStartAnimationIndex() const { return currentStartAnimationIndex_; }
  int currentCameraPositionIndex() const { return currentCameraPositionIndex_; }
  // The shot in hand, or null before the first and after the last.
  const CameraPosition* currentShot() const { return currentCameraPositionSetting_; }
  // The shot in hand has begun (any black-out before it is over).
  bool shotBegun() const { return shotBegun_; }
  bool isCameraMoving() const { return isCameraMoving_; }
  float cameraMovingInterpolarValue() const { return cameraMovingInterpolarValue_; }

  // Plays sequence `index` instead of the picked one; for a given sequence
  // in tests and pictures, before it starts (or after it ended, to play it).
  void chooseStartAnimation(int index);

  // The sequence `seed` picks out of `count` (0 when there are none).
  static int PickSequence(uint64_t seed, int count);

 protected:
  void awake() override;
  void update() override;
  void on_destroy() override;

 private:
  StartAnimation* Chosen();
  // Only the chosen sequence's objects shown (when it is to play), and of
  // them only the first shot's figures.
  void ShowChosen();
  void SetFigures(const CameraPosition& shot, bool visible);
  // The shot in hand's figures shown, and those of earlier shots hidden
  // when it asks for that.
  void ShowShotFigures();
  void BlackOut();
  void BeginShot();
  void PlaceCamera();
  void StartNextShotAfter(double seconds);
  eng::Routine NextShotAfter(double seconds);
  eng::Routine BeginShotAfter(double seconds);
  eng::Routine FadeOutAfter(double seconds);

  int currentCameraPositionIndex_ = 0;
  CameraAnimationStates cameraAnimationStates_ = CameraAnimationStates::START_ANIMATION;
  bool isCameraMoving_ = false;
  float cameraMovingInterpolarValue_ = 0.0f;
  float currentInterpolarValueFactor_ = 0.0f;
  CameraPosition* currentCameraPositionSetting_ = nullptr;
  int currentStartAnimationIndex_ = 0;
  bool shotBegun_ = false;
  eng::RoutineHandle nextShot_{};
  eng::RoutineHandle pendingBegin_{};
  eng::RoutineHandle pendingFadeOut_{};
};
