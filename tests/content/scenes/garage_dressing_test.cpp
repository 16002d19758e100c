// The garage's dressing on the vehicles the game builds: the driver walks
// in and sits (a seated figure at the jeep's wheel, its door opening and
// shutting; astride the quad), a reset stands him back and he walks in
// again; the skin buttons dress both vehicles and the driver; and the paint
// and skins chosen here are on the vehicles and the character of the real
// "GamePlay" after a restart.
#include "content/scenes/garage_dressing.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "content/scenes/screen_ui.h"
#include "content/scenes/vehicle_build.h"
#include "content/scenes/wallet_dialog.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/button.h"
#include "game/economy/CurrentCash.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SafariController.h"
#include "game/vehicles/CarSelectionScript.h"
#include "game/vehicles/ChangeSkin.h"
#include "game/vehicles/ColorPickerTester.h"
#include "game/vehicles/SitInVehicleGarage.h"
#include "kits/colorpicker/color_picker.h"
#include "support/hunt_scene.h"
#include "support/sdl_mouse.h"
#include "support/temp_dir.h"

namespace {

using content::VehicleKind;
constexpr double kStep = 1.0 / 60.0;

content::GarageDressing dressing;  // of the garage last built

// A garage as the showroom builds one: the jeep and the quad bike parked
// side by side, the showroom's component, and the dressing. The showroom
// is given no items: its carousel would show one vehicle and send its
// driver in by itself, and these tests seat each figure themselves (the
// real "Garage" is the showroom test's).
void BuildGarage(eng::Scene& s) {
  content::screens::start_screen(s);
  auto& canvas = content::screens::make_canvas(s, "Canvas", 0);
  auto& showroom = s.create("Showroom").add_component<CarSelectionScript>();
  showroom.currentcash = &content::build_wallet_dialog(
      canvas, content::coins_badge(canvas, "Coins", {1, 1}, {-24, -24}));
  std::vector<content::GarageShow> shows;
  float x = 0.0f;
  for (VehicleKind kind : {VehicleKind::Jeep, VehicleKind::QuadBike}) {
    auto built = content::build_vehicle(s, kind, content::shipped_tuning(kind));
    built.root->transform().set_position({x, 0.0f, 0.0f});
    x += 8.0f;
    shows.push_back({built.root, kind == VehicleKind::QuadBike});
  }
  dressing = content::dress_garage(s, canvas, shows, showroom);
}

class Garage : public ::testing::Test {
 protected:
  Garage() : dir("garage"), engine(std::make_unique<eng::Engine>(Config())) {
    engine->register_scene("Garage", BuildGarage);
    engine->load_scene_now("Garage");
    engine->run_frames(1, kStep);
  }
  ~Garage() override { ColorPickerTester::is_Color_Changed = false; }
  eng::EngineConfig Config() const {
    eng::EngineConfig c;
    c.data_dir = dir.path();
    return c;
  }

