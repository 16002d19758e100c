// Who hears about the first-person player's health: the hunt's health bar
// and failure report. The player finds the first one in the scene (or is
// given one) and calls it after every hit that changed its hit points, and
// at the end of its own death handling.
#pragma once

namespace kit {

class FpsHealthListener {
 public:
  virtual ~FpsHealthListener() = default;
  // After a hit that changed the hit points; `hitPoints` is the new value.
  virtual void DecreaseHealth(float hitPoints) = 0;
  // After the player's death sound and fade.
  virtual void SendFailInfo() = 0;
  // Shows or hides the pick-up button (with the player's pick-up reticle).
  virtual void PickUpBtn(bool) {}
};

}  // namespace kit
