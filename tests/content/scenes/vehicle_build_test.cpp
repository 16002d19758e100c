// The jeep and the quad bike as content builds them: the named parts the door
// sequence, the cameras and the hands rely on, a parked vehicle that stays
// put, wheels that rest where the art drew them once someone gets in, and a
// door that swings outward on its hinge.
#include "content/scenes/vehicle_build.h"

#include <gtest/gtest.h>

#include <string>

#include "content/art/props.h"
#include "content/art/vehicles.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/vehicle.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/vehicles/VehicleSounds.h"
#include "kits/minimap/minimap.h"
#include "support/engine_fixture.h"

namespace {

using content::VehicleKind;

class VehicleBuild : public test::EngineTest, public ::testing::WithParamInterface<VehicleKind> {
 protected:
  VehicleBuild() {
    engine.add_service<eng::PhysicsWorld>(engine);
    auto& ground = make("Ground");
    ground.transform().set_position({0, -0.5f, 0});
    ground.add_component<eng::BoxCollider>().set_size({100, 1, 100});
    built = content::build_vehicle(engine.active_scene(), GetParam(),
                                   content::shipped_tuning(GetParam()));
    root = built.root;
  }
  bool jeep() const { return GetParam() == VehicleKind::Jeep; }
  eng::GameObject* part(const char* name) const { return root->find_child(name); }
  // Whether a world point lies inside the chassis' box.
  bool in_chassis(glm::vec3 world) const {
    auto* box = root->get_component<eng::BoxCollider>();
    glm::vec3 p = root->transform().inverse_transform_point(world) - box->center();
    return glm::all(glm::lessThan(glm::abs(p), box->size() * 0.5f));
  }

