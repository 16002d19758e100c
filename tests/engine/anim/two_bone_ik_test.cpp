#include "engine/anim/two_bone_ik.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using eng::TwoBoneChain;
using eng::Vec3;

constexpr float kEps = 1e-4f;

void ExpectNear(Vec3 got, Vec3 want, const char* what, float eps = kEps) {
  EXPECT_LT(glm::distance(got, want), eps)
      << what << ": got (" << got.x << ", " << got.y << ", " << got.z << ") want (" << want.x
      << ", " << want.y << ", " << want.z << ")";
}

// Known poses: where the law of cosines must put the elbow and the hand.
TEST(TwoBoneIk, PutsTheJointsWhereKnownPosesHaveThem) {
  const float h = std::sqrt(0.5f);
  struct Case {
    const char* name;
    TwoBoneChain rest;
    Vec3 target, pole;
    Vec3 mid, end;
    bool reached;
  };
  const Case cases[] = {
      // Two unit bones reaching sqrt(2) away bend at a right angle.
      {"right angle",
       {{0, 0, 0}, {0, -1, 0}, {0, -2, 0}},
       {2 * h, 0, 0},
       {0, 5, 0},
       {h, h, 0},
       {2 * h, 0, 0},
       true},
      // 3-4-5: the elbow 1.8 along and 2.4 toward the pole.
      {"3-4-5",
       {{0, 0, 0}, {0, 0, 3}, {0, 0, 7}},
       {5, 0, 0},
       {0, -1, 0},
       {1.8f, -2.4f, 0},
       {5, 0, 0},
       true},
      // Off the origin, the same triangle turned: the root moves everything.
      {"3-4-5 moved",
       {{1, 2, 3}, {1, 2, 6}, {1, 2, 10}},
       {1, 2, 8},
       {1, 9, 3},
       {1, 4.4f, 4.8f},
       {1, 2, 8},
       true},
      // Beyond reach: straight at the target, stopping short.
      {"too far",
       {{0, 0, 0}, {0, -1, 0}, {0, -2, 0}},
       {10, 0, 0},
       {0, 1, 0},
       {1, 0, 0},
       {2, 0, 0},
       false},
      // Too near for unequal bones: folded as far as they go, on the line.
      {"too near",
       {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}},
       {0, 0, 1},
       {0, 1, 0},
       {0, 0, 3},
       {0, 0, 2},
       false},
      // Exactly at full stretch is still a reach.
      {"full stretch",
       {{0, 0, 0}, {0, -1, 0}, {0, -2, 0}},
       {0, 0, 2},
       {0, 1, 0},
       {0, 0, 1},
       {0, 0, 2},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = eng::solve_two_bone_ik(c.rest, c.target, c.pole);
    ExpectNear(s.chain.root, c.rest.root, "root");
    ExpectNear(s.chain.mid, c.mid, "mid");
    ExpectNear(s.chain.end, c.end, "end");
    EXPECT_EQ(s.reached, c.reached);
  }
}

// Whatever the target, the bones keep their lengths, the elbow bends to the
// pole's side, and the bones' turns carry the rest bones onto the solved
// ones without twisting the limb about itself.
TEST(TwoBoneIk, KeepsBoneLengthsBendsToThePoleAndTurnsTheBonesToMatch) {
  const TwoBoneChain arm{{0.2f, 1.4f, 0}, {0.25f, 1.12f, -0.02f}, {0.26f, 0.86f, 0.05f}};
  const float a = glm::distance(arm.root, arm.mid), b = glm::distance(arm.mid, arm.end);
  const Vec3 targets[] = {{0.1f, 1.1f, 0.45f}, {-0.15f, 1.3f, 0.4f}, {0.4f, 0.9f, 0.2f},
                          {0.2f, 1.9f, 0.1f},  {0.2f, 1.2f, 0.05f},  {3, 3, 3}};
  const Vec3 poles[] = {{0.6f, 0.8f, 0}, {0.2f, 0.5f, -0.5f}, {-0.4f, 1.4f, 0.2f}};
  for (Vec3 target : targets) {
    for (Vec3 pole : poles) {
      auto s = eng::solve_two_bone_ik(arm, target, pole);
      EXPECT_NEAR(glm::distance(s.chain.root, s.chain.mid), a, kEps);
      EXPECT_NEAR(glm::distance(s.chain.mid, s.chain.end), b, kEps);
      const float d = glm::distance(arm.root, target);
      if (d <= a + b && d >= std::fabs(a - b)) {
        EXPECT_TRUE(s.reached);
        ExpectNear(s.chain.end, target, "reachable end");
      }
      // The elbow lies in the plane of root, target and pole, on the pole's side.
      const Vec3 dir = glm::normalize(target - arm.root);
      const Vec3 normal = glm::normalize(glm::cross(dir, pole - arm.root));
      EXPECT_NEAR(glm::dot(s.chain.mid - arm.root, normal), 0.0f, kEps);
      const Vec3 pole_side = (pole - arm.root) - dir * glm::dot(pole - arm.root, dir);
      EXPECT_GE(glm::dot(s.chain.mid - arm.root, pole_side), -kEps);
      // Turning the rest bones by the solved turns gives the solved bones.
      ExpectNear(s.upper * (arm.mid - arm.root), s.chain.mid - s.chain.root, "upper turn");
      ExpectNear(s.lower * (arm.end - arm.mid), s.chain.end - s.chain.mid, "lower turn");
      // No twist: the rest bend plane's normal lands on the new one.
      const Vec3 n0 = glm::normalize(glm::cross(arm.mid - arm.root, arm.end - arm.mid));
      const Vec3 mid_to_end = s.chain.end - s.chain.mid;
      if (glm::length(glm::cross(s.chain.mid - s.chain.root, mid_to_end)) > 1e-3f) {
        const Vec3 n1 = glm::normalize(glm::cross(s.chain.mid - s.chain.root, mid_to_end));
        ExpectNear(s.upper * n0, n1, "bend plane");
      }
    }
  }
}

