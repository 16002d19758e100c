// The shipped hunt with the player at the wheel of the chosen vehicle, for
// tests of what the driving screen shows: level `level` from its objective,
// the character walked up to the door (W) and in through it (F), the keys
// through SDL as a desktop player presses them.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs_store.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SafariController.h"
#include "game/vehicles/CharacterSwitcher.h"
#include "game/vehicles/DriveVehicle.h"
#include "game/vehicles/GameControl.h"
#include "kits/player/third_person_character.h"
#include "kits/vehicle/vehicle_controller.h"
#include "support/hunt_scene.h"
#include "support/sdl_keys.h"

namespace test {

class DrivingScene : public ::testing::Test {
 protected:
  static constexpr double kStep = 1.0 / 60.0;

  // `selected`: the stored "SelectedVehicle" (0 the jeep, 1 the quad bike).
  explicit DrivingScene(int level = 1, int selected = 0) {
    use_sdl_input(engine, {1280, 720});
    register_hunt(engine);
    choose_vehicle(engine, selected);
    start_hunt(engine, level);
    engine.run_frames(3, kStep);
    GameController::Instance->ObjectiveDialogueOk_Button_Click();
    Run(0.5);
    vehicle = SafariController::Instance->currentSelectedVehicle.get();
  }
  ~DrivingScene() override { engine.input().set_source(nullptr); }

  // As the character from 2.5 m out of the door's handle: walks up (W),
  // F, and waits for the seat.
  void GetIn() {
    ASSERT_NE(vehicle, nullptr);
    car = vehicle->get_component<kit::VehicleController>();
    ASSERT_NE(car, nullptr);
    GameController::Instance->SwitchControls();  // the character
    Run(0.2);
    eng::GameObject& character = *GameController::Instance->ThirdpersonPlayer_;
    eng::GameObject& handle = *vehicle->find_child("DoorHandle");
    const glm::vec3 out = handle.transform().forward() * -2.5f;  // the handle faces the vehicle
    character.transform().set_position(handle.transform().position() +
                                       glm::vec3(out.x, 0.3f, out.z));
    character.transform().set_rotation(handle.transform().rotation());
    if (auto* orbit = engine.find_object_of_type<kit::OrbitCamera>()) {
      orbit->set_angles(handle.transform().euler_angles().y, 15.0f);
      orbit->snap();
    }
    Run(0.3);
    Key(SDL_SCANCODE_W, true);
    const bool there =
        RunUntil([] { return GameControl::manager->getInVehicle->active_in_hierarchy(); }, 4.0);
    Key(SDL_SCANCODE_W, false);
    Run(0.1);
    ASSERT_TRUE(there) << "the character never reached the handle";
    TapF();
    auto* walker = character.get_component<DriveVehicle>();
    ASSERT_TRUE(RunUntil([&] { return walker->Seated(); }, 12.0)) << "never seated";
    Run(0.2);
  }
  // F at the wheel, and back on his feet.
  void GetOut() {
    eng::GameObject& character = *GameController::Instance->ThirdpersonPlayer_;
    auto* walker = character.get_component<DriveVehicle>();
    Run(GameControl::kButtonRest + 0.1);  // the buttons rest a moment after getting in
    TapF();
    ASSERT_TRUE(RunUntil([&] { return !walker->InSequence() && !character.parent(); }, 12.0))
        << "never out";
  }
  void TapF() {
    Key(SDL_SCANCODE_F, true);
    engine.run_frames(2, kStep);
    Key(SDL_SCANCODE_F, false);
    engine.run_frames(2, kStep);
  }
  template <class F>
  bool RunUntil(F done, double seconds) {
    for (double t = 0.0; t < seconds; t += kStep) {
      if (done()) return true;
      engine.step(kStep);
    }
    return done();
  }
  void Run(double seconds) {
    for (double t = 0.0; t < seconds; t += kStep) engine.step(kStep);
  }
  static void Key(SDL_Scancode sc, bool down) { test::push_key(sc, down); }

  eng::Engine engine;
  eng::GameObject* vehicle = nullptr;
  kit::VehicleController* car = nullptr;
};

}  // namespace test
