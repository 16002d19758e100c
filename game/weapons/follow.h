// The game's preset for the bullet action camera: a target seen ahead of
// the bullet turns the follow on again (the probes of bulletRayHit run
// while it is on); everything else is the preset base's.
#pragma once

#include "kits/actioncam/action_camera.h"

class follow : public kit::ActionPreset {
 public:
  // The camera is to follow the bullet. Set by the sniper's kill shot and
  // by the detections below, cleared by the probes and at a bullet's end.
  static bool followChk;

  void OnFirstDetected(eng::GameObject& bullet, eng::GameObject& target, glm::vec3 point) override;
  void OnTargetDetected(eng::GameObject& bullet, eng::GameObject& target, glm::vec3 point) override;
};
