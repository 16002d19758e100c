// The vehicles' parts for the door sequence, on a small car built here: a
// driver figure thrown out when the player's character reaches the inside,
// whose handle a character stands at, and the relay of the kit's simple cars.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/vehicles/DriveVehicle.h"
#include "game/vehicles/GameControl.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleParts.h"
#include "kits/vehicle/car_controller.h"
#include "kits/vehicle_camera/follow_camera.h"
#include "support/engine_fixture.h"

namespace {

// Checks the vehicle scripts by building a few objects per test, linking their public fields by
// hand, then either stepping frames or calling a method directly and reading the state back. The
// fixture adds the physics world in its constructor, so it exists before a test creates a body or
// collider. Tests share no objects, and the order of calls matters only within each one.
class VehicleParts : public test::EngineTest {
 protected:
  VehicleParts() { engine.add_service<eng::PhysicsWorld>(engine); }
  // Adding 0.5 rounds to the nearest frame at 60 per second: 9.5 s gives 570 frames.
  void Run(double seconds) { frames(static_cast<int>(seconds * 60.0 + 0.5)); }
};

TEST_F(VehicleParts, ASeatedDriverIsThrownOutWhenThePlayerReachesTheInside) {
  auto& car = make("Car");
  car.transform().set_position({5.0f, 0.0f, 0.0f});
  auto& seat = engine.create("Seat", &car);
  seat.transform().set_local_position({-0.4f, 0.5f, 0.0f});
  auto& handle = engine.create("DoorHandle", &car);
  handle.transform().set_local_pose({-1.5f, 0.0f, 0.0f}, eng::angle_axis(90.0f, eng::kVecUp));
  auto& figure = engine.create("Driver", &car);
  auto& body = figure.add_component<eng::Rigidbody>();
  // Kinematic with its collider off is the state the ejection must reverse; starting loose would
  // make the later checks pass without it.
  body.set_is_kinematic(true);
  auto& shape = figure.add_component<eng::BoxCollider>();
  shape.set_enabled(false);
  figure.add_component<eng::AudioSource>();
  auto& parts = car.add_component<CarComponents>();
  parts.sitPoint = &seat;
  parts.handleTrigger = &handle;
  parts.driver = &figure;
  parts.driving = true;
  frames(2);
  // The figure was given no position of its own, so matching the seat at (4.6, 0.5, 0) shows that
  // the parts placed it there.
  EXPECT_EQ(figure.transform().position(), seat.transform().position()) << "at the wheel";

  parts.driving = false;  // the player's character is inside
  frames(1);
  EXPECT_FALSE(parts.driver);
  EXPECT_EQ(figure.parent(), nullptr);
  // The handle is at x = 5 - 1.5 = 3.5. The match has a tolerance because the figure is now a body
  // that physics can move.
  EXPECT_LT(glm::distance(figure.transform().position(), handle.transform().position()), 0.05f);
  EXPECT_FALSE(body.is_kinematic()) << "a loose body";
  EXPECT_TRUE(shape.enabled());
  // The plain reference must not be used once the figure is destroyed; this handle can still be
  // tested then.
  eng::Ref<eng::GameObject> gone = &figure;
  Run(9.5);
  EXPECT_TRUE(gone);
  // The two runs bracket the limit: about 9.5 s after the ejection the figure remains, about 10.5
  // s after it is gone.
  Run(1.0);
  EXPECT_FALSE(gone) << "10 s later";
}

TEST_F(VehicleParts, AHandleSaysWhoseItIsAndOneWithoutAMarkerIsAJeeps) {
  auto& character = make("ThirdPersonController (Player)");
  auto& walker = character.add_component<DriveVehicle>();
  struct Case {
    const char* what;
    bool marker;
    DrivingVehicle::Vehicle vehicle;
    bool quad;
  };
  for (const Case c : {Case{"quad", true, DrivingVehicle::Vehicle::QuadBike, true},
                       Case{"jeep", true, DrivingVehicle::Vehicle::Jeep, false},
                       Case{"unmarked", false, DrivingVehicle::Vehicle::Jeep, false}}) {
    SCOPED_TRACE(c.what);
    auto& handle = make("DoorHandle");
    handle.set_tag("HandleTrigger");
    auto& trigger = handle.add_component<eng::BoxCollider>();
    trigger.set_is_trigger(true);
    if (c.marker) handle.add_component<DrivingVehicle>().vehicle = c.vehicle;
    // Starts at the opposite of the expected value, so the check passes only if the trigger call
    // writes the flag.
    walker.isQuadBike = !c.quad;
    walker.on_trigger_enter(trigger);
    EXPECT_EQ(walker.isQuadBike, c.quad);
  }
}

TEST_F(VehicleParts, TheRelayFeedsTheLastActiveCarAndSwapsItsCameras) {
  auto& a = make("CarA").add_component<kit::CarController>();
  auto& b = make("CarB").add_component<kit::CarController>();
  auto& c = make("CarC").add_component<kit::CarController>();
  c.game_object().set_active(false);
  auto& cam1 = make("Cam1");
  auto& cam2 = make("Cam2");
  // Set up as a scene sets it up: linked before it wakes.
  auto& holder = make("VehicleManager");
  holder.set_active(false);
  auto& relay = holder.add_component<VehicleManager>();
  // The inactive car and the null entry come last, so the search must skip both to reach the
  // second car.
  relay.car_Controller = {&a, &b, &c, nullptr};
  relay.cam1 = &cam1;
  relay.cam2 = &cam2;
  relay.game_object().set_active(true);
  ASSERT_EQ(relay.ActiveCar(), &b) << "the last one whose object is active";
  relay.Acc_Input(0.7f);
  relay.Steer_Input(-0.4f);
  EXPECT_FLOAT_EQ(b.inputs.yAxis, 0.7f);
  EXPECT_FLOAT_EQ(b.inputs.xAxis, -0.4f);
  EXPECT_FLOAT_EQ(a.inputs.yAxis, 0.0f);
  // Each value is the state expected of the second camera: the first change shows it, the next
  // hides it again.
  for (bool inner : {true, false}) {
    relay.ChangeCam();
    EXPECT_EQ(cam2.active_self(), inner);
    EXPECT_EQ(cam1.active_self(), !inner);
  }

  // No car active at all: the buttons do nothing.
  auto& none = make("Empty").add_component<VehicleManager>();
  EXPECT_EQ(none.ActiveCar(), nullptr);
  // With no car to receive them, these calls pass simply by returning without a crash.
  none.Acc_Input(1.0f);
  none.Steer_Input(1.0f);
}

TEST_F(VehicleParts, TheFollowCamerasViewIndexWrapsPastItsFixedViews) {
  auto& hub = make("GameManager").add_component<GameControl>();
  auto& cam = make("VehicleCamera").add_component<kit::VehicleFollowCamera>();
  hub.vehicleCamera = &cam;
  cam.views = {&make("View1"), &make("View2")};
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    hub.CameraSwitch();
    seen.push_back(cam.view_index);
  }
  // Two views give three index values, 0 to 2, so the wrap comes after 2 and the fourth switch
  // starts the cycle again.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
}

}  // namespace
