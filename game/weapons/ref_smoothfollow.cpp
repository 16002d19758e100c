/*
 * Sets the target of the SmoothFollow the engine finds; without one, nothing happens.
 */
#include "game/weapons/ref_smoothfollow.h"

#include "engine/core/engine.h"
#include "kits/actioncam/smooth_follow.h"

void ref_smoothfollow::start() {
  if (auto* camera = engine().find_object_of_type<kit::SmoothFollow>())
    camera->target = &game_object();
}
