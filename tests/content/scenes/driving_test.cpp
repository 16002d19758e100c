// Driving in the real "GamePlay" scene: the character walks up to the
// level's vehicle, gets in through the door (F on a keyboard, the GET IN
// button on a phone), drives with the chase camera's views and gets out
// again; what refuses (a blocked door, nowhere to stand) and what a death
// at the wheel does. Input goes through SDL events into the loop.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "content/art/puppet.h"
#include "content/maps/savanna.h"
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
#include "game/animals/PlayerHealthManager.h"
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
#include "kits/vehicle/vehicle_controller.h"
#include "support/hunt_scene.h"
#include "support/sdl_keys.h"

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
    test::choose_vehicle(engine, vehicle);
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
  static void Key(SDL_Scancode sc, bool down) { test::push_key(sc, down); }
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
  // Parked: the W that walks the character up does not drive the vehicle.
  const glm::vec3 parked = Vehicle().transform().position();
  WalkUpToTheHandle();
  // A fresh store: the keys are shown at the handle, once.
  EXPECT_TRUE(Walker().drivingHelp->active_self());
  EXPECT_FALSE(Vehicle().get_component<kit::VehicleController>()->controlEnabled);
  EXPECT_LT(glm::distance(Vehicle().transform().position(), parked), 0.05f);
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

// The rider's figure as drawn: its lowest and highest points, in metres
// above `ground` (world y).
std::pair<float, float> FigureSpan(const eng::GameObject& character, float ground) {
  auto* puppet = character.get_component_in_children<content::art::HumanPuppet>();
  EXPECT_NE(puppet, nullptr);
  float lo = std::numeric_limits<float>::max(), hi = -lo;
  for (auto* r : character.get_components_in_children<eng::MeshRenderer>(true)) {
    if (!puppet || r->mesh != puppet->mesh()) continue;
    const glm::mat4& m = r->game_object().transform().local_to_world();
    for (const auto& v : r->mesh->data().vertices) {
      const float y = (m * glm::vec4(v.position, 1.0f)).y - ground;
      lo = std::min(lo, y), hi = std::max(hi, y);
    }
  }
  return {lo, hi};
}

// On the quad the rider sits astride: hips on the saddle, legs down beside
// it, a head no higher than a seated man's; off it he stands up again.
TEST_F(Driving, TheQuadsRiderSitsAstrideTheSaddleAndStandsUpOnGettingOff) {
  Start(1);
  auto* puppet = Character().get_component_in_children<content::art::HumanPuppet>();
  ASSERT_NE(puppet, nullptr);
  puppet->cull = false;
  const float standing = FigureSpan(Character(), Character().transform().position().y).second;
  ASSERT_GT(standing, 1.6f);
  WalkUpToTheHandle();
  GetIn();
  Run(1.0);
  const float seat = Vehicle().find_child("Seat")->transform().position().y;
  const auto [feet, head] = FigureSpan(Character(), seat);
  EXPECT_LT(head, standing * 0.65f) << "the head above the saddle";
  EXPECT_LT(feet, -0.3f) << "the feet below the saddle";

  Run(GameControl::kButtonRest);
  TapKey(SDL_SCANCODE_F);
  ASSERT_TRUE(RunUntil([&] { return OnFoot(); }, 10.0));
  Run(1.0);
  EXPECT_NEAR(FigureSpan(Character(), Character().transform().position().y).second, standing, 0.05f)
      << "on his feet again";
}

// --- The chase camera's views ----------------------------------------------------

struct Views {
  int vehicle;
  const char* name;
  std::vector<DrivingCamera::CameraMode> cycle;  // after each press of C, from the chase view
};

class CameraViews : public Driving, public ::testing::WithParamInterface<Views> {};

