// The shipped hunt with the player at the wheel of the chosen vehicle, for
// tests of what the driving screen shows: level `level` from its objective,
// then the steps getting in ends with (the body dynamic, control on, the
// engine started, the switch to driving), and the keys through SDL.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs_store.h"
#include "game/flow/GameController.h"
#include "game/flow/SafariController.h"
#include "game/vehicles/CharacterSwitcher.h"
#include "kits/vehicle/vehicle_controller.h"
#include "support/hunt_scene.h"

namespace test {

class DrivingScene : public ::testing::Test {
 protected:
  static constexpr double kStep = 1.0 / 60.0;

  explicit DrivingScene(int level = 1) {
    use_sdl_input(engine, {1280, 720});
    register_hunt(engine);
    start_hunt(engine, level);
    engine.run_frames(3, kStep);
    GameController::Instance->ObjectiveDialogueOk_Button_Click();
    Run(0.5);
    vehicle = SafariController::Instance->currentSelectedVehicle.get();
  }
  ~DrivingScene() override { engine.input().set_source(nullptr); }

  void GetIn() {
    ASSERT_NE(vehicle, nullptr);
    car = vehicle->get_component<kit::VehicleController>();
    ASSERT_NE(car, nullptr);
    vehicle->get_component<eng::Rigidbody>()->set_is_kinematic(false);
    car->controlEnabled = true;
    vehicle->send_message("StartEngine");
    CharacterSwitcher::Instance->characterChanged(PlayerControl::Driving,
                                                  vehicle->name() == "Jeep");
    Run(0.1);
  }
  void Run(double seconds) {
    for (double t = 0.0; t < seconds; t += kStep) engine.step(kStep);
  }
  static void Key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }

  eng::Engine engine;
  eng::GameObject* vehicle = nullptr;
  kit::VehicleController* car = nullptr;
};

}  // namespace test
