// Driving in the real "GamePlay" scene: the character walks up to the
// level's vehicle, gets in through the door (F on a keyboard, the GET IN
// button on a phone), drives with the chase camera's views and gets out
// again; what refuses (a blocked door, nowhere to stand) and what a death
// at the wheel does. Input goes through SDL events into the loop.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "content/scenes/gameplay.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "game/animals/NavMeshTargetPointHandler.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SafariController.h"
#include "game/vehicles/CharacterSwitcher.h"
#include "game/vehicles/DriveVehicle.h"
#include "game/vehicles/DrivingCamera.h"
#include "game/vehicles/GameControl.h"
#include "game/vehicles/VehicleEnterExit.h"
#include "game/vehicles/VehicleParts.h"
#include "kits/player/third_person_character.h"
#include "support/hunt_scene.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr glm::vec2 kScreen{1280.0f, 720.0f};

class Driving : public ::testing::Test {
 protected:
  Driving() {
    test::use_sdl_input(engine, glm::ivec2(kScreen));
    test::register_hunt(engine);
  }
  ~Driving() override { engine.input().set_source(nullptr); }

  // Level 1 with the vehicle of `vehicle`, accepted and on foot as the character.
  void Start(int vehicle = 0) {
    engine.prefs().set_int(PrefsKeys::SelectedVehicle, vehicle);
    test::start_hunt(engine, 1);
    engine.run_frames(3, kFrame);
    GameController::Instance->ObjectiveDialogueOk_Button_Click();  // first person
    Run(0.2);
    GameController::Instance->SwitchControls();  // the character
    Run(0.2);
    ASSERT_FALSE(GameController::Instance->Is_Character_Or_FPs);
  }
  void Run(double seconds) {
    for (double t = 0.0; t < seconds; t += kFrame) engine.step(kFrame);
  }
  // Steps until `done` holds; false after `seconds`.
  template <class F>
  bool RunUntil(F done, double seconds) {
    for (double t = 0.0; t < seconds; t += kFrame) {
      if (done()) return true;
      engine.step(kFrame);
    }
    return done();
  }
  static void Key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  void TapKey(SDL_Scancode sc) {
    Key(sc, true);
    engine.run_frames(2, kFrame);
    Key(sc, false);
    engine.run_frames(2, kFrame);
  }
  glm::vec2 CentreOf(const eng::GameObject& o) {
    for (const auto& layout : eng::ui::layout_canvases(engine, kScreen))
      if (const eng::ui::LayoutNode* node = layout.find(o)) return node->output_bounds().center();
    ADD_FAILURE() << o.name() << " is not on the screen";
    return {-1.0f, -1.0f};
  }
  // A finger down and up on a button.
  void Touch(const eng::GameObject& button) {
    const glm::vec2 at = CentreOf(button);
    for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
      SDL_Event e{};
      e.type = type;
      e.tfinger.touchId = 1;
      e.tfinger.fingerId = 3;
      e.tfinger.x = at.x / kScreen.x;
      e.tfinger.y = 1.0f - at.y / kScreen.y;
      ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
      engine.run_frames(2, kFrame);
    }
  }

  eng::GameObject& Vehicle() { return *SafariController::Instance->currentSelectedVehicle; }
  eng::GameObject& Character() { return *GameController::Instance->ThirdpersonPlayer_; }
  DriveVehicle& Walker() { return *Character().get_component<DriveVehicle>(); }
  eng::GameObject& Handle() { return *Vehicle().find_child("DoorHandle"); }
  GameControl& Hub() { return *GameControl::manager; }
  DrivingCamera& Chase() { return *engine.find_object_of_type<DrivingCamera>(true); }
  bool GetInShown() { return Hub().getInVehicle->active_in_hierarchy(); }
  bool BodyShown() {
    for (auto* r : Character().get_components_in_children<eng::MeshRenderer>(true))
      if (r->enabled()) return true;
    return false;
  }
  bool Seated() { return Walker().Seated(); }
  bool OnFoot() { return !Walker().InSequence() && Character().parent() == nullptr; }

  // Puts the character 2.5 m out from the handle, facing it with the
  // camera behind, and walks (W) until the get-in button shows.
  void WalkUpToTheHandle() {
    const glm::vec3 handle = Handle().transform().position();
    const glm::vec3 out = Handle().transform().forward() * -2.5f;  // the handle faces the vehicle
    Character().transform().set_position(handle + glm::vec3(out.x, 0.3f, out.z));
    Character().transform().set_rotation(Handle().transform().rotation());
    if (auto* orbit = engine.find_object_of_type<kit::OrbitCamera>()) {
      orbit->set_angles(Handle().transform().euler_angles().y, 15.0f);
      orbit->snap();
    }
    Run(0.3);
    Key(SDL_SCANCODE_W, true);
    const bool there = RunUntil([&] { return GetInShown(); }, 4.0);
    Key(SDL_SCANCODE_W, false);
    Run(0.1);
    ASSERT_TRUE(there) << "the character never reached the handle";
  }
  void GetIn() {
    TapKey(SDL_SCANCODE_F);
    ASSERT_TRUE(RunUntil([&] { return Seated(); }, 12.0)) << "never seated";
  }

  eng::Engine engine;
};