TEST(TwoBoneIk, APoleOnTheLineKeepsTheRestBendAndPolesChooseTheSide) {
  // Bent toward +Z at rest, reaching down the -Y axis.
  const TwoBoneChain leg{{0, 0, 0}, {0, -1, 0.3f}, {0, -1.9f, 0}};
  const Vec3 target{0, -1.5f, 0};
  EXPECT_GT(eng::solve_two_bone_ik(leg, target, {0, -7, 0}).chain.mid.z, 0.1f)
      << "pole on the line";
  EXPECT_GT(eng::solve_two_bone_ik(leg, target, {0, 0, 0}).chain.mid.z, 0.1f) << "pole on the root";
  EXPECT_GT(eng::solve_two_bone_ik(leg, target, {NAN, 0, 0}).chain.mid.z, 0.1f) << "no pole";
  EXPECT_LT(eng::solve_two_bone_ik(leg, target, {0, -1, -2}).chain.mid.z, -0.1f) << "pole behind";
  EXPECT_GT(eng::solve_two_bone_ik(leg, target, {2, -1, 0}).chain.mid.x, 0.1f) << "pole aside";

  // Straight at rest and no pole to go by: it still bends, somewhere
  // square to the reach, with its lengths.
  const TwoBoneChain straight{{0, 0, 0}, {0, -1, 0}, {0, -2, 0}};
  auto s = eng::solve_two_bone_ik(straight, {0, -1.2f, 0}, {0, 4, 0});
  EXPECT_TRUE(s.reached);
  EXPECT_NEAR(glm::distance(s.chain.mid, Vec3(0)), 1.0f, kEps);
  EXPECT_GT(std::hypot(s.chain.mid.x, s.chain.mid.z), 0.5f);
}

TEST(TwoBoneIk, DegenerateInputLeavesTheRestChain) {
  const TwoBoneChain arm{{0, 0, 0}, {0, -1, 0}, {0, -2, 0.5f}};
  struct Case {
    const char* name;
    TwoBoneChain rest;
    Vec3 target;
  };
  const Case cases[] = {
      {"target on the root", arm, {0, 0, 0}},
      {"zero upper bone", {{0, 0, 0}, {0, 0, 0}, {0, -1, 0}}, {1, 0, 0}},
      {"zero lower bone", {{0, 0, 0}, {0, -1, 0}, {0, -1, 0}}, {1, 0, 0}},
      {"NaN target", arm, {NAN, 0, 0}},
      {"infinite target", arm, {INFINITY, 0, 0}},
      {"NaN joint", {{0, 0, 0}, {NAN, -1, 0}, {0, -2, 0}}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = eng::solve_two_bone_ik(c.rest, c.target, {0, 0, 1});
    EXPECT_FALSE(s.reached);
    EXPECT_TRUE(eng::approximately(s.upper, eng::kQuatIdentity));
    EXPECT_TRUE(eng::approximately(s.lower, eng::kQuatIdentity));
    if (std::isfinite(c.rest.mid.x)) ExpectNear(s.chain.mid, c.rest.mid, "mid");
  }
}

TEST(IkGoals, WeightsStayWithinZeroToOneAndBadGoalsAreRefused) {
  eng::IkGoals goals;
  goals.set_goal_position(eng::IkLimb::LeftHand, {1, 2, 3});
  goals.set_goal_position(eng::IkLimb::LeftHand, {NAN, 0, 0});
  goals.set_goal_rotation(eng::IkLimb::RightHand, eng::Quat(0, 0, 0, 0));
  goals.set_goal_position_weight(eng::IkLimb::LeftHand, 3.0f);
  goals.set_goal_rotation_weight(eng::IkLimb::RightHand, NAN);
  goals.set_hint_weight(eng::IkLimb::RightHand, -1.0f);
  goals.set_look_at_weight(0.25f);
  EXPECT_EQ(goals.goal(eng::IkLimb::LeftHand).position, Vec3(1, 2, 3));
  EXPECT_EQ(goals.goal(eng::IkLimb::RightHand).rotation, eng::kQuatIdentity);
  EXPECT_EQ(goals.goal(eng::IkLimb::LeftHand).position_weight, 1.0f);
  EXPECT_EQ(goals.goal(eng::IkLimb::RightHand).rotation_weight, 0.0f);
  EXPECT_EQ(goals.hint(eng::IkLimb::RightHand).weight, 0.0f);
  EXPECT_EQ(goals.look_at().weight, 0.25f);
  // The other hand is untouched.
  EXPECT_EQ(goals.goal(eng::IkLimb::RightHand).position_weight, 0.0f);
}

}  // namespace