TEST_P(CameraViews, TheChangeCameraKeyCyclesTheViewsTheVehicleHas) {
  const Views v = GetParam();
  Start(v.vehicle);
  WalkUpToTheHandle();
  GetIn();
  Run(0.2);
  DrivingCamera& chase = Chase();
  EXPECT_EQ(chase.cameraMode, DrivingCamera::CameraMode::TPS);
  auto* inner = Vehicle().get_component<VehicleCameraInner>();
  eng::GameObject* body = Vehicle().find_child("Body");
  ASSERT_NE(body, nullptr);
  std::vector<DrivingCamera::CameraMode> seen;
  for (size_t i = 0; i < v.cycle.size(); ++i) {
    TapKey(SDL_SCANCODE_C);
    seen.push_back(chase.cameraMode);
    const bool inside = chase.cameraMode == DrivingCamera::CameraMode::INNER ||
                        chase.cameraMode == DrivingCamera::CameraMode::TH;
    EXPECT_EQ(chase.main_camera->enabled(), !inside) << "view " << i;
    EXPECT_EQ(body->active_self(), !inside) << "the outside model, view " << i;
    if (inner)
      EXPECT_EQ(inner->innerCar->active_self(),
                chase.cameraMode == DrivingCamera::CameraMode::INNER);
    // Some camera draws the world in every view.
    EXPECT_NE(eng::Camera::main(engine), nullptr) << "view " << i;
  }
  EXPECT_EQ(seen, v.cycle);

  // The VIEW button does what C does.
  eng::GameObject* view =
      Hub().getInVehicle->parent()->find_child("DrivingControls")->find_child("ChangeCamera");
  Touch(*view);
  EXPECT_EQ(chase.cameraMode, v.cycle.front());
}

using Mode = DrivingCamera::CameraMode;
INSTANTIATE_TEST_SUITE_P(
    Vehicles, CameraViews,
    ::testing::Values(
        Views{0, "Jeep", {Mode::TPS1, Mode::INNER, Mode::FPS, Mode::TH, Mode::WHEEL, Mode::TPS}},
        // No interior rigs on the bike: the inside views are skipped.
        Views{1, "QuadBike", {Mode::TPS1, Mode::FPS, Mode::WHEEL, Mode::TPS}}),
    [](const auto& info) { return std::string(info.param.name); });

// The nearest of the vehicle's own triangles along a ray, or a miss (far).
float NearestOwnSurface(const eng::GameObject& vehicle, glm::vec3 from, glm::vec3 dir) {
  float best = std::numeric_limits<float>::max();
  for (auto* r : vehicle.get_components_in_children<eng::MeshRenderer>()) {
    if (!r->enabled() || !r->mesh) continue;
    const glm::mat4& m = r->game_object().transform().local_to_world();
    const eng::MeshData& d = r->mesh->data();
    for (size_t i = 0; i + 2 < d.indices.size(); i += 3) {
      glm::vec3 v[3];
      for (int k = 0; k < 3; ++k)
        v[k] = glm::vec3(m * glm::vec4(d.vertices[d.indices[i + k]].position, 1.0f));
      const glm::vec3 e1 = v[1] - v[0], e2 = v[2] - v[0], p = glm::cross(dir, e2);
      const float det = glm::dot(e1, p);
      if (std::abs(det) < 1e-9f) continue;
      const glm::vec3 t = from - v[0];
      const float u = glm::dot(t, p) / det;
      const glm::vec3 q = glm::cross(t, e1);
      const float w = glm::dot(dir, q) / det;
      const float dist = glm::dot(e2, q) / det;
      if (u >= 0.0f && w >= 0.0f && u + w <= 1.0f && dist > 0.0f) best = std::min(best, dist);
    }
  }
  return best;
}

