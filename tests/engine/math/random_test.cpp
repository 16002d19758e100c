// The seeded random source: exact sequences, ranges and distributions.
#include "engine/math/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

using eng::Random;

// Pearson's statistic for counts that should all be equal.
double chi_square(const std::vector<int>& counts) {
  double total = 0;
  for (int c : counts) total += c;
  double expected = total / counts.size();
  double chi = 0;
  for (int c : counts) chi += (c - expected) * (c - expected) / expected;
  return chi;
}

// Buckets values in [lo, hi] into `bins` equal bins.
std::vector<int> histogram(const std::vector<float>& values, float lo, float hi, int bins) {
  std::vector<int> counts(bins, 0);
  for (float v : values) {
    int b = static_cast<int>((v - lo) / (hi - lo) * bins);
    ++counts[std::min(std::max(b, 0), bins - 1)];
  }
  return counts;
}

TEST(Random, MatchesThePcg32ReferenceSequence) {
  // The published PCG32 test vector (seed 42, stream 54).
  Random rng(42, 54);
  for (uint32_t want :
       {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu}) {
    EXPECT_EQ(rng.next_u32(), want);
  }
}

TEST(Random, DefaultSeedIsPinned) {
  // Saved replays and the tuned scatter depend on these; a change of
  // generator or of the mapping to floats/ints must be deliberate.
  Random raw;
  for (uint32_t want : {0xabda6331u, 0xcd9c0df6u, 0x4caa03ffu, 0x308f476eu}) {
    EXPECT_EQ(raw.next_u32(), want);
  }
  Random mapped;
  EXPECT_EQ(mapped.value(), 0.671301126f);
  EXPECT_EQ(mapped.range(-5.0f, 5.0f), 3.03162479f);
  EXPECT_EQ(mapped.range(0, 100), 59);
  EXPECT_EQ(mapped.range(-1000, 1000), -698);
}

TEST(Random, SeedingAndStateAreReproducible) {
  auto draw = [](Random& r, int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(r.next_u32());
    return out;
  };
  Random a(7), b(7);
  const auto first = draw(a, 50);
  EXPECT_EQ(first, draw(b, 50));

  b.seed(8);
  EXPECT_NE(draw(b, 50), first);
  a.seed(7);  // reseeding starts over
  EXPECT_EQ(draw(a, 50), first);

  Random s1(7, 1), s2(7, 2);
  EXPECT_NE(draw(s1, 50), draw(s2, 50));

  // Saving and restoring the state resumes mid-sequence.
  Random c(99);
  draw(c, 13);
  const Random::State saved = c.state();
  const auto next = draw(c, 20);
  c.set_state(saved);
  EXPECT_EQ(c.state(), saved);
  EXPECT_EQ(draw(c, 20), next);

  // An even increment (hand-edited save, bad data) is made odd, not trusted.
  Random d;
  d.set_state({123, 4});
  EXPECT_EQ(d.state().increment, 5u);
}

TEST(Random, IntRangeExcludesTheTop) {
  struct Case {
    int min, max;
    bool hits_both_ends;
  };
  const Case cases[] = {
      {0, 10, true}, {-5, 5, true}, {-3, -1, true}, {3, 4, true}, {INT_MIN, INT_MAX, false},
  };
  Random rng(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
    bool saw_min = false, saw_top = false;
    for (int i = 0; i < 5000; ++i) {
      int v = rng.range(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.max);
      saw_min |= v == c.min;
      saw_top |= v == c.max - 1;
    }
    if (c.hits_both_ends) {
      EXPECT_TRUE(saw_min);
      EXPECT_TRUE(saw_top);
    }
  }
  EXPECT_EQ(rng.range(5, 5), 5);
  EXPECT_EQ(rng.range(5, 3), 5);
}

TEST(Random, IntRangeIsUniformAndUnbiased) {
  Random rng(17);
  std::vector<int> counts(10, 0);
  for (int i = 0; i < 100000; ++i) ++counts[rng.range(0, 10)];
  EXPECT_LT(chi_square(counts), 40.0);  // 9 degrees of freedom; ~1e-5 chance by luck

  // A span of 3 * 2^30: a plain modulo would hit the lowest third twice as
  // often as the rest (half the time instead of a third).
  const int lo = INT_MIN;
  const int hi = static_cast<int>(int64_t{INT_MIN} + 3 * (int64_t{1} << 30));
  int low_third = 0;
  const int n = 30000;
  for (int i = 0; i < n; ++i) {
    if (rng.range(lo, hi) < lo + (1 << 30)) ++low_third;
  }
  EXPECT_NEAR(double(low_third) / n, 1.0 / 3.0, 0.02);
}

