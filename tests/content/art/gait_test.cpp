// The procedural gait and vehicle poses, checked on the posed meshes.
#include "content/art/gait.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "content/art/animals.h"
#include "content/art/props.h"

namespace {

using namespace content::art;
using eng::MeshData;
using eng::Vec3;

// A missing part gives -1, which must not be used as an index. The tests use an index found on the
// resting mesh for its posed copy too, so posing has to keep the order of the parts.
int part_index(const MeshData& m, const std::string& name) {
  for (size_t i = 0; i < m.parts.size(); ++i)
    if (m.parts[i].name == name) return static_cast<int>(i);
  return -1;
}

// Lowest point of a part once posed.
float lowest(const MeshData& posed, int part) {
  // Starts at the largest float so that the first vertex replaces it; a part without vertices
  // would return that value.
  float y = std::numeric_limits<float>::max();
  for (uint32_t v : posed.parts[part].vertices) y = std::min(y, posed.vertices[v].position.y);
  return y;
}

// The average of the vertices, not the middle of the box, so it shifts with any vertex that moves.
// The part needs at least one vertex, or this divides by zero.
Vec3 centre_of(const MeshData& m, int part) {
  Vec3 c(0.0f);
  for (uint32_t v : m.parts[part].vertices) c += m.vertices[v].position;
  return c / static_cast<float>(m.parts[part].vertices.size());
}

// Always poses from the resting mesh, so calls are independent and can sample times in any order.
// `t` is the running clock and `st` the time within the state: the hit and death tests change `st`
// while holding `t` fixed.
MeshData posed(const MeshData& m, AnimState state, float speed, float t, float st = 0.0f) {
  return apply_pose(m, evaluate_gait(make_gait_rig(m), {state, speed, t, st}));
}

TEST(Gait, RigFindsTheParts) {
  const MeshData m = make_animal(AnimalKind::Elephant, 0);
  const GaitRig rig = make_gait_rig(m);
  EXPECT_EQ(rig.legs.size(), 4u);
  EXPECT_GE(rig.trunk, 0);
  EXPECT_GE(rig.ear_l, 0);
  EXPECT_GT(rig.leg_length, 1.5f);
  EXPECT_EQ(make_gait_rig(make_animal(AnimalKind::Dinosaur, 0)).legs.size(), 2u);
  // A mesh without parts poses nothing, whatever it is asked.
  const GaitRig none = make_gait_rig(make_rock(1));
  // A rock has no parts to move, so even a running pose comes back as an empty list.
  EXPECT_TRUE(evaluate_gait(none, {AnimState::Run, 10.0f, 3.0f, 1.0f}).empty());
}

TEST(Gait, PatternFollowsSpeed) {
  struct Row {
    AnimState state;
    float speed;
    GaitPattern want;
  };
  // With a leg length of 1 the rows depend on state and speed alone. Idle and Death stand even
  // when given a speed, -3 counts by its size and trots, and NaN falls back to standing.
  const float leg = 1.0f;
  const Row rows[] = {
      {AnimState::Idle, 5.0f, GaitPattern::Stand},
      {AnimState::Walk, 0.0f, GaitPattern::Stand},
      {AnimState::Walk, 1.0f, GaitPattern::Walk},
      {AnimState::Walk, 3.0f, GaitPattern::Trot},
      {AnimState::Run, 2.5f, GaitPattern::Trot},
      {AnimState::Run, 8.0f, GaitPattern::Gallop},
      {AnimState::Run, -3.0f, GaitPattern::Trot},
      {AnimState::Death, 8.0f, GaitPattern::Stand},
      {AnimState::Walk, std::numeric_limits<float>::quiet_NaN(), GaitPattern::Stand},
  };
  for (const Row& r : rows)
    EXPECT_EQ(gait_pattern(r.state, r.speed, leg), r.want)
        << static_cast<int>(r.state) << " at " << r.speed;
  // The same speed is a walk for a giraffe and a trot for a gazelle.
  EXPECT_EQ(gait_pattern(AnimState::Walk, 1.8f, 2.0f), GaitPattern::Walk);
  // Speed is judged relative to leg length. Against sqrt(9.81 * leg), 1.8 is about 0.41 for a leg
  // of 2 but about 0.81 for a leg of 0.5.
  EXPECT_EQ(gait_pattern(AnimState::Walk, 1.8f, 0.5f), GaitPattern::Trot);
}

TEST(Gait, WalkingKeepsFeetNearTheGroundAndSwingsOppositeLegs) {
  for (AnimalKind k : {AnimalKind::Horse, AnimalKind::Elephant, AnimalKind::Gazelle,
                       AnimalKind::Dinosaur, AnimalKind::Crocodile}) {
    SCOPED_TRACE(std::string(to_string(k)));
    const MeshData m = make_animal(k, 0);
    const GaitRig rig = make_gait_rig(m);
    const bool biped = k == AnimalKind::Dinosaur;
    // The dinosaur has no forelegs, so its hind pair stands in for the left and right legs being
    // compared.
    const int left = part_index(m, biped ? "leg_hl" : "leg_fl");
    const int right = part_index(m, biped ? "leg_hr" : "leg_fr");
    // Scaling by the square root of leg length gives large and small animals a comparable stride:
    // a leg of 1 walks at about 1.25, a leg of 0.25 at about 0.63.
    const float speed = 0.4f * std::sqrt(9.81f * rig.leg_length);  // a walk for its size
    bool saw_opposite = false;
    // Samples 0 to 1.95 s in steps of 0.05, so the limits are checked throughout the stride and
    // not at one chosen moment.
    for (int i = 0; i < 40; ++i) {
      const float t = 0.05f * static_cast<float>(i);
      const MeshData p = posed(m, AnimState::Walk, speed, t);
      float ground = std::numeric_limits<float>::max(), highest_foot = 0.0f;
      for (const auto& leg : rig.legs) {
        // Takes each leg's lowest point. The smallest of these must stay at ground level, so some
        // foot is always planted and none sinks; the largest limits how high a foot is lifted.
        const float y = lowest(p, leg.part);
        ground = std::min(ground, y);
        highest_foot = std::max(highest_foot, y);
      }
      EXPECT_NEAR(ground, 0.0f, 0.01f * rig.leg_length) << "t " << t;
      EXPECT_LT(highest_foot, 0.15f * rig.leg_length) << "t " << t;
      // Left and right of a pair swing to opposite sides.
      const float dl = centre_of(p, left).z - centre_of(m, left).z;
      // Measured from each leg's own resting place, so any difference between where the two legs
      // stand at rest cancels out.
      const float dr = centre_of(p, right).z - centre_of(m, right).z;
      // Close to the middle of the swing both offsets are near zero and their signs mean little,
      // so those samples are skipped.
      if (std::abs(dl) > 0.02f * rig.leg_length) {
        // The product is negative only when one leg is ahead of its rest position and the other
        // behind.
        EXPECT_LT(dl * dr, 0.0f) << "t " << t;
        saw_opposite = true;
      }
    }
    // Without this, legs that stay still would skip every comparison above and pass.
    EXPECT_TRUE(saw_opposite) << "legs never moved";
  }
}

TEST(Gait, IdleKeepsLegsStillAndMovesTheHead) {
  const MeshData m = make_animal(AnimalKind::Zebra, 0);
  // Two moments of the same idle. They need to fall at different points of the head's movement, or
  // a moving head would look still.
  const MeshData a = posed(m, AnimState::Idle, 0.0f, 1.0f),
                 b = posed(m, AnimState::Idle, 0.0f, 3.0f);
  const int leg = part_index(m, "leg_fl"), head = part_index(m, "head");
  EXPECT_LT(glm::distance(centre_of(a, leg), centre_of(b, leg)), 0.02f);
  EXPECT_GT(glm::distance(centre_of(a, head), centre_of(b, head)), 0.01f);
}

TEST(Gait, AttackLungesHeadForward) {
  const MeshData m = make_animal(AnimalKind::Lion, 0);
  const int head = part_index(m, "head");
  const MeshData rest = posed(m, AnimState::Attack, 0.0f, 0.0f, 0.0f);
  const MeshData strike = posed(m, AnimState::Attack, 0.0f, 0.5f, 0.5f);
  EXPECT_GT(centre_of(strike, head).z, centre_of(rest, head).z + 0.05f);
  // The lowest point of the whole foreleg is above 0.05, so the paw itself has left the ground and
  // not just the upper leg.
  EXPECT_GT(lowest(strike, part_index(m, "leg_fl")), 0.05f) << "fore paws come off the ground";
}

TEST(Gait, HitFlinchesThenSettles) {
  const MeshData m = make_animal(AnimalKind::Buffalo, 0);
  const int body = part_index(m, "body");
  // All three poses share clock time 0, so whatever sets them apart comes from the hit and the
  // time since it began.
  const MeshData idle = posed(m, AnimState::Idle, 0.0f, 0.0f);
  const MeshData jolt = posed(m, AnimState::Hit, 0.0f, 0.0f, 0.05f);
  const MeshData later = posed(m, AnimState::Hit, 0.0f, 0.0f, 1.5f);
  EXPECT_GT(glm::distance(centre_of(jolt, body), centre_of(idle, body)), 0.01f);
  EXPECT_LT(glm::distance(centre_of(later, body), centre_of(idle, body)), 0.01f);
}

TEST(Gait, DeathLaysTheBodyDownOnTheGround) {
  for (AnimalKind k : all_animal_kinds()) {
    SCOPED_TRACE(std::string(to_string(k)));
    const MeshData m = make_animal(k, 0);
    // Three seconds into the state, when the fall is expected to be over.
    const MeshData dead = posed(m, AnimState::Death, 0.0f, 10.0f, 3.0f);
    const int body = part_index(m, "body");
    const float stand_top = m.bounds_max().y;
    EXPECT_LT(centre_of(dead, body).y, centre_of(m, body).y) << "body lower";
    // The tolerance grows with the animal: one that stands 5 high may rest up to 0.5 above or
    // below zero.
    EXPECT_NEAR(dead.bounds_min().y, 0.0f, 0.1f * stand_top) << "resting on the ground, not in it";
    // Lying on its side, a tall animal's height is now its width.
    const Vec3 stand = m.bounds_max() - m.bounds_min(),
               lying = dead.bounds_max() - dead.bounds_min();
    // Only animals much taller than wide are sure to get lower by tipping over; for a squat one
    // the width can match the height. A giraffe 5 high has to end up below 4.25.
    if (stand.y > 1.5f * stand.x) {
      EXPECT_LT(lying.y, 0.85f * stand.y);
    }
    // It goes down over time, not in one frame.
    const MeshData start = posed(m, AnimState::Death, 0.0f, 10.0f, 0.02f);
    // At 0.02 s the body may have shifted by less than a twentieth of the standing height, which
    // rules out a jump to the final pose.
    EXPECT_LT(glm::distance(centre_of(start, body), centre_of(m, body)), 0.05f * stand.y);
  }
}

TEST(Gait, BadInputIsHarmless) {
  const MeshData m = make_animal(AnimalKind::Tiger, 0);
  const GaitRig rig = make_gait_rig(m);
  const float nan = std::numeric_limits<float>::quiet_NaN(),
              inf = std::numeric_limits<float>::infinity();
  // Covers NaN, both infinities, and a state outside the enum combined with very large times.
  for (AnimParams p :
       {AnimParams{AnimState::Run, nan, nan, nan}, AnimParams{AnimState::Walk, inf, inf, -inf},
        AnimParams{static_cast<AnimState>(77), 3.0f, 1e9f, 1e9f}}) {
    const Pose pose = evaluate_gait(rig, p);
    // Bad numbers must not shorten the list: there is still one entry for each part. The rotation
    // checked below is a quaternion, hence four components against three for the offset.
    ASSERT_EQ(pose.size(), m.parts.size());
    for (const PartPose& pp : pose) {
      for (int i = 0; i < 4; ++i) ASSERT_TRUE(std::isfinite(pp.rotation[i]));
      for (int i = 0; i < 3; ++i) ASSERT_TRUE(std::isfinite(pp.offset[i]));
    }
  }
  // A short pose list and a part with a bad parent or vertex index are skipped, not trusted.
  MeshData broken = m;
  // Part 1 is the one damaged because the two-entry pose below still covers it, so the bad indices
  // are met while there is a pose to apply.
  broken.parts[1].parent = 50;
  broken.parts[1].vertices.push_back(1u << 30);
  const MeshData out = apply_pose(broken, Pose(2));
  EXPECT_EQ(out.vertices.size(), m.vertices.size());
}

TEST(VehiclePose, DoorSwingsOutAboutItsHingeAndWheelsTurn) {
  const MeshData jeep = make_jeep(0);
  const int door = part_index(jeep, "door_l");
  // Stops the test here, since a missing door would give -1 and the lines below index with it.
  ASSERT_GE(door, 0);
  // The three values are wheel roll and steering in degrees, then how far the door is open, from 0
  // for shut to 1.
  const MeshData open = apply_pose(jeep, vehicle_pose(jeep, {0.0f, 0.0f, 1.0f}));
  const MeshData shut = apply_pose(jeep, vehicle_pose(jeep, {0.0f, 0.0f, 0.0f}));
  const Vec3 hinge = jeep.parts[door].pivot;
  // Shut changes nothing; open swings the door's far edge out to the left,
  // every point keeping its distance from the hinge axis.
  EXPECT_EQ(centre_of(shut, door), centre_of(jeep, door));
  EXPECT_LT(centre_of(open, door).x, centre_of(jeep, door).x - 0.2f);
  for (uint32_t v : jeep.parts[door].vertices) {
    const Vec3 a = jeep.vertices[v].position - hinge, b = open.vertices[v].position - hinge;
    // The hinge is a vertical line through the pivot, so distance is taken in x and z only. With
    // the height unchanged as well, the door has turned without stretching or sliding.
    EXPECT_NEAR(std::hypot(a.x, a.z), std::hypot(b.x, b.z), 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
  }

  // Wheels roll about their hubs; steering turns the front pair only.
  const MeshData rolled = apply_pose(jeep, vehicle_pose(jeep, {90.0f, 30.0f, 0.0f}));
  // One front and one rear wheel, from opposite sides. The front one is steered as well as rolled,
  // and neither turn may change a point's distance from the hub.
  for (const char* w : {"wheel_fl", "wheel_rr"}) {
    const int i = part_index(jeep, w);
    const Vec3 hub = jeep.parts[i].pivot;
    float moved = 0.0f;
    for (uint32_t v : jeep.parts[i].vertices) {
      EXPECT_NEAR(glm::distance(rolled.vertices[v].position, hub),
                  glm::distance(jeep.vertices[v].position, hub), 1e-4f);
      moved =
          std::max(moved, glm::distance(rolled.vertices[v].position, jeep.vertices[v].position));
    }
    // Distances to the hub would also hold for a wheel that never turned, so at least one point
    // must have travelled.
    EXPECT_GT(moved, 0.3f) << w;
  }
  // Asks for far more steering than allowed: the front wheel must stop at kMaxSteerDegrees while
  // the rear one stays straight.
  const Pose steer = vehicle_pose(jeep, {0.0f, 1000.0f, 0.0f});
  const float front = eng::euler_from_quat(steer[part_index(jeep, "wheel_fr")].rotation).y;
  EXPECT_NEAR(front, kMaxSteerDegrees, 0.01f);
  EXPECT_NEAR(eng::euler_from_quat(steer[part_index(jeep, "wheel_rr")].rotation).y, 0.0f, 0.01f);

  const MeshData quad = make_quad_bike(0);
  const Pose qp = vehicle_pose(quad, {0.0f, -20.0f, 1.0f});
  // Angles are compared around the circle, because the conversion from a quaternion may report -20
  // degrees as 340.
  EXPECT_NEAR(
      eng::delta_angle(eng::euler_from_quat(qp[part_index(quad, "handlebar")].rotation).y, -20.0f),
      0.0f, 0.01f);
}

}  // namespace