// The wheel camera looks along the vehicle's side past the front wheel: the
// tyre and the body may show at the edge, but most of the picture is the road.
TEST_P(CameraViews, TheWheelViewLooksAlongTheSideNotIntoTheTyre) {
  const Views v = GetParam();
  Start(v.vehicle);
  WalkUpToTheHandle();
  GetIn();
  for (int presses = 0; Chase().cameraMode != DrivingCamera::CameraMode::WHEEL; ++presses) {
    ASSERT_LT(presses, 8) << "no wheel view";
    TapKey(SDL_SCANCODE_C);
  }
  eng::Camera* camera = eng::Camera::main(engine);
  ASSERT_NE(camera, nullptr);
  const glm::vec3 eye = camera->transform().position();

  // Outside the chassis.
  auto* shell = Vehicle().get_component<eng::BoxCollider>();
  const glm::vec3 local =
      glm::vec3(glm::inverse(Vehicle().transform().local_to_world()) * glm::vec4(eye, 1.0f));
  const glm::vec3 off = glm::abs(local - shell->center()) - shell->size() * 0.5f;
  EXPECT_GT(glm::max(off.x, glm::max(off.y, off.z)), 0.0f) << "the camera is inside the body box";

  // Rays across the picture (16:9): few may meet the vehicle within a metre.
  const glm::mat4 unproject =
      glm::inverse(camera->projection_matrix(kScreen.x / kScreen.y) * camera->view_matrix());
  int rays = 0, near = 0;
  for (float y = -0.9f; y <= 0.91f; y += 0.3f)
    for (float x = -0.9f; x <= 0.91f; x += 0.3f) {
      const glm::vec4 a = unproject * glm::vec4(x, y, -1.0f, 1.0f),
                      b = unproject * glm::vec4(x, y, 1.0f, 1.0f);
      const glm::vec3 dir = glm::normalize(glm::vec3(b) / b.w - glm::vec3(a) / a.w);
      ++rays;
      if (NearestOwnSurface(Vehicle(), eye, dir) < 1.0f) ++near;
    }
  EXPECT_LE(near * 8, rays) << near << " of " << rays << " rays meet the " << v.name
                            << " within 1 m";
  EXPECT_GE(NearestOwnSurface(Vehicle(), eye, camera->transform().forward()), 1.0f)
      << "straight ahead";
}

// Leaving in an inside view: the jeep is seen whole again from outside.
TEST_F(Driving, GettingOutInAnInsideViewShowsTheJeepAgain) {
  Start(0);
  WalkUpToTheHandle();
  GetIn();
  TapKey(SDL_SCANCODE_C);
  TapKey(SDL_SCANCODE_C);
  ASSERT_EQ(Chase().cameraMode, DrivingCamera::CameraMode::INNER);
  Run(GameControl::kButtonRest);
  TapKey(SDL_SCANCODE_F);
  ASSERT_TRUE(RunUntil([&] { return OnFoot(); }, 10.0));
  EXPECT_TRUE(Vehicle().find_child("Body")->active_self());
  EXPECT_FALSE(Vehicle().find_child("InnerView")->active_self());
  EXPECT_EQ(eng::Camera::main(engine), GameController::Instance->cameraAfterObjective[1].get());
  // And stays whole when the hunter goes on in first person.
  Run(GameControl::kButtonRest);
  GameController::Instance->SwitchControls();
  Run(0.2);
  ASSERT_TRUE(GameController::Instance->Is_Character_Or_FPs);
  EXPECT_TRUE(Vehicle().find_child("Body")->active_in_hierarchy());
}

// --- Fuel ------------------------------------------------------------------------

TEST_F(Driving, AFuelCanFillsTheTankUpToAHundredAndIsGone) {
  Start(0);
  // Level 1 has its cans on the road, each worth 10 to 49.
  const auto cans = engine.find_all_with_tag("Fuel");
  ASSERT_EQ(cans.size(), 2u);
  for (eng::GameObject* c : cans) {
    const int worth = c->get_component<FuelPickUp>()->fuel;
    EXPECT_GE(worth, 10);
    EXPECT_LE(worth, 49);
  }
  WalkUpToTheHandle();
  GetIn();
  auto& car = *Vehicle().get_component<kit::VehicleController>();
  struct Case {
    float before;
    int worth;
    float after;
  };
  for (const Case c : {Case{80.0f, 49, 100.0f}, Case{20.0f, 30, 50.0f}, Case{100.0f, 10, 100.0f}}) {
    SCOPED_TRACE(c.before);
    car.fuel = c.before;
    // A can like the road's, its worth drawn before its first frame, then set.
    eng::GameObject& can = engine.create("FuelCan");
    can.set_tag("Fuel");
    can.transform().set_position(Vehicle().transform().position() + glm::vec3(0.0f, 40.0f, 0.0f));
    auto& trigger = can.add_component<eng::BoxCollider>();
    trigger.set_size(glm::vec3(1.0f));
    trigger.set_is_trigger(true);
    auto& pickup = can.add_component<FuelPickUp>();
    engine.step(kFrame);
    pickup.fuel = c.worth;
    can.transform().set_position(Vehicle().transform().position() + glm::vec3(0.0f, 0.8f, 0.0f));
    eng::Ref<eng::GameObject> held = &can;
    Run(0.1);
    EXPECT_FALSE(held) << "the can is taken";
    EXPECT_NEAR(car.fuel, c.after, 0.05f);
  }
}

