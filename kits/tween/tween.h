// Value tweens as routines: start one on any component and it eases its
// target over a duration of game time, so tweens slow down with the time
// scale like everything else (the kill-shot camera relies on it).
//
//   start_routine(kit::tween::look_at(camera, animal_centre, 0.003f));
//
// A tween whose target is destroyed ends quietly.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace kit::tween {

enum class Ease { Linear, InOutSine };

// Turns `target` until its forward axis points at `point`.
eng::Routine look_at(eng::Ref<eng::GameObject> target, glm::vec3 point, float duration,
                     Ease ease = Ease::Linear);
// Moves `target` to the world position `point`.
eng::Routine move_to(eng::Ref<eng::GameObject> target, glm::vec3 point, float duration,
                     Ease ease = Ease::Linear);

// 0..1 progress after easing.
float apply(Ease ease, float t);

}  // namespace kit::tween
