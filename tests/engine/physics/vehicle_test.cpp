/*
 * Builds a drivable jeep or quad bike from a chassis box, a rigid body and four child wheels, then
 * drives it through fixed physics steps and checks where it ends up. Control goes in through the
 * wheels: drive() writes torque, steering and braking to each one and steps the world, and the
 * tests read the result back from the vehicle's pose, its speed and the wheels themselves. Each
 * run first settles for a second with no input, because the vehicle starts above the ground and
 * the later measurements assume loaded springs.
 */
#include <gmock/gmock.h>

#include "physics_fixture.h"

namespace {

using eng::Vec3;

class Driving : public test::PhysicsTest {
 protected:
  // A jeep (four wheels, rear drive) or a quad bike: a chassis box on four
  // wheels, standing still on flat ground at the origin.
  eng::VehicleBody& vehicle(bool quad) {
    auto& car = make(quad ? "Quad" : "Jeep");
    car.transform().set_position({0, 1.0f, 0});
    auto& shell = car.add_component<eng::BoxCollider>();
    shell.set_size(quad ? Vec3(1.1f, 0.5f, 1.9f) : Vec3(1.9f, 0.8f, 4.2f));
    auto& rb = car.add_component<eng::Rigidbody>();
    rb.set_mass(quad ? 300.0f : 1500.0f);
    if (!quad) rb.set_center_of_mass({0, -0.3f, 0});  // the jeep sits low
    float x = quad ? 0.5f : 0.85f, z = quad ? 0.7f : 1.4f;
    // Front pair first, then rear, left before right. The flat-ground test depends on this order
    // when it takes wheels()[0] as a front wheel and wheels()[2] as a rear one.
    for (Vec3 at :
         {Vec3(-x, -0.2f, z), Vec3(x, -0.2f, z), Vec3(-x, -0.2f, -z), Vec3(x, -0.2f, -z)}) {
      auto& w = engine.create("Wheel", &car);
      w.transform().set_local_position(at);
      auto& wc = w.add_component<eng::WheelCollider>();
      wc.radius = quad ? 0.3f : 0.42f;
    }
    return car.add_component<eng::VehicleBody>();
  }
  // The inputs stay on the wheels after the call, so a later steps() goes on driving with them.
  // Front and rear are told apart by the sign of local z. The time is rounded, not truncated, to
  // whole 0.02 s steps: 3 s gives 150 even if the float division lands just below.
  void drive(eng::VehicleBody& v, float torque, float steer, float brake, float seconds) {
    for (auto* w : v.wheels()) {
      bool front = w->transform().local_position().z > 0;
      w->motor_torque = front ? 0.0f : torque;
      w->steer_angle = front ? steer : 0.0f;
      w->brake_torque = brake;
    }
    steps(static_cast<int>(std::lround(seconds / 0.02f)));
  }
};

TEST_F(Driving, AcceleratesSteersAndBrakesOnFlatGround) {
  for (bool quad : {false, true}) {
    for (auto* o : engine.active_scene().root_objects()) engine.destroy(*o);
    frames(1);
    ground();
    auto& v = vehicle(quad);
    const char* name = quad ? "quad" : "jeep";
    float torque = quad ? 150.0f : 1200.0f;
    drive(v, 0, 0, 0, 1.0f);  // settle on the springs
    ASSERT_EQ(v.wheels().size(), 4u);
    for (auto* w : v.wheels()) EXPECT_TRUE(w->is_grounded()) << name;
    Vec3 start = v.transform().position();
    EXPECT_NEAR(start.y, 1.0f, 0.5f) << name;

    drive(v, torque, 0, 0, 3.0f);
    float speed = v.forward_speed();
    EXPECT_GT(speed, 5.0f) << name;
    EXPECT_GT(v.transform().position().z - start.z, 5.0f) << name;   // forward is +Z
    EXPECT_NEAR(v.transform().position().x, start.x, 0.3f) << name;  // and straight
    auto* rear = v.wheels()[2];
    // Rolling without slip, the wheel turns at speed / radius in rad/s, here converted to turns
    // per minute. A jeep at 10 m/s gives 10 / 0.42 = 23.8 rad/s, or about 227 rpm, and the
    // tolerance of 15% plus 1 leaves about 35 rpm for slip.
    EXPECT_NEAR(rear->rpm(), speed / rear->radius * 60.0f / (2.0f * eng::kPi),
                0.15f * std::fabs(rear->rpm()) + 1.0f)
        << name;
    EXPECT_NEAR(rear->world_position().y, rear->radius, 0.1f) << name;

    // Positive steering turns right (toward +X) and the front wheels show it.
    Vec3 before = v.transform().position();
    drive(v, torque * 0.3f, 20.0f, 0, 1.5f);
    EXPECT_GT(v.transform().position().x - before.x, 1.0f) << name;
    EXPECT_GT(v.transform().euler_angles().y, 10.0f) << name;
    Vec3 axle = v.wheels()[0]->world_rotation() * Vec3(1, 0, 0);  // spin leaves it alone
    // Steering right by 20 degrees swings the axle's +X end backwards, so its dot product with the
    // chassis's forward is -sin 20, about -0.34.
    EXPECT_NEAR(glm::dot(axle, v.transform().forward()), -std::sin(20.0f * eng::kDeg2Rad), 0.05f)
        << name;

    // Brakes stop it, and it stays upright.
    drive(v, 0, 0, quad ? 400.0f : 3000.0f, 4.0f);
    EXPECT_LT(std::fabs(v.forward_speed()), 0.3f) << name;
    EXPECT_GT(v.transform().up().y, 0.95f) << name;
  }
}

TEST_F(Driving, DrivesOnTheTerrainAndSurvivesBadInput) {
  auto& t = terrain({-100, 0, -100}, 101, 200.0f,
                    [](float x, float z) { return 0.02f * x + 0.5f * std::sin(z / 15.0f); });
  auto& v = vehicle(false);
  // vehicle() places the chassis for ground at y = 0. The height function counts from the
  // terrain's corner, so the world origin is its (100, 100), about 2.2 m high, and the chassis
  // must be lifted before the first step.
  v.transform().set_position({0, t.height_at(0, 0) + 1.0f, 0});
  drive(v, 0, 0, 0, 1.0f);
  for (auto* w : v.wheels()) EXPECT_TRUE(w->is_grounded());
  drive(v, 1200.0f, 0, 0, 3.0f);
  Vec3 p = v.transform().position();
  EXPECT_GT(p.z, 5.0f);
  EXPECT_NEAR(p.y, t.height_at(p.x, p.z) + 0.8f, 0.6f);

  for (auto* w : v.wheels()) {
    w->motor_torque = std::nanf("");
    w->steer_angle = eng::kInfinity;
  }
  steps(10);
  EXPECT_TRUE(std::isfinite(v.transform().position().x));
  {
    eng::LogCapture log;
    v.wheels()[0]->suspension_stiffness = std::nanf("");
    v.rebuild();
    steps(10);
    // The NaN torque and infinite steering are still on the wheels here, so a count of one means
    // that only the bad stiffness is reported during these steps.
    EXPECT_EQ(log.count(eng::LogLevel::Warning), 1);
    EXPECT_TRUE(std::isfinite(v.transform().position().y));
    EXPECT_EQ(log.count(eng::LogLevel::Error), 0);  // no NaN reached the chassis
  }

  // A kinematic chassis (nobody in the jeep) holds still.
  v.game_object().get_component<eng::Rigidbody>()->set_is_kinematic(true);
  Vec3 parked = v.transform().position();
  // This also replaces the non-finite inputs with real torque, so the exact comparison below shows
  // the chassis ignoring a genuine push.
  drive(v, 1200.0f, 0, 0, 1.0f);
  EXPECT_EQ(v.transform().position(), parked);
}

}  // namespace