  eng::GameObject& Vehicle(const char* name) const { return *engine->find(name); }
  // "Jeep/Body": a part of a vehicle of the garage.
  eng::GameObject& Part(std::string_view path) const {
    const size_t slash = path.find('/');
    eng::GameObject* o =
        Vehicle(std::string(path.substr(0, slash)).c_str()).find_child(path.substr(slash + 1));
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  SitInVehicleGarage& Driver(const char* vehicle) const {
    return *Vehicle(vehicle).get_component_in_children<SitInVehicleGarage>(true);
  }
  // A tap, and the frame after it.
  void Click(const char* button) {
    eng::GameObject* o = engine->find(button);
    ASSERT_NE(o, nullptr) << button;
    ASSERT_TRUE(o->get_component<eng::ui::Button>()->click()) << button;
    engine->run_frames(1, kStep);
  }
  static std::string Worn(const eng::GameObject& o) {
    return o.get_component<eng::MeshRenderer>()->shared_material()->name;
  }
  // Runs until `done` (false if it never comes within `seconds`).
  template <class F>
  bool RunUntil(F done, double seconds = 8.0) {
    for (double t = 0.0; t < seconds; t += kStep) {
      if (done()) return true;
      engine->run_frames(1, kStep);
    }
    return done();
  }

  test::TempDir dir;
  std::unique_ptr<eng::Engine> engine;
};

TEST_F(Garage, TheDriverWalksToTheJeepOpensTheDoorSitsAtTheWheelAndShutsIt) {
  SitInVehicleGarage& sit = Driver("Jeep");
  eng::GameObject& figure = sit.game_object();
  eng::GameObject& jeep = Vehicle("Jeep");
  eng::GameObject& seat = *jeep.find_child("Seat");
  eng::GameObject& seated = *seat.find_child("Driver");
  const glm::vec3 start = figure.transform().position();
  EXPECT_GT(glm::distance(start, jeep.find_child("DoorHandle")->transform().position()), 1.5f)
      << "he waits out from the door";
  EXPECT_FALSE(seated.active_self());

  for (int walk = 0; walk < 2; ++walk) {
    SCOPED_TRACE(walk == 0 ? "walking in" : "walking in again after a reset");
    sit.sitOnCar();
    std::vector<PlayerCarStatus> steps{sit.carStatus()};
    float widest = 0.0f;
    ASSERT_TRUE(RunUntil([&] {
      if (steps.back() != sit.carStatus()) steps.push_back(sit.carStatus());
      widest = std::max(widest, sit.doorAngle());
      return sit.carStatus() == PlayerCarStatus::Sit;
    }));
    EXPECT_EQ(steps, (std::vector<PlayerCarStatus>{
                         PlayerCarStatus::Idle, PlayerCarStatus::OpenDoor, PlayerCarStatus::inCar,
                         PlayerCarStatus::RollDoor, PlayerCarStatus::Sit}));
    EXPECT_NEAR(widest, 45.0f, 0.5f) << "the door opened wide";
    EXPECT_NEAR(sit.doorAngle(), 0.0f, 0.5f) << "and shut behind him";
    EXPECT_NEAR(std::abs(jeep.find_child("Door")->transform().local_euler_angles().y), 0.0f, 0.5f);
    EXPECT_LT(glm::distance(figure.transform().position(), seat.transform().position()), 0.01f);
    EXPECT_TRUE(seated.active_in_hierarchy()) << "the seated driver at the wheel";
    EXPECT_FALSE(figure.get_component<eng::MeshRenderer>()->enabled()) << "in his place";

    // The showroom moves on half-way through the next walk: he stands back.
    sit.vehicleReset();
    sit.sitOnCar();
    ASSERT_TRUE(RunUntil([&] { return sit.carStatus() == PlayerCarStatus::inCar; }));
    sit.vehicleReset();
    EXPECT_LT(glm::distance(figure.transform().position(), start), 1e-3f);
    EXPECT_EQ(figure.parent(), &jeep);
    EXPECT_NEAR(sit.doorAngle(), 0.0f, 1e-3f) << "nobody inside, the door shut";
    EXPECT_FALSE(seated.active_self());
    EXPECT_TRUE(figure.get_component<eng::MeshRenderer>()->enabled());
    auto* animator = figure.get_component<eng::Animator>();
    EXPECT_FALSE(animator->get_bool("DriveCar"));
    EXPECT_FALSE(animator->get_bool("DriveBike")) << "he stands, not astride the air";
  }
}

TEST_F(Garage, TheRiderSwingsAstrideTheQuadAndStandsBackOnAReset) {
  SitInVehicleGarage& sit = Driver("QuadBike");
  eng::GameObject& figure = sit.game_object();
  eng::GameObject& seat = *Vehicle("QuadBike").find_child("Seat");
  auto* animator = figure.get_component<eng::Animator>();
  const glm::vec3 start = figure.transform().position();

  sit.sitOnBike();
  std::vector<PlayerBikeStatus> steps{sit.bikeStatus()};
  ASSERT_TRUE(RunUntil([&] {
    if (steps.back() != sit.bikeStatus()) steps.push_back(sit.bikeStatus());
    return sit.bikeStatus() == PlayerBikeStatus::Sit;
  }));
  EXPECT_EQ(steps,
            (std::vector<PlayerBikeStatus>{PlayerBikeStatus::Idle, PlayerBikeStatus::GettingOn,
                                           PlayerBikeStatus::Sit}));
  EXPECT_LT(glm::distance(figure.transform().position(), seat.transform().position()), 0.01f);
  EXPECT_TRUE(animator->get_bool("DriveBike")) << "astride: the figure rides";
  EXPECT_TRUE(figure.get_component<eng::MeshRenderer>()->enabled()) << "he himself rides it";

  sit.vehicleReset();
  EXPECT_LT(glm::distance(figure.transform().position(), start), 1e-3f);
  EXPECT_FALSE(animator->get_bool("DriveBike"));
  // Still asked to sit: he walks up and gets on again.
  ASSERT_TRUE(RunUntil([&] { return sit.bikeStatus() == PlayerBikeStatus::Sit; }));
}

TEST_F(Garage, TheSkinButtonsDressBothVehiclesAndTheDriverAndKeepTheChoice) {
  eng::GameObject& panel = *dressing.skinsPanel;
  Click("SkinsButton");
  EXPECT_TRUE(panel.active_self());
  Click("Camo");
  for (const char* part :
       {"Jeep/Body", "Jeep/Door", "Jeep/SteeringWheel", "QuadBike/Body", "QuadBike/Handlebar"})
    EXPECT_EQ(Worn(Part(part)), "Camo") << part;
  EXPECT_EQ(engine->prefs().get_int(PrefsKeys::Bike_Body_index, -1), 1);
  EXPECT_EQ(engine->prefs().get_int(PrefsKeys::SkinColor_index, -1), 1);
  EXPECT_FALSE(panel.active_self()) << "a choice closes the panel";

  Click("SkinsButton");
  Click("Ranger");
  EXPECT_EQ(Worn(Driver("Jeep").game_object()), "Ranger");
  EXPECT_EQ(Worn(Part("Jeep/Seat/Driver")), "Ranger") << "and the one at the wheel";
  EXPECT_EQ(Worn(Driver("QuadBike").game_object()), "Ranger");
  EXPECT_EQ(engine->prefs().get_int(PrefsKeys::Skin_Player_Body, -1), 1);

  // A store skin not bought is tried on, not kept: closing the panel puts
  // the chosen one back.
  Click("SkinsButton");
  Click("Zebra");
  EXPECT_EQ(Worn(Part("Jeep/Body")), "Zebra");
  EXPECT_EQ(engine->prefs().get_int(PrefsKeys::Bike_Body_index, -1), 1);
  Click("AskCancelButton");  // not now
  Click("SkinsButton");
  EXPECT_FALSE(panel.active_self());
  EXPECT_EQ(Worn(Part("Jeep/Body")), "Camo");
  EXPECT_EQ(Worn(Part("QuadBike/Handlebar")), "Camo");
  // Offered for its coins.
  Click("SkinsButton");
  Click("Zebra");
  const float coins = engine->prefs().get_float(PrefsKeys::TotalCoins);
  Click("UnlockButton");
  EXPECT_FLOAT_EQ(engine->prefs().get_float(PrefsKeys::TotalCoins), coins - 300.0f);
  Click("SuccessOkButton");
  Click("Zebra");  // bought: now a tap chooses it
  EXPECT_EQ(engine->prefs().get_int(PrefsKeys::Bike_Body_index, -1), 2);
  EXPECT_FALSE(panel.active_self());
}

TEST_F(Garage, ThePaintAndTheSkinsPickedHereAreOnTheHuntsVehiclesAfterARestart) {
  kit::ColorPicker* picker = dressing.picker;
  ASSERT_NE(picker, nullptr);
  eng::Color picked;
  {
    // The player's mouse, through SDL.
    test::SdlMouse mouse(*engine, {1280.0f, 720.0f});
    ColorPickerTester& jeepPainter = *Vehicle("Jeep").get_component<ColorPickerTester>();
    jeepPainter.activeObject();  // what the showroom's Paint does for the jeep on show
    engine->run_frames(1, kStep);
    // A red on the hue bar's foot, then a drag across the square to a deep shade of it.
    eng::ui::Rect bar, square;
    ASSERT_TRUE(mouse.bounds("HueBar", &bar));
    ASSERT_TRUE(mouse.bounds("Square", &square));
    mouse.click(bar.min + glm::vec2(bar.size().x * 0.5f, 2.0f));
    mouse.drag(square.min + square.size() * 0.5f,
               square.min + square.size() * glm::vec2(0.85f, 0.7f));
    picked = picker->CurrentColor();
    EXPECT_GT(picked.r, 0.4f) << "a red";
    EXPECT_LT(picked.g, 0.2f);
    auto& jeepBody = *Part("Jeep/Body").get_component<eng::MeshRenderer>();
    EXPECT_EQ(jeepBody.material().color(), picked) << "the jeep on show is painted";
    EXPECT_EQ(Part("QuadBike/Body").get_component<eng::MeshRenderer>()->material().color(), picked)
        << "one colour for the vehicles";
    jeepPainter.activeObject();  // closed
    mouse.click("SkinsButton");
    mouse.click("Camo");
    for (const char* part : {"Jeep/Body", "QuadBike/Body"}) {
      auto& r = *Part(part).get_component<eng::MeshRenderer>();
      EXPECT_EQ(r.shared_material()->name, "Camo") << part;
      EXPECT_EQ(r.shared_material()->color(), picked)
          << part << ": the paint stays on, as in the hunt";
    }
    mouse.click("SkinsButton");
    mouse.click("Ranger");
  }
  // Kept to the byte.
  auto byte = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
  picked = eng::Color::from_rgba8(byte(picked.r), byte(picked.g), byte(picked.b));

  // The game quits and starts again: what was in memory is gone.
  engine.reset();
  ColorPickerTester::is_Color_Changed = false;
  ColorPickerTester::Current_Color = {};
  engine = std::make_unique<eng::Engine>(Config());
  test::register_hunt(*engine);
  test::start_hunt(*engine, 1);
  engine->run_frames(3, kStep);

  ASSERT_NE(SafariController::Instance, nullptr);
  ASSERT_EQ(SafariController::Instance->playerVehicles.size(), 2u);
  for (const auto& vehicle : SafariController::Instance->playerVehicles) {
    SCOPED_TRACE(vehicle->name());
    for (const char* part : {"Body", "Door"}) {
      eng::GameObject* o = vehicle->find_child(part);
      if (!o) continue;
      auto& r = *o->get_component<eng::MeshRenderer>();
      EXPECT_EQ(r.shared_material()->name, "Camo") << part;
      EXPECT_EQ(r.shared_material()->color(), picked) << part << ": the paint over the skin";
    }
    eng::GameObject* steering = vehicle->find_child("SteeringWheel");
    if (!steering) steering = vehicle->find_child("Handlebar");
    EXPECT_EQ(Worn(*steering), "Camo");
    EXPECT_EQ(Worn(*vehicle->find_child("Body/Trim")), "Vehicle") << "the trim keeps its colours";
  }
  eng::GameObject* character = SafariController::Instance->player.get();
  ASSERT_NE(character, nullptr);
  EXPECT_EQ(Worn(*character), "Ranger");
  EXPECT_EQ(Worn(*SafariController::Instance->playerVehicles[0]->find_child("Seat/Driver")),
            "Ranger")
      << "the driver shown at the wheel";
}

}  // namespace
