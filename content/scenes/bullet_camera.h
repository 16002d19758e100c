// The sniper's bullet camera in a scene: the director (Gun) with its slow
// motion and voice, the follow camera riding behind the bullet, the bullet
// itself (a golden round with its case, a streak and vapour behind it),
// hit receivers on the animal templates, and every sniper of the rig's
// weapons pointed at the director for its kill shot.
//
//   content::AddBulletCamera(scene, {fpsCamera, fpsPlayer, weapons, &templates, {&controls}});
#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

class Gun;

namespace content {

struct BulletCameraSetup {
  eng::GameObject* normalCamera = nullptr;     // the player's main camera
  eng::GameObject* fpsPlayer = nullptr;        // hidden during the flight
  eng::GameObject* weapons = nullptr;          // the weapon holder, hidden too
  eng::GameObject* animalTemplates = nullptr;  // each direct child gets a hit receiver
  // Canvases of the level's screens, not drawn during the flight (each
  // object carries a ui::Canvas; one without is passed over with a warning).
  std::vector<eng::GameObject*> hud;
};

Gun& AddBulletCamera(eng::Scene& scene, const BulletCameraSetup& setup);

// The weapon holder of a rig made by kit::build_fps_rig (null when absent).
eng::GameObject* FindWeaponHolder(eng::GameObject& fpsMain);

}  // namespace content