// A generator state whose next output is 0xffffffff: with the top five bits
// clear the output is bits 27..58 of s ^ (s >> 18), which can be set to all
// ones from the top down.
uint64_t state_before_all_ones() {
  uint64_t s = 0;
  for (int bit = 58; bit >= 27; --bit) {
    uint64_t above = bit + 18 < 64 ? (s >> (bit + 18)) & 1u : 0u;
    s |= (1u ^ above) << bit;
  }
  return s;
}

TEST(Random, FloatsReachBothEndsExactly) {
  const uint64_t lowest = 0;  // state 0 outputs 0
  const uint64_t highest = state_before_all_ones();
  Random rng;
  rng.set_state({highest, 1});
  ASSERT_EQ(rng.next_u32(), 0xffffffffu);

  rng.set_state({lowest, 1});
  EXPECT_EQ(rng.value(), 0.0f);
  rng.set_state({highest, 1});
  EXPECT_EQ(rng.value(), 1.0f);

  // The ends come back exactly, including bounds where min + (max - min)
  // rounds past max.
  struct Case {
    float a, b;
  };
  const Case cases[] = {{2, 5}, {5, 2}, {-0.3f, 1.1f}, {-7.7f, 0.2f}, {-1e30f, 1e30f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + ".." + std::to_string(c.b));
    rng.set_state({lowest, 1});
    EXPECT_EQ(rng.range(c.a, c.b), c.a);
    rng.set_state({highest, 1});
    EXPECT_EQ(rng.range(c.a, c.b), c.b);
  }
}

TEST(Random, FloatRangeIsInclusiveAndOrderAgnostic) {
  struct Case {
    float a, b;
  };
  const Case cases[] = {{2, 5}, {5, 2}, {-1, 1}, {-3, -3}, {-1e30f, 1e30f}};
  Random rng(23);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + ".." + std::to_string(c.b));
    const float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
    float seen_lo = hi, seen_hi = lo;
    for (int i = 0; i < 20000; ++i) {
      float v = rng.range(c.a, c.b);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
      seen_lo = std::min(seen_lo, v);
      seen_hi = std::max(seen_hi, v);
    }
    // Covers the whole interval, both ends.
    EXPECT_LE(seen_lo, lo + (hi - lo) * 1e-3f);
    EXPECT_GE(seen_hi, hi - (hi - lo) * 1e-3f);
  }

  std::vector<float> values;
  for (int i = 0; i < 100000; ++i) values.push_back(rng.value());
  for (float v : values) {
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
  }
  EXPECT_LT(chi_square(histogram(values, 0, 1, 20)), 60.0);  // 19 degrees of freedom
}

TEST(Random, DirectionsAreUniformOnTheSphere) {
  // On a uniform sphere each coordinate is uniform in [-1, 1]; normalizing
  // points from a cube (no rejection) piles them up along the diagonals and
  // fails this.
  Random rng(31);
  std::vector<float> z, rotated_z;
  for (int i = 0; i < 50000; ++i) {
    eng::Vec3 v = rng.unit_vector();
    ASSERT_NEAR(glm::length(v), 1.0f, 1e-6f);
    z.push_back(v.z);
  }
  EXPECT_LT(chi_square(histogram(z, -1, 1, 10)), 40.0);

  // Uniform rotations: they carry forward to a uniform direction, and the
  // turn angle has density (1 - cos a) / pi, so P(a < 90) = (pi/2 - 1) / pi.
  int small_turns = 0;
  const int n = 50000;
  for (int i = 0; i < n; ++i) {
    eng::Quat q = rng.rotation();
    ASSERT_NEAR(glm::length(glm::vec4(q.x, q.y, q.z, q.w)), 1.0f, 1e-6f);
    rotated_z.push_back((q * eng::kVecForward).z);
    if (eng::angle(eng::kQuatIdentity, q) < 90.0f) ++small_turns;
  }
  EXPECT_LT(chi_square(histogram(rotated_z, -1, 1, 10)), 40.0);
  EXPECT_NEAR(double(small_turns) / n, (eng::kPi / 2 - 1) / eng::kPi, 0.01);
}

TEST(Random, PointsFillTheBallAndDisc) {
  // Uniform in volume: P(r < 1/2) is 1/8 in the ball and 1/4 in the disc.
  Random rng(37);
  const int n = 40000;
  int ball_inner = 0, disc_inner = 0;
  for (int i = 0; i < n; ++i) {
    eng::Vec3 p = rng.inside_unit_sphere();
    eng::Vec2 d = rng.inside_unit_circle();
    ASSERT_LE(glm::length(p), 1.0f + 1e-6f);
    ASSERT_LE(glm::length(d), 1.0f + 1e-6f);
    ball_inner += glm::length(p) < 0.5f;
    disc_inner += glm::length(d) < 0.5f;
  }
  EXPECT_NEAR(double(ball_inner) / n, 0.125, 0.01);
  EXPECT_NEAR(double(disc_inner) / n, 0.25, 0.01);
}

}  // namespace
