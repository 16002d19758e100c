// Where the sniper rifle hands a kill shot over: the bullet camera of the
// hunt (its `Gun`) offers this, and the rifle's `Goldenbulletscript` names
// the component that does. Before the bullet camera is in the scene the
// rifle's kill shot still kills; it is only not shown.
#pragma once

#include <glm/glm.hpp>

class BulletCameraShot {
 public:
  virtual ~BulletCameraShot() = default;
  // The camera is to ride behind the next bullet (`followChk`).
  virtual void SetFollow(bool on) = 0;
  // Launches the bullet from the player's camera toward `hitpoint`.
  virtual void Shoot(glm::vec3 hitpoint) = 0;
};