// --- What refuses -----------------------------------------------------------------

// A static block, as a trunk or a rock is to physics.
eng::GameObject& Block(eng::Engine& engine, glm::vec3 at, glm::vec3 size, float tilt = 0.0f) {
  auto& o = engine.create("Rock");
  o.transform().set_pose(at, eng::angle_axis(tilt, eng::kVecForward));
  o.add_component<eng::BoxCollider>().set_size(size);
  return o;
}

TEST_F(Driving, ADoorATreeBlocksDoesNotOpenUntilTheTreeIsGone) {
  Start(0);
  WalkUpToTheHandle();
  // A trunk where the door's far edge goes when it swings open.
  eng::GameObject& door = *Vehicle().find_child("Door");
  auto* panel = door.get_component_in_children<eng::MeshRenderer>();
  ASSERT_TRUE(panel && panel->mesh);
  door.transform().set_local_rotation(eng::angle_axis(DriveVehicle::kDoorOpenAngle, eng::kVecUp));
  const glm::vec3 lo = panel->mesh->bounds_min(), hi = panel->mesh->bounds_max();
  const glm::vec3 edge =
      panel->transform().transform_point({(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f,
                                          std::fabs(lo.z) > std::fabs(hi.z) ? lo.z : hi.z});
  door.transform().set_local_rotation(glm::quat(1, 0, 0, 0));
  eng::Ref<eng::GameObject> tree = &Block(engine, edge, glm::vec3(0.3f, 3.0f, 0.3f));
  Run(0.1);
  TapKey(SDL_SCANCODE_F);
  Run(1.0);
  EXPECT_FALSE(Walker().InSequence());
  EXPECT_EQ(Walker().playerCarStatus, PlayerCarStatus::Idle);
  EXPECT_EQ(Character().parent(), nullptr);
  EXPECT_FALSE(GameControl::driving);
  EXPECT_TRUE(GetInShown()) << "the button is there for another try";
  ASSERT_TRUE(Walker().noticeText);
  EXPECT_TRUE(Walker().noticeText->game_object().active_in_hierarchy());
  EXPECT_EQ(Walker().noticeText->text(), "Something blocks the door. Move it clear first.");

  engine.destroy(*tree);
  Run(0.1);
  GetIn();
  EXPECT_EQ(CharacterSwitcher::Instance->current, PlayerControl::Driving);
}

struct Exit {
  const char* what;
  bool handle, far, back, front;  // a rock at each spot
  bool bank;                      // a steep bank under the handle instead
  bool out;                       // gets out
  bool atHandle;                  // and where
};

class GettingOut : public Driving, public ::testing::WithParamInterface<Exit> {};

TEST_P(GettingOut, FindsAFreeSpotOrStaysAtTheWheel) {
  const Exit x = GetParam();
  Start(0);
  WalkUpToTheHandle();
  GetIn();
  Run(GameControl::kButtonRest);
  const eng::Transform& car = Vehicle().transform();
  const glm::vec3 handle = Handle().transform().position();
  const glm::vec3 local = car.inverse_transform_point(handle);
  const float side = std::max(std::fabs(local.x), 0.8f) + 2.2f;
  const glm::vec3 spots[] = {handle, car.transform_point({-local.x, local.y, local.z}),
                             car.transform_point({0.0f, local.y, -side}),
                             car.transform_point({0.0f, local.y, side})};
  const bool blocked[] = {x.handle, x.far, x.back, x.front};
  for (int i = 0; i < 4; ++i)
    if (blocked[i]) Block(engine, spots[i] + car.up() * 1.0f, glm::vec3(1.0f, 2.0f, 1.0f));
  if (x.bank) Block(engine, handle + car.up() * 0.2f, glm::vec3(2.0f, 0.4f, 2.0f), 55.0f);
  Run(0.1);

  eng::GameObject& button =
      *Hub().getInVehicle->parent()->find_child("DrivingControls")->find_child("GetOutVehicle");
  Touch(button);
  if (!x.out) {
    Run(1.0);
    EXPECT_TRUE(Seated());
    EXPECT_EQ(CharacterSwitcher::Instance->current, PlayerControl::Driving) << "the views stay";
    EXPECT_TRUE(GameControl::driving);
    EXPECT_TRUE(Walker().noticeText->game_object().active_in_hierarchy());
    EXPECT_EQ(Walker().noticeText->text(), "No room to get out here. Drive to open, level ground.");
    return;
  }
  ASSERT_TRUE(RunUntil([&] { return OnFoot(); }, 10.0));
  const float fromHandle =
      glm::distance(Character().transform().position(), Handle().transform().position());
  if (x.atHandle)
    EXPECT_LT(fromHandle, 0.5f);
  else
    EXPECT_GT(fromHandle, 1.5f) << "not into the rock";
  EXPECT_TRUE(Character().get_component<kit::ThirdPersonCharacter>()->enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Spots, GettingOut,
    ::testing::Values(Exit{"Free", false, false, false, false, false, true, true},
                      Exit{"RockAtTheDoor", true, false, false, false, false, true, false},
                      Exit{"SteepBankAtTheDoor", false, false, false, false, true, true, false},
                      Exit{"RocksAllRound", true, true, true, true, false, false, false}),
    [](const auto& info) { return std::string(info.param.what); });

// A bush has no collider, but nobody gets out into one.
TEST_F(Driving, NobodyGetsOutIntoABush) {
  Start(0);
  ASSERT_TRUE(Walker().groundBlocked);
  // The jeep parked so that its handle stands in a bush of the savanna.
  static const content::SavannaMap map = content::SavannaMap::generate();
  const content::SavannaTree* bush = nullptr;
  for (const auto& t : map.trees())
    if (t.kind == content::SavannaTreeKind::Bush &&
        map.slope_at(t.position.x, t.position.y) < 8.0f &&
        !map.in_water(t.position.x, t.position.y) &&
        map.inside(t.position.x, t.position.y, 40.0f)) {
      bool alone = true;
      for (const auto& o : map.trees())
        alone &= &o == &t || glm::distance(o.position, t.position) > 6.0f;
      if (alone) {
        bush = &t;
        break;
      }
    }
  ASSERT_NE(bush, nullptr);
  const glm::vec3 offset = Handle().transform().position() - Vehicle().transform().position();
  const glm::vec3 at = map.ground(bush->position.x - offset.x, bush->position.y - offset.z);
  Vehicle().transform().set_position(at + glm::vec3(0.0f, 0.05f, 0.0f));
  Run(0.5);
  ASSERT_TRUE(Walker().groundBlocked(Handle().transform().position()));
  WalkUpToTheHandle();
  GetIn();
  Run(GameControl::kButtonRest);
  TapKey(SDL_SCANCODE_F);
  ASSERT_TRUE(RunUntil([&] { return OnFoot(); }, 10.0));
  EXPECT_FALSE(Walker().groundBlocked(Character().transform().position()));
}

// --- Buttons, death, the stored vehicle -----------------------------------------------

TEST_F(Driving, TheButtonsRestForThreeSecondsAndGetOutWaitsForTheSeat) {
  Start(0);
  WalkUpToTheHandle();
  Touch(*Hub().getInVehicle);  // GET IN
  ASSERT_TRUE(GameControl::driving);
  EXPECT_GT(Hub().drivingTimer, 0.0f);
  Run(0.5);
  // GET OUT while the door still swings: the button rests, nothing happens.
  eng::GameObject& out =
      *Hub().getInVehicle->parent()->find_child("DrivingControls")->find_child("GetOutVehicle");
  Hub().GetOutVehicle();
  EXPECT_TRUE(GameControl::driving);
  // Once it works, the sequence goes on to the seat all the same, and out from there.
  ASSERT_TRUE(RunUntil([&] { return Hub().drivingTimer == 0.0f; }, 4.0));
  ASSERT_FALSE(Seated());
  Hub().GetOutVehicle();
  EXPECT_FALSE(GameControl::driving);
  EXPECT_TRUE(Walker().InSequence()) << "the climb in is not turned round";
  ASSERT_TRUE(RunUntil([&] { return OnFoot(); }, 12.0));
  EXPECT_EQ(Walker().playerCarStatus, PlayerCarStatus::Idle);
  (void)out;
}

// A lion at the door: the blows land while the character climbs in (the
// sequence is not broken off), and once at the wheel the lion turns on the jeep.
TEST_F(Driving, EnteringWhileALionStrikesGoesOnAndTheLionTurnsOnTheJeep) {
  Start(0);
  WalkUpToTheHandle();
  eng::GameObject* lion = SafariController::Instance->getOpponentAnimal(AnimalName::Lion);
  ASSERT_NE(lion, nullptr);
  const glm::vec3 at = Handle().transform().position() - Handle().transform().forward() * 3.0f;
  engine.instantiate(*lion, at, glm::quat(1, 0, 0, 0)).set_active(true);
  auto& health = *engine.find_object_of_type<PlayerHealthManager>();
  ASSERT_TRUE(RunUntil([&] { return health.blowsTaken > 0; }, 6.0)) << "the lion strikes";
  const int before = health.blowsTaken;
  TapKey(SDL_SCANCODE_F);
  ASSERT_TRUE(RunUntil([&] { return Seated(); }, 12.0));
  EXPECT_GT(health.blowsTaken, before) << "blows go on landing during the climb";
  EXPECT_EQ(NavMeshTargetPointHandler::Instance->player.get(), &Vehicle());
}

TEST_F(Driving, ADeathAtTheWheelStopsTheVehicle) {
  for (int vehicle : {0, 1}) {
    SCOPED_TRACE(vehicle);
    Start(vehicle);
    WalkUpToTheHandle();
    GetIn();
    auto& car = *Vehicle().get_component<kit::VehicleController>();
    ASSERT_TRUE(car.controlEnabled);
    GameController::Instance->Character_Death();
    Key(SDL_SCANCODE_W, true);
    Run(1.5);
    Key(SDL_SCANCODE_W, false);
    EXPECT_FALSE(car.controlEnabled) << "nobody drives it";
    EXPECT_LT(std::fabs(car.ForwardSpeed()), 0.5f);
    EXPECT_TRUE(BodyShown()) << "the body is seen again";
    EXPECT_EQ(Chase().isPlayerDied, vehicle == 0);
    ASSERT_TRUE(RunUntil([&] { return engine.active_scene().name() == "LevelComplet"; }, 8.0));
  }
}

TEST_F(Driving, AStoredVehicleThatIsNoneFallsBackToTheJeep) {
  for (int stored : {-1, 2, 99}) {
    SCOPED_TRACE(stored);
    engine.prefs().set_int(PrefsKeys::SelectedVehicle, stored);
    test::start_hunt(engine, 1);
    engine.run_frames(3, kFrame);
    EXPECT_EQ(Vehicle().name(), "Jeep");
    EXPECT_EQ(engine.prefs().get_int(PrefsKeys::SelectedVehicle, -5), 0)
        << "the store names a vehicle again";
    GameController::Instance->ObjectiveDialogueOk_Button_Click();
    Run(0.1);
    EXPECT_TRUE(Vehicle().active_self());
    EXPECT_FALSE(SafariController::Instance->playerVehicles[1]->active_self());
  }
}

}  // namespace
