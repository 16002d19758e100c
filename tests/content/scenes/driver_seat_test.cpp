// The driver in the shipped jeep: seated when the player drives it, his
// hands on the steering wheel's rim as the wheel turns under the keys, hand
// over hand through full lock and back.
#include "content/scenes/driver_seat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/art/driver.h"
#include "engine/anim/two_bone_ik.h"
#include "game/vehicles/HandAnimatorControl.h"
#include "game/vehicles/hands.h"
#include "support/driving_scene.h"

namespace {

using eng::IkLimb;
using eng::Vec3;

class DriverAtTheWheel : public test::DrivingScene {
 protected:
  DriverAtTheWheel() {
    driver = vehicle->find_child("Seat/Driver");
    wheel = vehicle->find_child("SteeringWheel");
  }
  // How far a point is from the rim: off its plane and off its circle.
  float OffRim(Vec3 p) const {
    const eng::Transform& t = wheel->transform();
    const Vec3 axis = glm::normalize(t.transform_direction(Control().steerAxis));
    const Vec3 d = p - t.position();
    const float off_plane = glm::dot(d, axis);
    const float radius = glm::length(d - axis * off_plane);
    return std::hypot(off_plane, radius - content::kSteeringRimRadius);
  }
  Vec3 InJeep(Vec3 world) const { return vehicle->transform().inverse_transform_point(world); }
  HandAnimatorControl& Control() const { return *wheel->get_component<HandAnimatorControl>(); }
  content::art::DriverFigure& Figure() const {
    return *driver->get_component<content::art::DriverFigure>();
  }
  hands& Grip() const { return *driver->get_component<hands>(); }

  // Steers with a key held for `seconds`, checking the hands every frame.
  void SteerChecking(SDL_Scancode key, double seconds) {
    Key(key, true);
    for (double t = 0.0; t < seconds; t += kStep) {
      engine.step(kStep);
      CheckHands();
    }
    Key(key, false);
  }
  void CheckHands() {
    const float s = Grip().steer_angle();
    widest = std::max(widest, std::fabs(s));
    for (IkLimb limb : {IkLimb::LeftHand, IkLimb::RightHand}) {
      const bool right = limb == IkLimb::RightHand;
      const eng::TwoBoneChain arm = Figure().arm(limb);
      const Vec3 goal = right ? Grip().rightIkTarget->transform().position()
                              : Grip().leftIkTarget->transform().position();
      // The arm reaches its hand's target wherever the target goes.
      ASSERT_TRUE(Figure().reached(limb)) << (right ? "right" : "left") << " at " << s;
      ASSERT_LT(glm::distance(arm.end, goal), 1e-3f) << s;
      // A closed hand holds the rim: exactly in ordinary steering, within a
      // wrist's shift at the far turns. (Over the last ten degrees of its
      // reach to grip 5 the hand closes as it comes onto the rim.)
      const bool open = right ? Grip().right_open() : Grip().left_open();
      const float toward5 = right ? -s : s;
      if (open || (toward5 > 190.0f && toward5 < 200.0f)) continue;
      ++held;
      ASSERT_LT(OffRim(arm.end), std::fabs(s) <= 40.0f ? 1e-3f : 1e-2f)
          << (right ? "right" : "left") << " hand off the rim at " << s;
    }
  }

  eng::GameObject* driver = nullptr;
  eng::GameObject* wheel = nullptr;
  float widest = 0.0f;
  int held = 0;
};

TEST_F(DriverAtTheWheel, SitsOnlyWhileTheJeepIsDriven) {
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(vehicle->name(), "Jeep");
  EXPECT_FALSE(driver->active_in_hierarchy()) << "an empty jeep before he gets in";
  GetIn();
  EXPECT_TRUE(driver->active_in_hierarchy());
  EXPECT_EQ(CharacterSwitcher::Instance->ikDriver.get(), driver);
  GetOut();
  EXPECT_FALSE(driver->active_in_hierarchy());
}

TEST_F(DriverAtTheWheel, HisHandsStayOnTheWheelThroughFullLockBothWays) {
  GetIn();
  // At rest: ten to two, on the rim.
  CheckHands();
  const Vec3 rest = InJeep(Figure().arm(IkLimb::RightHand).end);
  SteerChecking(SDL_SCANCODE_D, 4.0);
  EXPECT_GT(Control().steerWheelAngle, 250.0f) << "full right lock";
  EXPECT_GT(glm::distance(InJeep(Figure().arm(IkLimb::RightHand).end), rest), 0.15f)
      << "hands moved";
  SteerChecking(SDL_SCANCODE_A, 8.0);
  EXPECT_LT(Control().steerWheelAngle, -250.0f) << "full left lock";
  SteerChecking(SDL_SCANCODE_D, 0.0);
  Run(6.0);  // let go: back to straight ahead
  CheckHands();
  EXPECT_NEAR(Control().steerWheelAngle, 0.0f, 5.0f);
  EXPECT_LT(glm::distance(InJeep(Figure().arm(IkLimb::RightHand).end), rest), 0.005f);
  EXPECT_GT(widest, 250.0f);
  EXPECT_GT(held, 0);
}

}  // namespace