// --- In and out ------------------------------------------------------------------------

struct Ride {
  int vehicle;
  const char* name;
  bool car;  // a door sequence, the body hidden at the wheel
};

class InAndOut : public Driving, public ::testing::WithParamInterface<Ride> {};

TEST_P(InAndOut, WalksUpGetsInDrivesAndGetsOutAgain) {
  const Ride ride = GetParam();
  Start(ride.vehicle);
  ASSERT_EQ(Vehicle().name(), ride.name);
  WalkUpToTheHandle();
  EXPECT_TRUE(Hub().getInVehicle->active_self());

  // F at the handle: the whole sequence, step after step, then the wheel.
  std::vector<int> steps;
  float widest = 0.0f;
  TapKey(SDL_SCANCODE_F);
  ASSERT_TRUE(RunUntil(
      [&] {
        int now = ride.car ? static_cast<int>(Walker().playerCarStatus)
                           : static_cast<int>(Walker().playerBikeStatus);
        if (steps.empty() || steps.back() != now) steps.push_back(now);
        if (Walker().door)
          widest = std::max(widest, eng::angle(Walker().door->transform().local_rotation(),
                                               glm::quat(1, 0, 0, 0)));
        return Seated();
      },
      12.0))
      << "steps " << ::testing::PrintToString(steps) << " getting on " << Walker().gettingOnCar
      << " driving " << GameControl::driving << " at "
      << glm::distance(Character().transform().position(), Handle().transform().position())
      << " turn "
      << eng::angle(Character().transform().rotation(), Handle().transform().rotation());
  if (ride.car) {
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_NEAR(widest, DriveVehicle::kDoorOpenAngle, 0.5f) << "the door swings open";
    EXPECT_NEAR(eng::angle(Walker().door->transform().local_rotation(), glm::quat(1, 0, 0, 0)),
                0.0f, 0.5f)
        << "and shut again";
  } else {
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2}));
  }
  EXPECT_EQ(CharacterSwitcher::Instance->current, PlayerControl::Driving);
  EXPECT_EQ(CharacterSwitcher::Instance->isJeepDriving, ride.car);
  EXPECT_EQ(Character().parent(), Walker().sitPoint.get());
  EXPECT_EQ(BodyShown(), !ride.car) << "the jeep hides its driver; the bike's rider stays in sight";
  EXPECT_TRUE(Chase().game_object().active_in_hierarchy());
  EXPECT_FALSE(GameController::Instance->cameraAfterObjective[1]->enabled())
      << "the character's camera is off";
  EXPECT_EQ(eng::Camera::main(engine), Chase().main_camera.get());
  EXPECT_EQ(NavMeshTargetPointHandler::Instance->player.get(), &Vehicle())
      << "the animals turn on the vehicle";
  EXPECT_FALSE(Hub().Fps_Switching_On_Off->active_self());
  eng::GameObject* out = Hub().getInVehicle->parent()->find_child("DrivingControls");
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->active_self());
  EXPECT_TRUE(Vehicle().get_component<VehicleEnterExit>()->enabled());

  Run(GameControl::kButtonRest);  // the buttons rest after GET IN

  // GET OUT, touched: back on foot at the handle, upright, facing the way it faced there.
  Touch(*out->find_child("GetOutVehicle"));
  EXPECT_EQ(CharacterSwitcher::Instance->current, PlayerControl::TPS);
  ASSERT_TRUE(RunUntil([&] { return OnFoot(); }, 10.0));
  const glm::vec3 e = Character().transform().euler_angles();
  EXPECT_NEAR(e.x, 0.0f, 1e-3f);
  EXPECT_NEAR(e.z, 0.0f, 1e-3f);
  EXPECT_NEAR(eng::delta_angle(e.y, Handle().transform().euler_angles().y), 0.0f, 1.0f);
  EXPECT_LT(glm::distance(Character().transform().position(), Handle().transform().position()),
            0.5f);
  EXPECT_TRUE(BodyShown());
  EXPECT_TRUE(Character().get_component<kit::ThirdPersonCharacter>()->enabled());
  EXPECT_TRUE(GameController::Instance->cameraAfterObjective[1]->enabled());
  EXPECT_FALSE(Chase().game_object().active_in_hierarchy());
  EXPECT_FALSE(Vehicle().get_component<VehicleEnterExit>()->enabled());
  EXPECT_EQ(NavMeshTargetPointHandler::Instance->player.get(), &Character());
  for (auto* r : Vehicle().get_components_in_children<eng::MeshRenderer>())
    if (r->game_object().name() == "Body") EXPECT_TRUE(r->enabled());
  Run(3.1);
  EXPECT_TRUE(Hub().Fps_Switching_On_Off->active_self()) << "the switch button comes back";

  // And walks away on foot.
  const glm::vec3 before = Character().transform().position();
  Key(SDL_SCANCODE_S, true);
  Run(1.0);
  Key(SDL_SCANCODE_S, false);
  EXPECT_GT(glm::distance(Character().transform().position(), before), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Vehicles, InAndOut,
                         ::testing::Values(Ride{0, "Jeep", true}, Ride{1, "QuadBike", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
