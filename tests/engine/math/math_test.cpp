// Engine math: axis conventions, Euler angles, rotations, angle wrapping,
// smoothing, noise and curves.
#include "engine/math/math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/math/random.h"

namespace {

using eng::Quat;
using eng::Vec3;

// Used in failure messages and traces. std::to_string prints six decimals, so a component such as
// 1e-7 shows up as 0.000000 even though the test used the real value.
std::string str(Vec3 v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

::testing::AssertionResult near(Vec3 got, Vec3 want, float tol = 1e-5f) {
  // Compares by distance, so the error of the three components together must fit in tol. A NaN
  // component makes the comparison false and the check fails, which is what a broken rotation
  // should do.
  if (glm::length(got - want) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << str(got) << " is not within " << tol << " of " << str(want);
}

// Same orientation to within `deg` degrees (q and -q are the same).
::testing::AssertionResult same_rotation(Quat got, Quat want, float deg = 1e-3f) {
  // Measured in degrees between the orientations instead of component by component, because q and
  // -q have opposite components yet turn a vector the same way.
  float a = eng::angle(got, want);
  if (a <= deg) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ by " << a << " degrees";
}

// Equal as angles: differ by a multiple of 360 (within tol).
::testing::AssertionResult same_angle(float got, float want, float tol = 1e-3f) {
  // delta_angle wraps the difference first, so 359.9999 against 0 counts as 0.0001 apart. That
  // also means this check can't tell 0 from 360; tests that care about the range must compare the
  // raw numbers.
  if (std::fabs(eng::delta_angle(got, want)) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " is not the angle " << want;
}

// Builds the expected value for many rotation tests below, so those tests lean on quat_from_euler
// being right. The basis table in the first Euler test pins it independently.
Quat yaw(float deg) {
  return eng::quat_from_euler({0, deg, 0});
}

// ---------------------------------------------------------------------------
// Axes and Euler angles

TEST(Euler, RotatesTheBasisAsTheGameExpects) {
  struct Case {
    Vec3 euler;
    Vec3 forward, up, right;
  };
  const Vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
  // Euler angles are {pitch, yaw, roll} in degrees, applied roll, then pitch, then yaw. For {90,
  // 90, 0}, pitch sends up from Y to Z and yaw then sends Z to X, so up ends at X. For {0, 90,
  // 90}, roll sends up to -X and yaw carries that to Z. Swapping the order would break these two
  // rows while the single-axis rows still passed.
  const Case cases[] = {
      {{0, 0, 0}, Z, Y, X},
      {{0, 90, 0}, X, Y, -Z},   // yaw right
      {{0, -90, 0}, -X, Y, Z},  // yaw left
      {{90, 0, 0}, -Y, Z, X},   // look down
      {{-90, 0, 0}, Y, -Z, X},  // look up
      {{0, 0, 90}, Z, -X, Y},   // roll
      // Order: pitch happens before yaw, so looking down stays looking down.
      {{90, 90, 0}, -Y, X, -Z},
      // Roll happens first, then yaw carries the rolled frame round.
      {{0, 90, 90}, X, Z, Y},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("euler " + str(c.euler));
    Quat q = eng::quat_from_euler(c.euler);
    EXPECT_TRUE(near(q * eng::kVecForward, c.forward));
    EXPECT_TRUE(near(q * eng::kVecUp, c.up));
    EXPECT_TRUE(near(q * eng::kVecRight, c.right));
    // The frame stays left-handed: right = cross(up, forward).
    EXPECT_TRUE(near(glm::cross(q * eng::kVecUp, q * eng::kVecForward), q * eng::kVecRight));
  }
}

// Runs 14 pitches by 10 yaws by 6 rolls, 840 combinations, with pitches on, just beside and beyond
// the poles, and yaws outside 0 to 360.
TEST(Euler, RoundTripsOverAGridIncludingGimbalLock) {
  const float pitches[] = {-90,   -89.999f, -89.9f, -45,     0,   0.001f, 30,
                           89.9f, 89.999f,  90,     90.001f, 120, 180,    270};
  const float yaws[] = {0, 45, 90, 179.99f, 180, 270, 359.5f, -30, 725, -1e-6f};
  const float rolls[] = {0, 10, 90, 180, 300, -170};
  for (float p : pitches) {
    for (float y : yaws) {
      for (float r : rolls) {
        const Vec3 e{p, y, r};
        SCOPED_TRACE("euler " + str(e));
        const Quat q = eng::quat_from_euler(e);
        const Vec3 back = eng::euler_from_quat(q);
        for (int i = 0; i < 3; ++i) {
          EXPECT_GE(back[i], 0.0f);
          // The upper bound is strict. A yaw of -1e-6 is the hard input: adding 360 to it in float
          // rounds to exactly 360, which must still be reported below 360.
          EXPECT_LT(back[i], 360.0f);
        }
        // Holds for the whole grid, because it compares orientations. At or past the poles
        // euler_from_quat may give back a different triple that describes the same rotation.
        EXPECT_TRUE(same_rotation(eng::quat_from_euler(back), q));
        // Leaves the pitches -45, 0, 0.001 and 30. An input pitch of 120 has to be left out too:
        // it comes back as 60 with yaw and roll turned by 180, so a comparison angle by angle
        // would fail.
        if (std::fabs(p) < 89.0f) {
          // Away from the poles the angles are unique and come back as given.
          EXPECT_TRUE(same_angle(back.x, e.x));
          EXPECT_TRUE(same_angle(back.y, e.y));
          EXPECT_TRUE(same_angle(back.z, e.z));
        }
      }
    }
  }
}

TEST(Euler, RoundTripsArbitraryRotations) {
  // A fixed seed, so the index printed on failure points at the same rotation on the next run.
  eng::Random rng(11);
  for (int i = 0; i < 2000; ++i) {
    Quat q = rng.rotation();
    EXPECT_TRUE(same_rotation(eng::quat_from_euler(eng::euler_from_quat(q)), q)) << i;
  }
}

TEST(Euler, ReportsCanonicalAngles) {
  struct Case {
    Vec3 in, out;
  };
  // Pins which of several equal triples is reported. In the first row yaw - roll is 30 - 40 = -10,
  // given as 350. In the third, pitch 120 becomes 180 - 120 = 60 and yaw becomes 10 + 180 = 190
  // with roll 180. The last row only gains 360 on each angle.
  const Case cases[] = {
      // Straight down: only yaw - roll matters, reported as yaw with roll 0.
      {{90, 30, 40}, {90, 350, 0}},
      // Straight up: yaw + roll.
      {{-90, 30, 40}, {270, 70, 0}},
      // Pitched past vertical: the same orientation flipped round.
      {{120, 10, 0}, {60, 190, 180}},
      {{-20, -90, -45}, {340, 270, 315}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("euler " + str(c.in));
    Vec3 got = eng::euler_from_quat(eng::quat_from_euler(c.in));
    EXPECT_TRUE(same_angle(got.x, c.out.x));
    EXPECT_TRUE(same_angle(got.y, c.out.y));
    EXPECT_TRUE(same_angle(got.z, c.out.z));
  }
  // At the poles roll is exactly zero, not a rounding-noise 359.99.
  EXPECT_EQ(eng::euler_from_quat(eng::look_rotation({0, -1, 0})).z, 0.0f);
  // Compared exactly, since same_angle would accept 359.9999 as 0.
  EXPECT_EQ(eng::euler_from_quat(eng::look_rotation({0, 1, 0})).z, 0.0f);
}

// ---------------------------------------------------------------------------
// Rotations

TEST(Rotation, AngleBetweenOrientations) {
  EXPECT_NEAR(eng::angle(yaw(10), yaw(350)), 20.0f, 1e-3f);  // the short way
  // A half turn is the largest angle two orientations can have between them, so this is the top of
  // the range.
  EXPECT_NEAR(eng::angle(yaw(0), yaw(180)), 180.0f, 1e-3f);
  EXPECT_NEAR(eng::angle(yaw(30), -yaw(30)), 0.0f, 1e-3f);  // same orientation
  // Small angles keep their precision (acos of a dot rounds them to 0).
  EXPECT_NEAR(eng::angle(eng::kQuatIdentity, eng::angle_axis(0.01f, {1, 0, 0})), 0.01f, 1e-4f);

  EXPECT_TRUE(same_rotation(eng::angle_axis(90, {0, 5, 0}), yaw(90)));  // axis of any length
  // A zero axis has no direction to turn about, so the result is the identity instead of a NaN
  // from dividing by zero length.
  EXPECT_TRUE(same_rotation(eng::angle_axis(90, {0, 0, 0}), eng::kQuatIdentity));
  EXPECT_TRUE(eng::approximately(yaw(30), -yaw(30)));
  // One degree apart must still count as different, which keeps the tolerance from being widened
  // until distinct rotations match.
  EXPECT_FALSE(eng::approximately(yaw(30), yaw(31)));
}

TEST(Rotation, LookRotation) {
  struct Case {
    const char* what;
    Vec3 forward, up;
    Vec3 want_euler;
  };
  // The last rows cover inputs that don't define a frame by themselves. Forward along up, or a
  // zero up, leaves the roll open and a fallback has to choose it; a zero forward gives the
  // identity. In the tilted row, up leans toward +X, and since positive roll takes up toward -X
  // the answer is -45.
  const Case cases[] = {
      {"right", {1, 0, 0}, {0, 1, 0}, {0, 90, 0}},
      {"back", {0, 0, -1}, {0, 1, 0}, {0, 180, 0}},
      {"diagonal, unnormalized", {3, 0, 3}, {0, 1, 0}, {0, 45, 0}},
      {"down", {0, -1, 0}, {0, 1, 0}, {90, 0, 0}},
      {"up", {0, 1, 0}, {0, 1, 0}, {-90, 0, 0}},
      {"upside down", {0, 0, 1}, {0, -1, 0}, {0, 0, 180}},
      {"tilted up vector", {0, 0, 1}, {1, 1, 0}, {0, 0, -45}},
      {"zero forward", {0, 0, 0}, {0, 1, 0}, {0, 0, 0}},
      {"zero up", {1, 0, 0}, {0, 0, 0}, {0, 90, 0}},
      {"forward along up", {1, 0, 0}, {2, 0, 0}, {0, 90, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(
        same_rotation(eng::look_rotation(c.forward, c.up), eng::quat_from_euler(c.want_euler)));
  }

  // Any forward/up pair: forward lands exactly, right is level with up, up
  // leans toward the requested up.
  eng::Random rng(3);
  for (int i = 0; i < 500; ++i) {
    // The random length from 0.1 to 10 shows that only the direction of forward matters.
    Vec3 f = rng.unit_vector() * rng.range(0.1f, 10.0f);
    Vec3 u = rng.unit_vector();
    Quat q = eng::look_rotation(f, u);
    // Copied into a vec4 to measure the length over the four components. The checks that follow
    // rotate vectors by q, which is a pure rotation only while q has unit length.
    EXPECT_NEAR(glm::length(glm::vec4(q.x, q.y, q.z, q.w)), 1.0f, 1e-5f);
    EXPECT_TRUE(near(q * eng::kVecForward, glm::normalize(f), 1e-5f));
    // Right perpendicular to the requested up is what fixes the roll, but an upside-down frame
    // also passes this. The next check rules that out by needing the frame's up on the same side
    // as u.
    EXPECT_NEAR(glm::dot(q * eng::kVecRight, u), 0.0f, 1e-5f);
    EXPECT_GE(glm::dot(q * eng::kVecUp, u), 0.0f);
  }
}

TEST(Rotation, FromToRotation) {
  struct Case {
    Vec3 from, to;
  };
  // Exactly opposite vectors have a zero cross product, so the turning axis must come from
  // elsewhere; the last pair is so nearly opposite that its cross product is mostly lost to
  // rounding. {0, 0, 2} to {0, 0, 5} is the other end: parallel, so no turn whatever the lengths.
  const Case cases[] = {
      {{0, 0, 1}, {1, 0, 0}},      {{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, -1}},
      {{0, 1, 0}, {0, -1, 0}},     {{0, 0, 2}, {0, 0, 5}}, {{1, 2, 3}, {-3, 0.5f, 2}},
      {{1, 0, 0}, {-1, 1e-7f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(str(c.from) + " -> " + str(c.to));
    Quat q = eng::from_to_rotation(c.from, c.to);
    EXPECT_TRUE(near(q * glm::normalize(c.from), glm::normalize(c.to)));
    // The shortest turn: no more than the angle between them.
    EXPECT_NEAR(eng::angle(eng::kQuatIdentity, q), eng::angle(c.from, c.to), 1e-3f);
  }
  // A U-turn stays upright: yaw 180, not a somersault.
  EXPECT_TRUE(same_rotation(eng::from_to_rotation({0, 0, 1}, {0, 0, -1}), yaw(180)));
  // A zero vector has no direction to turn from, and the result is the identity.
  EXPECT_TRUE(same_rotation(eng::from_to_rotation({0, 0, 0}, {1, 0, 0}), eng::kQuatIdentity));
}

TEST(Rotation, RotateTowardsStepsAndLands) {
  EXPECT_TRUE(same_rotation(eng::rotate_towards(yaw(0), yaw(90), 30), yaw(30)));
  // From 350 to 20 the short arc is 30 degrees through 0, so a step of 10 lands on 0. Going by the
  // plain numbers would step down to 340.
  EXPECT_TRUE(same_rotation(eng::rotate_towards(yaw(350), yaw(20), 10), yaw(0)));  // short way
  // A step longer than the 90 degrees left stops on the target instead of reaching 100.
  EXPECT_TRUE(same_rotation(eng::rotate_towards(yaw(0), yaw(90), 100), yaw(90)));
  EXPECT_TRUE(same_rotation(eng::rotate_towards(yaw(0), yaw(90), 0), yaw(0)));
}

TEST(Rotation, Interpolation) {
  using Fn = Quat (*)(Quat, Quat, float);
  struct Case {
    const char* what;
    Fn fn;
    Quat a, b;
    float t;
    Quat want;
  };
  // The uneven row separates the two methods: slerp keeps a constant turning speed, so a quarter
  // of 120 is 30, while nlerp would give about 27.8. That is why nlerp is tested at the middle and
  // at a clamped end. In the short-way rows, -yaw(90) is the same orientation as yaw(90); blending
  // it without flipping the sign would end at -135 instead of 45.
  const Case cases[] = {
      {"slerp middle", eng::slerp, yaw(0), yaw(90), 0.5f, yaw(45)},
      {"slerp uneven", eng::slerp, yaw(0), yaw(120), 0.25f, yaw(30)},
      {"slerp clamps high", eng::slerp, yaw(0), yaw(90), 2.0f, yaw(90)},
      {"slerp clamps low", eng::slerp, yaw(0), yaw(90), -1.0f, yaw(0)},
      {"slerp short way", eng::slerp, yaw(0), -yaw(90), 0.5f, yaw(45)},
      {"slerp tiny arc", eng::slerp, yaw(0), yaw(0.01f), 0.5f, yaw(0.005f)},
      {"slerp unclamped beyond", eng::slerp_unclamped, yaw(0), yaw(90), 2.0f, yaw(180)},
      {"slerp unclamped before", eng::slerp_unclamped, yaw(10), yaw(40), -1.0f, yaw(-20)},
      {"nlerp middle", eng::nlerp, yaw(0), yaw(90), 0.5f, yaw(45)},
      {"nlerp clamps", eng::nlerp, yaw(0), yaw(90), 3.0f, yaw(90)},
      {"nlerp short way", eng::nlerp, yaw(0), -yaw(90), 0.5f, yaw(45)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Quat q = c.fn(c.a, c.b, c.t);
    // Matters most for nlerp, since a plain average of two unit quaternions is too short: halfway
    // between yaw 0 and yaw 90 its length is about 0.92 before normalizing.
    EXPECT_NEAR(glm::length(glm::vec4(q.x, q.y, q.z, q.w)), 1.0f, 1e-5f);
    EXPECT_TRUE(same_rotation(q, c.want, 1e-3f));
  }
}

// ---------------------------------------------------------------------------
// Vectors

TEST(Vectors, SignedAngleFollowsTheRotationSense) {
  struct Case {
    Vec3 from, to, axis;
    float want;
  };
  // The sign comes from the sense of the turn about the axis. For exactly opposite vectors both
  // senses are equally short and +180 is the answer. The {3, 0, 3} row shows that lengths don't
  // matter.
  const Case cases[] = {
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 90},  // turning right is positive yaw
      {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, -90},
      {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}, -90},  // flipped axis flips the sign
      {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}, 90},   // looking down is positive pitch
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 90},    // positive roll
      {{0, 0, 1}, {3, 0, 3}, {0, 1, 0}, 45},
      {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, 180},
      {{0, 0, 1}, {0, 0, 2}, {0, 1, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(str(c.from) + " -> " + str(c.to) + " about " + str(c.axis));
    EXPECT_NEAR(eng::signed_angle(c.from, c.to, c.axis), c.want, 1e-4f);
  }
  // Agrees with yaw itself.
  for (float y : {-170.0f, -45.0f, 10.0f, 135.0f}) {
    // Ties signed_angle to quat_from_euler: rotating forward by y and measuring it about up must
    // return y, sign included.
    EXPECT_NEAR(eng::signed_angle(eng::kVecForward, yaw(y) * eng::kVecForward, eng::kVecUp), y,
                1e-3f);
  }
}

TEST(Vectors, UnsignedAngle) {
  EXPECT_NEAR(eng::angle({1, 0, 0}, {0, 5, 0}), 90.0f, 1e-5f);
  EXPECT_NEAR(eng::angle({1, 0, 0}, {-2, 0, 0}), 180.0f, 1e-5f);
  // A zero vector has no direction, and the answer is defined as exactly 0.
  EXPECT_EQ(eng::angle({0, 0, 0}, {1, 0, 0}), 0.0f);
  // Nearly parallel and nearly opposite keep their precision.
  EXPECT_NEAR(eng::angle({1, 0, 0}, {1, 1e-4f, 0}), 1e-4f * eng::kRad2Deg, 1e-7f);
  // The tolerance is looser than in the line above because floats near 180 are about 1.5e-5 apart,
  // so a tolerance of 1e-7 could not be met by rounding alone.
  EXPECT_NEAR(eng::angle({1, 0, 0}, {-1, 1e-4f, 0}), 180.0f - 1e-4f * eng::kRad2Deg, 1e-4f);
}

TEST(Vectors, Helpers) {
  // The normal has length 2, so the projection must divide by its squared length: dot 4 over 4
  // gives 1, and one times {0, 2, 0} is removed. A zero normal defines no plane and leaves the
  // vector as it was.
  EXPECT_TRUE(near(eng::project_on_plane({1, 2, 3}, {0, 2, 0}), {1, 0, 3}));
  EXPECT_TRUE(near(eng::project_on_plane({1, 2, 3}, {0, 0, 0}), {1, 2, 3}));

  // The distance is 5, so a step of 1 covers a fifth of {3, 4, 0}.
  EXPECT_TRUE(near(eng::move_towards(Vec3{0, 0, 0}, Vec3{3, 4, 0}, 1), {0.6f, 0.8f, 0}));
  // Compared exactly: a step that reaches or passes the end must return the target itself, so that
  // callers can test for arrival with ==.
  EXPECT_EQ(eng::move_towards(Vec3{0, 0, 0}, Vec3{3, 4, 0}, 5), Vec3(3, 4, 0));
  EXPECT_EQ(eng::move_towards(Vec3{0, 0, 0}, Vec3{3, 4, 0}, 50), Vec3(3, 4, 0));

  // Length 5 scaled down to 2.5 halves each component and keeps the direction. A vector already
  // under the limit comes back untouched.
  EXPECT_TRUE(near(eng::clamp_magnitude({3, 4, 0}, 2.5f), {1.5f, 2, 0}));
  EXPECT_EQ(eng::clamp_magnitude({3, 4, 0}, 10), Vec3(3, 4, 0));

  EXPECT_EQ(eng::safe_normalize({0, 0, 0}), Vec3(0, 0, 0));
  // A length of 1e-6 counts as zero, so rounding noise is not blown up into a full unit direction.
  EXPECT_EQ(eng::safe_normalize({1e-6f, 0, 0}), Vec3(0, 0, 0));
  EXPECT_TRUE(near(eng::safe_normalize({0, 0, -7}), {0, 0, -1}));

  EXPECT_TRUE(near(eng::lerp(Vec3{0, 0, 0}, Vec3{2, 4, 6}, 0.5f), {1, 2, 3}));
  // lerp holds t within 0 to 1 and stops at the end point; lerp_unclamped with the same t of 2
  // carries on to twice the distance.
  EXPECT_TRUE(near(eng::lerp(Vec3{0, 0, 0}, Vec3{2, 4, 6}, 2.0f), {2, 4, 6}));
  EXPECT_TRUE(near(eng::lerp_unclamped(Vec3{0, 0, 0}, Vec3{2, 4, 6}, 2.0f), {4, 8, 12}));
}

TEST(Approximately, VectorsCompareByDistance) {
  const Vec3 base{0.5f, -0.25f, 1.0f};
  struct Case {
    Vec3 offset;
    bool equal;
  };
  // The limit is a distance of 1e-5. In the last row each component is 7e-6 off, and 7e-6 times
  // the square root of 3 is about 1.2e-5, just over it.
  const Case cases[] = {
      {{0, 0, 0}, true},
      {{9e-6f, 0, 0}, true},
      {{0, 0, -1.1e-5f}, false},
      // Each component is within 1e-5 but the distance is not.
      {{7e-6f, 7e-6f, 7e-6f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("offset " + str(c.offset));
    EXPECT_EQ(eng::approximately(base, base + c.offset), c.equal);
  }
}

TEST(Approximately, ScalarsAreRelativeWithAnAbsoluteFloor) {
  struct Case {
    float a, b;
    bool equal;
  };
  // The allowed gap grows with the values: at 1e6 a gap of 0.5 passes and 2 fails, at 100 a gap of
  // 0.00005 passes and 0.0002 fails. Near zero a purely relative limit would shrink to nothing, so
  // a fixed floor takes over and 0 still equals 5e-7.
  const Case cases[] = {
      {1, 1, true},
      {1, 1 + 1e-7f, true},
      {1, 1.00001f, false},
      {1e6f, 1e6f + 0.5f, true},
      {1e6f, 1e6f + 2, false},
      {100, 100.00005f, true},
      {100, 100.0002f, false},
      {0, 5e-7f, true},
      {0, 2e-6f, false},
      {-1e-7f, 1e-7f, true},
      {-1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " vs " + std::to_string(c.b));
    EXPECT_EQ(eng::approximately(c.a, c.b), c.equal);
    // The order of the arguments must not matter, so the scale can't be taken from the first one
    // alone.
    EXPECT_EQ(eng::approximately(c.b, c.a), c.equal);
  }
}

// ---------------------------------------------------------------------------
// Scalars

TEST(Scalars, AngleWrappingAndStepping) {
  struct Case {
    const char* what;
    float got, want;
  };
  // These are compared as plain numbers, so whether a result is wrapped is part of the contract.
  // lerp_angle(350, 10, 0.5) gives 360, not 0, and move_towards_angle(0, 270, 10) gives -10, but
  // reaching the target returns it as given, 10 and not 370. ping_pong(3, 2) reflects to 2 - 1 =
  // 1. A half turn is +180 in either direction, and a negative step moves away from the target.
  const Case cases[] = {
      {"repeat(370, 360)", eng::repeat(370, 360), 10},
      {"repeat(-10, 360)", eng::repeat(-10, 360), 350},
      {"repeat(720, 360)", eng::repeat(720, 360), 0},
      {"repeat(-360, 360)", eng::repeat(-360, 360), 0},
      {"repeat(-0.5, 2)", eng::repeat(-0.5f, 2), 1.5f},
      {"ping_pong(1.5, 2)", eng::ping_pong(1.5f, 2), 1.5f},
      {"ping_pong(3, 2)", eng::ping_pong(3, 2), 1},
      {"ping_pong(4, 2)", eng::ping_pong(4, 2), 0},
      {"ping_pong(5, 2)", eng::ping_pong(5, 2), 1},
      {"ping_pong(-1, 2)", eng::ping_pong(-1, 2), 1},
      {"delta_angle(350, 10)", eng::delta_angle(350, 10), 20},
      {"delta_angle(10, 350)", eng::delta_angle(10, 350), -20},
      {"delta_angle(0, 180)", eng::delta_angle(0, 180), 180},
      {"delta_angle(180, 0)", eng::delta_angle(180, 0), 180},
      {"delta_angle(0, -180)", eng::delta_angle(0, -180), 180},
      {"delta_angle(0, 181)", eng::delta_angle(0, 181), -179},
      {"delta_angle(720, 30)", eng::delta_angle(720, 30), 30},
      {"delta_angle(-45, 45)", eng::delta_angle(-45, 45), 90},
      {"move_towards_angle(350, 10, 5)", eng::move_towards_angle(350, 10, 5), 355},
      {"move_towards_angle(350, 10, 30)", eng::move_towards_angle(350, 10, 30), 10},
      {"move_towards_angle(10, 350, 5)", eng::move_towards_angle(10, 350, 5), 5},
      {"move_towards_angle(0, 270, 10)", eng::move_towards_angle(0, 270, 10), -10},
      {"lerp_angle(350, 10, 0.5)", eng::lerp_angle(350, 10, 0.5f), 360},
      {"lerp_angle(10, 350, 0.25)", eng::lerp_angle(10, 350, 0.25f), 5},
      {"lerp_angle(0, 90, 2)", eng::lerp_angle(0, 90, 2), 90},
      {"move_towards(0, 10, 3)", eng::move_towards(0.0f, 10.0f, 3.0f), 3},
      {"move_towards(0, 10, 20)", eng::move_towards(0.0f, 10.0f, 20.0f), 10},
      {"move_towards(5, -5, 2)", eng::move_towards(5.0f, -5.0f, 2.0f), 3},
      {"move_towards(0, 1, -1)", eng::move_towards(0.0f, 1.0f, -1.0f), -1},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-4f) << c.what;

  // Just below a multiple rounds to length itself; it must wrap to 0.
  for (float t : {-1e-6f, -1e-30f, 360.0f - 1e-5f, -720.00001f}) {
    float r = eng::repeat(t, 360);
    EXPECT_GE(r, 0.0f) << t;
    EXPECT_LT(r, 360.0f) << t;
  }
  // The range is open at -180 and closed at 180, so -180 and 540 must both come out as 180.
  for (float d : {-1e-6f, 180.00001f, -180.0f, 540.0f}) {
    float r = eng::delta_angle(0, d);
    EXPECT_GT(r, -180.0f) << d;
    EXPECT_LE(r, 180.0f) << d;
  }
}

TEST(Scalars, BasicsAndRounding) {
  struct Case {
    const char* what;
    float got, want;
  };
  // inverse_lerp also works on a falling range: (12 - 20) / (10 - 20) is 0.8. An empty range gives
  // 0 instead of dividing by zero. Both zeros have sign 1, so multiplying by a sign can't wipe a
  // value out.
  const Case cases[] = {
      {"clamp(5, 0, 3)", eng::clamp(5, 0, 3), 3},
      {"clamp(-1, 0, 3)", eng::clamp(-1, 0, 3), 0},
      {"clamp01(0.25)", eng::clamp01(0.25f), 0.25f},
      {"lerp(0, 10, 0.3)", eng::lerp(0.0f, 10.0f, 0.3f), 3},
      {"lerp(0, 10, 1.5)", eng::lerp(0.0f, 10.0f, 1.5f), 10},
      {"lerp(0, 10, -1)", eng::lerp(0.0f, 10.0f, -1.0f), 0},
      {"lerp_unclamped(0, 10, 1.5)", eng::lerp_unclamped(0.0f, 10.0f, 1.5f), 15},
      {"inverse_lerp(10, 20, 15)", eng::inverse_lerp(10, 20, 15), 0.5f},
      {"inverse_lerp(20, 10, 12)", eng::inverse_lerp(20, 10, 12), 0.8f},
      {"inverse_lerp(10, 20, 30)", eng::inverse_lerp(10, 20, 30), 1},
      {"inverse_lerp(5, 5, 5)", eng::inverse_lerp(5, 5, 5), 0},
      {"sign(0)", eng::sign(0.0f), 1},
      {"sign(-0)", eng::sign(-0.0f), 1},
      {"sign(-3)", eng::sign(-3.0f), -1},
      {"deg2rad", 180 * eng::kDeg2Rad, eng::kPi},
      {"rad2deg", eng::kPi * eng::kRad2Deg, 180},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-6f) << c.what;

  struct Round {
    float in;
    int want;
  };
  // Ties go to the even neighbour: 0.5 to 0, 1.5 to 2, 2.5 to 2. Values too big for an int
  // saturate, because in C++ casting such a float straight to int is undefined behaviour.
  const Round rounds[] = {{0.5f, 0},        {1.5f, 2},   {2.5f, 2},   {3.5f, 4},
                          {-0.5f, 0},       {-1.5f, -2}, {-2.5f, -2}, {2.4999f, 2},
                          {2.5001f, 3},     {-2.6f, -3}, {7, 7},      {1e20f, INT_MAX},
                          {-1e20f, INT_MIN}};
  for (const Round& r : rounds) EXPECT_EQ(eng::round_to_int(r.in), r.want) << r.in;
}

// ---------------------------------------------------------------------------
// Smoothing

struct DampRun {
  std::vector<float> values;
  float final_velocity = 0;
};

DampRun run_damp(float start, float target, float smooth_time, float dt, int steps,
                 float max_speed = eng::kInfinity) {
  DampRun run;
  float x = start;
  float v = 0;
  run.values.push_back(x);
  for (int i = 0; i < steps; ++i) {
    // v is passed by reference and updated by the call. It is the spring's only memory between
    // steps, so it must be the same variable throughout one run.
    x = eng::smooth_damp(x, target, v, smooth_time, dt, max_speed);
    run.values.push_back(x);
  }
  run.final_velocity = v;
  return run;
}

TEST(SmoothDamp, ConvergesWithoutOvershoot) {
  struct Case {
    float start, target, smooth_time, dt;
  };
  const Case cases[] = {
      {0, 10, 0.3f, 1.0f / 60},
      {10, -5, 1.0f, 1.0f / 30},
      {0, 1, 0.0f, 1.0f / 60},  // smooth_time 0 is clamped, not a division by zero
      {0, 100, 0.5f, 0.5f},     // a long frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " -> " + std::to_string(c.target) + " in " +
                 std::to_string(c.smooth_time) + "s, dt " + std::to_string(c.dt));
    DampRun run = run_damp(c.start, c.target, c.smooth_time, c.dt, 2000);
    // Multiplying by the direction lets one pair of checks serve rising and falling runs. From 10
    // to -5 it is -1, so a step of -0.2 becomes +0.2 and counts as forward.
    const float dir = eng::sign(c.target - c.start);
    for (size_t i = 1; i < run.values.size(); ++i) {
      ASSERT_TRUE(std::isfinite(run.values[i]));
      ASSERT_GE((run.values[i] - run.values[i - 1]) * dir, 0.0f) << "moved backwards at " << i;
      ASSERT_LE((run.values[i] - c.target) * dir, 0.0f) << "overshot at " << i;
    }
    EXPECT_NEAR(run.values.back(), c.target, 1e-3f);
    EXPECT_NEAR(run.final_velocity, 0.0f, 1e-2f);
  }
}

TEST(SmoothDamp, StopsOnTheTargetInsteadOfPassingIt) {
  // Moving fast toward a close target: the spring step would carry it past.
  float v = 100;
  // At 100 units a second, 0.1 s would cover 10 units with only 1 to go. The result is the target
  // exactly, and the velocity is cleared so that the next call doesn't shoot off again.
  EXPECT_EQ(eng::smooth_damp(0.0f, 1.0f, v, 1.0f, 0.1f), 1.0f);
  EXPECT_EQ(v, 0.0f);

  Vec3 vv{0, 0, 100};
  EXPECT_EQ(eng::smooth_damp(Vec3{0, 0, 0}, Vec3{0, 0, 1}, vv, 1.0f, 0.1f), Vec3(0, 0, 1));
  EXPECT_EQ(vv, Vec3(0, 0, 0));
}

TEST(SmoothDamp, NonPositiveDtChangesNothing) {
  for (float dt : {0.0f, -0.016f}) {
    float v = 3.5f;
    // With no time passed both position and velocity stay bit for bit the same, so a paused frame
    // doesn't disturb a motion in progress. The angle version must also hand back 350 as it is,
    // without wrapping it.
    EXPECT_EQ(eng::smooth_damp(2.0f, 10.0f, v, 0.3f, dt), 2.0f);
    EXPECT_EQ(v, 3.5f);

    Vec3 vv{1, 2, 3};
    EXPECT_EQ(eng::smooth_damp(Vec3{2, 0, 0}, Vec3{10, 0, 0}, vv, 0.3f, dt), Vec3(2, 0, 0));
    EXPECT_EQ(vv, Vec3(1, 2, 3));

    float av = 7.0f;
    EXPECT_EQ(eng::smooth_damp_angle(350.0f, 10.0f, av, 0.3f, dt), 350.0f);
    EXPECT_EQ(av, 7.0f);
  }
}

TEST(SmoothDamp, MaxSpeedCapsTheSpeed) {
  const float dt = 1.0f / 60;
  // 600 steps are 10 seconds, in which a speed of 5 covers at most 50 of the 1000 units. The
  // target stays far off, so the cap is what limits the motion for most of the run.
  DampRun run = run_damp(0, 1000, 0.5f, dt, 600, 5.0f);
  float top = 0;
  for (size_t i = 1; i < run.values.size(); ++i) {
    top = std::max(top, (run.values[i] - run.values[i - 1]) / dt);
  }
  EXPECT_LE(top, 5.0f * 1.001f);
  EXPECT_GE(top, 4.9f);  // and it does get up to speed

  Vec3 p{0, 0, 0}, v{0, 0, 0};
  const Vec3 target{1000, 0, -1000};
  float top3 = 0;
  for (int i = 0; i < 600; ++i) {
    Vec3 next = eng::smooth_damp(p, target, v, 0.5f, dt, 5.0f);
    // The cap is on the length of the velocity. Capping x and z at 5 each would give about 7.07 on
    // this diagonal and fail the check below.
    top3 = std::max(top3, glm::length(next - p) / dt);
    p = next;
  }
  EXPECT_LE(top3, 5.0f * 1.001f);
  EXPECT_GE(top3, 4.9f);
}

TEST(SmoothDamp, VectorMovesStraightAndArrives) {
  const Vec3 start{1, 2, 3}, target{4, -2, 15};
  const Vec3 dir = glm::normalize(target - start);
  Vec3 p = start, v{0, 0, 0};
  float last_dist = glm::length(target - start);
  for (int i = 0; i < 600; ++i) {
    p = eng::smooth_damp(p, target, v, 0.4f, 1.0f / 60);
    Vec3 off = p - start;
    // Removing the part of off that lies along dir leaves the sideways distance from the straight
    // line. It grows if the axes are smoothed at different rates.
    ASSERT_LT(glm::length(off - dir * glm::dot(off, dir)), 1e-4f) << "left the line at " << i;
    float dist = glm::length(target - p);
    ASSERT_LE(dist, last_dist + 1e-6f) << "moved away at " << i;
    // Both vectors point the same way until p passes the target, when the dot product turns
    // negative.
    ASSERT_GE(glm::dot(target - p, target - start), 0.0f) << "overshot at " << i;
    last_dist = dist;
  }
  EXPECT_TRUE(near(p, target, 1e-3f));
}

TEST(SmoothDamp, AnglesGoTheShortWay) {
  struct Case {
    float start, target, lo, hi;
  };
  // lo and hi bound the raw angle along the short way. Going from 350 to 10 climbs toward 370 and
  // is not wrapped, so the end is compared with same_angle.
  const Case cases[] = {{350, 10, 350, 370}, {10, 350, -10, 10}, {-170, 170, -190, -170}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " -> " + std::to_string(c.target));
    float a = c.start, v = 0;
    for (int i = 0; i < 600; ++i) {
      a = eng::smooth_damp_angle(a, c.target, v, 0.3f, 1.0f / 60);
      ASSERT_GE(a, c.lo - 1e-3f);
      ASSERT_LE(a, c.hi + 1e-3f);
    }
    EXPECT_TRUE(same_angle(a, c.target));
  }
}

// ---------------------------------------------------------------------------
// Noise

TEST(PerlinNoise, StaysInRangeAndVariesSmoothly) {
  // lo and hi start at the opposite ends of the range, so the first sample replaces both.
  float lo = 1, hi = 0, worst_step = 0;
  // Kept in double, as float sums over roughly 175,000 samples would lose the small digits that
  // the deviation depends on.
  double sum = 0, sum_sq = 0;
  int n = 0;
  // The uneven step sizes spread samples over the inside of the cells. Whole steps would keep
  // landing on lattice points, where the noise is 0.5.
  for (float x = -40; x < 40; x += 0.173f) {
    for (float y = -40; y < 40; y += 0.211f) {
      float p = eng::perlin_noise(x, y);
      ASSERT_GE(p, 0.0f);
      ASSERT_LE(p, 1.0f);
      lo = std::min(lo, p);
      hi = std::max(hi, p);
      sum += p;
      sum_sq += double(p) * p;
      ++n;
      // Probes a thousandth further along each axis. The limit of 5e-3 allows a slope of 5 per
      // unit, while a jump at a cell edge would show up as a far larger difference.
      worst_step = std::max({worst_step, std::fabs(eng::perlin_noise(x + 1e-3f, y) - p),
                             std::fabs(eng::perlin_noise(x, y + 1e-3f) - p)});
    }
  }
  double mean = sum / n;
  double sd = std::sqrt(sum_sq / n - mean * mean);
  EXPECT_NEAR(mean, 0.5, 0.02);
  EXPECT_GT(sd, 0.08);  // not flat
  EXPECT_LT(lo, 0.15);  // uses most of the range
  EXPECT_GT(hi, 0.85);
  EXPECT_LT(worst_step, 5e-3f);  // continuous: no jumps at cell edges
}

TEST(PerlinNoise, LatticeAndPinnedValues) {
  // Whole-number coordinates give the middle value, including negative ones and ones as large as
  // 1e6.
  for (eng::Vec2 p : {eng::Vec2(0, 0), eng::Vec2(3, -7), eng::Vec2(-120, 45), eng::Vec2(1e6f, 2)}) {
    EXPECT_FLOAT_EQ(eng::perlin_noise(p.x, p.y), 0.5f) << p.x << ", " << p.y;
  }
  // Terrain and scatter are seeded from this; a change here moves the world.
  EXPECT_NEAR(eng::perlin_noise(0.5f, 0.5f), 0.713388f, 1e-5f);
  EXPECT_NEAR(eng::perlin_noise(1.3f, 2.7f), 0.362923f, 1e-5f);
  // Coordinates that are not finite belong to no cell, and they return the middle value instead of
  // spreading NaN.
  EXPECT_EQ(eng::perlin_noise(NAN, 1), 0.5f);
  EXPECT_EQ(eng::perlin_noise(1, INFINITY), 0.5f);
}

// ---------------------------------------------------------------------------
// Curves

TEST(AnimationCurve, FactoriesEvaluate) {
  struct Case {
    const char* what;
    eng::AnimationCurve curve;
    float t, want;
  };
  const auto line = eng::AnimationCurve::linear(0, 0, 2, 10);
  const auto ease = eng::AnimationCurve::ease_in_out(0, 0, 1, 1);
  const auto shifted = eng::AnimationCurve::ease_in_out(1, 10, 3, 20);
  // Arguments are start time, start value, end time, end value, and outside the span the nearest
  // end value holds. For the shifted quarter, 1.5 is a quarter of the way from 1 to 3, so the
  // value is 10 + 10 * 0.15625 = 11.5625. With both times equal, the first value wins.
  const Case cases[] = {
      {"linear at start", line, 0, 0},
      {"linear inside", line, 0.5f, 2.5f},
      {"linear middle", line, 1, 5},
      {"linear at end", line, 2, 10},
      {"linear before", line, -1, 0},
      {"linear after", line, 3, 10},
      {"ease middle", ease, 0.5f, 0.5f},
      {"ease quarter", ease, 0.25f, 0.15625f},  // 3t^2 - 2t^3
      {"ease three quarters", ease, 0.75f, 0.84375f},
      {"ease leaves at rest", ease, 0.001f, 3e-6f},
      {"ease shifted middle", shifted, 2, 15},
      {"ease shifted quarter", shifted, 1.5f, 11.5625f},
      {"ease shifted after", shifted, 5, 20},
      {"degenerate span", eng::AnimationCurve::linear(1, 4, 1, 8), 7, 4},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.curve.evaluate(c.t), c.want, 1e-5f) << c.what;
}

TEST(AnimationCurve, Keys) {
  // Tangents are per unit time, so a two-second segment scales them by 2.
  eng::AnimationCurve tangents({{0, 0, 0, 1}, {2, 0, -1, 0}});
  // A key is time, value, incoming tangent, outgoing tangent. Scaled by the two-second span the
  // slopes are 2 and -2, and at the middle the curve adds an eighth of the first and subtracts an
  // eighth of the second: 0.25 + 0.25 = 0.5. Unscaled it would be 0.25.
  EXPECT_NEAR(tangents.evaluate(1), 0.5f, 1e-5f);

  // Given out of order; sorted on construction, exact at every key.
  eng::AnimationCurve multi({{3, -1, 0, 0}, {0, 0, 0, 0}, {1, 1, 0, 0}});
  // ASSERT, because the lines below index keys()[2], which needs three keys.
  ASSERT_EQ(multi.size(), 3);
  EXPECT_EQ(multi.keys()[0].time, 0);
  EXPECT_EQ(multi.keys()[2].time, 3);
  EXPECT_EQ(multi.evaluate(0), 0);
  EXPECT_EQ(multi.evaluate(1), 1);
  EXPECT_EQ(multi.evaluate(3), -1);
  EXPECT_NEAR(multi.evaluate(2), 0, 1e-6f);  // flat tangents: halfway at the middle

  // A non-finite tangent holds the value until the next key.
  eng::AnimationCurve step({{0, 1, 0, eng::kInfinity}, {1, 5, 0, 0}});
  // An infinite slope put through the cubic would give infinity or NaN, so the segment is treated
  // as a step and jumps only on reaching the next key.
  EXPECT_EQ(step.evaluate(0.99f), 1);
  EXPECT_EQ(step.evaluate(1), 5);

  eng::AnimationCurve curve;
  EXPECT_EQ(curve.evaluate(3), 0);  // empty
  // add_key returns the index where the key ended up after sorting by time. That is why adding
  // time 1 later gives 0 again, ahead of time 2, and time 4 gives 2.
  EXPECT_EQ(curve.add_key(2, 7), 0);
  EXPECT_EQ(curve.evaluate(-5), 7);  // one key: constant
  EXPECT_EQ(curve.evaluate(5), 7);
  EXPECT_EQ(curve.add_key(1, 3), 0);
  EXPECT_EQ(curve.add_key(4, 9), 2);
  EXPECT_EQ(curve.add_key(2, 100), -1);  // time taken: nothing changes
  ASSERT_EQ(curve.size(), 3);
  // Confirms that the refused key did not replace the old value 7 with 100.
  EXPECT_EQ(curve.evaluate(2), 7);
}

// ---------------------------------------------------------------------------
// Matrices

TEST(Matrices, TrsTransformsAndInverts) {
  const eng::Mat4 m = eng::trs({1, 2, 3}, yaw(90), {2, 3, 4});
  // Scale comes first, then rotation, then translation: {0, 0, 1} becomes {0, 0, 4}, yaw 90 turns
  // it to {4, 0, 0}, and moving by {1, 2, 3} gives {5, 2, 3}. Rotating before scaling would
  // stretch by the x factor and give 2 instead of 4.
  EXPECT_TRUE(near(eng::transform_point(m, {0, 0, 1}), {1 + 4, 2, 3}));
  EXPECT_TRUE(near(eng::transform_point(m, {1, 1, 0}), {1, 2 + 3, 3 - 2}));
  EXPECT_TRUE(near(eng::transform_direction(m, {0, 0, 1}), {4, 0, 0}));  // no translation
  // Takes the point from the first check back to where it began, with an uneven scale in the
  // matrix, so transposing the rotation part would not be enough as an inverse.
  EXPECT_TRUE(near(eng::transform_point(eng::inverse(m), {5, 2, 3}), {0, 0, 1}));
  // The inverse on the left gives the turn from the first orientation to the second: 50 - 30 = 20.
  EXPECT_TRUE(same_rotation(eng::inverse(yaw(30)) * yaw(50), yaw(20)));

  eng::Mat4 proj(1.0f);
  // glm indexes by column and then row, so this is the bottom right element, which sets w for a
  // point.
  proj[3][3] = 2.0f;  // w = 2: points are divided through
  EXPECT_TRUE(near(eng::transform_point(proj, {2, 4, 6}), {1, 2, 3}));
}

}  // namespace
