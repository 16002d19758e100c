/*
 * Raises the shared follow flag on either detection before handing over to the base preset, so the
 * flag is already up during the base call.
 */
#include "game/weapons/follow.h"

bool follow::followChk = false;

void follow::OnFirstDetected(eng::GameObject& bullet, eng::GameObject& target, glm::vec3 point) {
  followChk = true;
  kit::ActionPreset::OnFirstDetected(bullet, target, point);
}

void follow::OnTargetDetected(eng::GameObject& bullet, eng::GameObject& target, glm::vec3 point) {
  followChk = true;
  kit::ActionPreset::OnTargetDetected(bullet, target, point);
}
