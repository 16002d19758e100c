// Switches the player between the first-person hunter, the third-person
// character and driving: cameras, the objects each mode shows, and the
// character-switch event that tells the level and the animals which body
// the player now controls (the vehicle while he drives, so the harmful
// animals turn on it). A death at the wheel shows the body again, hides
// the seated driver and stops the vehicle: nobody drives it any more.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/common/GameTypes.h"

namespace eng {
class Camera;
}
class DrivingCamera;

class CharacterSwitcher : public eng::Component {
 public:
  static CharacterSwitcher* Instance;
  // Carries the body the player now controls.
  static eng::Event<eng::GameObject*> characterSwitcherEvent;

  eng::Ref<eng::GameObject> firstPerson, thirdPerson, ikDriver;
  std::vector<eng::Ref<eng::GameObject>> objectsToEnableWhenDriving, objectsToDisableWhenDriving;
  std::vector<eng::Ref<eng::GameObject>> objectsToEnableWhenFirstPerson,
      objectsToDisableWhenFirstPerson;
  eng::Ref<eng::Camera> thirdPersonCamera, firstPersonCamera;
  eng::Ref<DrivingCamera> drivingCamera;  // the jeep's chase camera
  bool isJeepDriving = false;
  // The body the last switch went to.
  PlayerControl current = PlayerControl::TPS;

  void characterChanged(PlayerControl playerControl, bool isJeepDriving);
  void playerDied();
  void objectsHandler(const std::vector<eng::Ref<eng::GameObject>>& objects, bool active);
  void thirdPersonHandler(bool isDriving);

 protected:
  void awake() override;
  void on_destroy() override;

 private:
  void SetFirstPersonListener(bool on);
};