  content::BuiltVehicle built;
  eng::GameObject* root = nullptr;
};

TEST_P(VehicleBuild, HasTheNamedPartsOthersLookFor) {
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name(), jeep() ? "Jeep" : "QuadBike");
  EXPECT_EQ(root->tag(), "Vehicle");
  for (const char* name : {"Body", "Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR", "DoorHandle",
                           "DoorHelper", "Seat", "Dashboard", "RearLights", "ExitPoint",
                           "HoodCamera", "WheelCamera", "InnerView", "ThirdView", "ChaseView"})
    EXPECT_NE(part(name), nullptr) << name;
  EXPECT_EQ(part("Door") != nullptr, jeep());
  EXPECT_NE(part(jeep() ? "SteeringWheel" : "Handlebar"), nullptr);
  EXPECT_EQ(part(jeep() ? "Handlebar" : "SteeringWheel"), nullptr);
  EXPECT_NE(part("Dashboard")->find_child("RpmNeedle"), nullptr);
  for (const char* w : {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"}) {
    EXPECT_NE(part(w)->get_component<eng::WheelCollider>(), nullptr) << w;
    EXPECT_NE(part(w)->find_child("Tyre"), nullptr) << w;
  }
  for (const char* l : {"RearLeft", "RearRight"})
    EXPECT_NE(part("RearLights")->find_child(l)->get_component<eng::Light>(), nullptr);

  EXPECT_EQ(part("DoorHandle")->tag(), "HandleTrigger");
  auto* reach = part("DoorHandle")->get_component<eng::BoxCollider>();
  ASSERT_NE(reach, nullptr);
  EXPECT_TRUE(reach->is_trigger());
  EXPECT_EQ(part("DoorHelper")->tag(), "DoorHelper");
  EXPECT_NE(part("DoorHelper")->get_component<kit::MinimapMarker>(), nullptr);
  EXPECT_NE(root->get_component<kit::MinimapMarker>(), nullptr);

  ASSERT_NE(built.controller, nullptr);
  EXPECT_EQ(dynamic_cast<kit::BikeController*>(built.controller) != nullptr, !jeep());
  EXPECT_EQ(built.controller->wheels.size(), 4u);
  EXPECT_TRUE(built.controller->lights.rearLeft && built.controller->lights.rearRight);
  ASSERT_NE(built.sounds, nullptr);
  EXPECT_TRUE(built.sounds->doorOpenSound && built.sounds->doorCloseSound);

  // The character sits inside, stands and gets out outside, on the driver's side.
  EXPECT_TRUE(in_chassis(part("Seat")->transform().position() + glm::vec3(0, -0.2f, 0)));
  for (const char* outside : {"DoorHandle", "ExitPoint"}) {
    const glm::vec3 p = part(outside)->transform().position() + glm::vec3(0, 1.0f, 0);
    EXPECT_FALSE(in_chassis(p)) << outside;
    EXPECT_LT(p.x, -0.9f) << outside << " on the left";
  }
  // Standing at the handle he faces the vehicle.
  EXPECT_GT(part("DoorHandle")->transform().forward().x, 0.9f);
}

// Parked, it does not move; with someone in it, it settles on its springs with
// the tyres where the art drew them and all four wheels on the ground.
TEST_P(VehicleBuild, RestsOnItsWheelsWhereTheArtDrewThem) {
  const eng::MeshData art = jeep() ? content::art::make_jeep(21) : content::art::make_quad_bike(22);
  auto* body = root->get_component<eng::Rigidbody>();
  ASSERT_TRUE(body->is_kinematic());
  frames(60);
  EXPECT_EQ(root->transform().position(), glm::vec3(0.0f));

  body->set_is_kinematic(false);
  built.controller->controlEnabled = true;
  frames(180);
  EXPECT_NEAR(root->transform().position().y, 0.0f, 0.05f);
  EXPECT_GT(root->transform().up().y, 0.999f);
  const std::pair<const char*, const char*> wheels[] = {{"Wheel_FL", "wheel_fl"},
                                                        {"Wheel_FR", "wheel_fr"},
                                                        {"Wheel_RL", "wheel_rl"},
                                                        {"Wheel_RR", "wheel_rr"}};
  for (const auto& [name, art_part] : wheels) {
    auto* w = part(name)->get_component<eng::WheelCollider>();
    EXPECT_TRUE(w->is_grounded()) << name;
    const glm::vec3 drawn = content::art::part_pivot(art, art_part);
    EXPECT_LT(glm::distance(part(name)->find_child("Tyre")->transform().position(), drawn), 0.05f)
        << name;
  }
}

// A turn of +45 degrees about the door's own Y swings its back edge out,
// away from the seat, not into the cab. (The quad has no door.)
using JeepBuild = VehicleBuild;
TEST_P(JeepBuild, DoorSwingsOutwardOnItsHinge) {
  eng::GameObject* door = part("Door");
  ASSERT_NE(door, nullptr);
  auto* mesh = door->get_component<eng::MeshRenderer>()->mesh.get();
  ASSERT_NE(mesh, nullptr);
  // The door's back edge, in its own frame: the vertex furthest behind the hinge.
  glm::vec3 back(0.0f);
  for (const auto& v : mesh->data().vertices)
    if (v.position.z < back.z) back = v.position;
  const float shut = door->transform().transform_point(back).x;
  door->transform().set_local_euler_angles({0.0f, 45.0f, 0.0f});
  const float open = door->transform().transform_point(back).x;
  EXPECT_LT(open, shut - 0.3f) << "it swings to the left, out of the jeep";
}

INSTANTIATE_TEST_SUITE_P(Jeep, JeepBuild, ::testing::Values(VehicleKind::Jeep),
                         [](const auto& info) {
                           return std::string(content::to_string(info.param));
                         });
INSTANTIATE_TEST_SUITE_P(Kinds, VehicleBuild,
                         ::testing::Values(VehicleKind::Jeep, VehicleKind::QuadBike),
                         [](const auto& info) {
                           return std::string(content::to_string(info.param));
                         });

}  // namespace
