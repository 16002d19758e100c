// The jeep's own driving component, switched on while the player is at
// the wheel: it hands control to the player and starts the engine, keeps
// the body dynamic, tells the route map whether the jeep is on the road,
// changes to the inside view through tunnels, and takes up fuel cans
// (the tank never holds more than 100). Switched off, the jeep is a
// kinematic body nobody drives.
#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace eng {
class Rigidbody;
namespace ui {
class Button;
class Slider;
}  // namespace ui
}  // namespace eng
class DrivingCamera;
class GameController;
class Map;

// A fuel can, tagged "Fuel": worth 10 to 49 litres, drawn before its first frame.
class FuelPickUp : public eng::Component {
 public:
  int fuel = 0;

 protected:
  void start() override;
};

class VehicleEnterExit : public eng::Component {
 public:
  eng::Ref<eng::GameObject> carController;  // the vehicle itself when unset
  eng::Ref<DrivingCamera> carCamera;
  eng::Ref<eng::ui::Button> cameraButton;
  eng::Ref<Map> map;               // the route bar: on the road or not, checkpoints met
  eng::Ref<eng::ui::Slider> fuel;  // the gauge, set up in the scene
  std::shared_ptr<const eng::AudioClip> fuelSound;
  eng::Ref<GameController> gameController;
  bool isPlayerIn = false;
  bool opened = false, temp = false;
  float waitTime = 1.0f;
  int privousCamera = 0;
  bool EnterToTunnel = true;  // true while outside a tunnel
  eng::Ref<eng::Rigidbody> rb;
  // What the last downward ray saw: the road ("Road") or not.
  bool onTrack = false;

  static constexpr float kFullTank = 100.0f;

  void GetIn();
  eng::Routine Act(eng::GameObject* fpsplayer);
  eng::Routine changeCamera();
  // Takes up a fuel can: its litres into the tank (up to 100), its sound, the can gone.
  void TakeFuel(eng::GameObject& can);

  void on_trigger_enter(eng::Collider& other) override;
  const eng::MethodTable* methods() const override;

 protected:
  void awake() override;
  void on_enable() override;
  void start() override;
  void update() override;
  void fixed_update() override;
  void on_disable() override;

 private:
  bool started_ = false;
};
