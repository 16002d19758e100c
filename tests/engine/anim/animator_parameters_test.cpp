// Animator parameters: declared defaults, conversions between types,
// triggers, and what happens with names nobody declared.
#include <gmock/gmock.h>

#include "engine/anim/animator.h"
#include "support/engine_fixture.h"

namespace {

using eng::Animator;
using eng::LogCapture;
using eng::LogLevel;
using eng::ParamType;

// Starts each test with an Animator that has no controller and no parameters, so only what the
// test declares exists.
class AnimatorParameters : public test::EngineTest {
 protected:
  Animator& anim = make("Zebra").add_component<Animator>();
};

TEST_F(AnimatorParameters, DeclaredDefaultsReadBackInTheirType) {
  // Defaults are passed as numbers whatever the type, so 1 stands for true. A trigger declared
  // without one starts unset.
  anim.add_parameter("walk", ParamType::Bool, 1);
  anim.add_parameter("CarStatus", ParamType::Float, 0.25f);
  anim.add_parameter("ActionIndex", ParamType::Int, 2.6f);  // ints round to nearest
  anim.add_parameter("die", ParamType::Trigger);

  EXPECT_TRUE(anim.get_bool("walk"));
  EXPECT_FLOAT_EQ(anim.get_float("CarStatus"), 0.25f);
  EXPECT_EQ(anim.get_integer("ActionIndex"), 3);
  EXPECT_FALSE(anim.get_trigger("die"));

  anim.set_bool("walk", false);
  anim.set_float("CarStatus", -1.5f);
  anim.set_integer("ActionIndex", -2);
  EXPECT_FALSE(anim.get_bool("walk"));
  EXPECT_FLOAT_EQ(anim.get_float("CarStatus"), -1.5f);
  EXPECT_EQ(anim.get_integer("ActionIndex"), -2);

  // Declaring again resets to the new default.
  anim.add_parameter("ActionIndex", ParamType::Int, 7);
  EXPECT_EQ(anim.get_integer("ActionIndex"), 7);
  // Declaring ActionIndex a second time replaced it; a duplicate would make this five.
  EXPECT_EQ(anim.parameters().size(), 4u);
}

// A trigger is cleared either by a transition that uses it or by reset_trigger. With no
// transitions here, passing frames must not clear it.
TEST_F(AnimatorParameters, TriggerStaysPendingUntilReset) {
  anim.add_parameter("Action", ParamType::Trigger);
  anim.set_trigger("Action");
  EXPECT_TRUE(anim.get_trigger("Action"));
  frames(3);  // no transition uses it: still pending
  EXPECT_TRUE(anim.get_trigger("Action"));
  anim.reset_trigger("Action");
  EXPECT_FALSE(anim.get_trigger("Action"));
}

// Reading or resetting a name nobody declared gives zero or false and leaves the parameter list
// alone, unlike setting one, which adds it.
TEST_F(AnimatorParameters, UnknownNamesReadAsZeroWithOneWarningAndAreNotAdded) {
  LogCapture log;
  EXPECT_FALSE(anim.get_bool("Attacking"));
  EXPECT_FALSE(anim.get_bool("Attacking"));
  EXPECT_EQ(anim.get_integer("nope"), 0);
  EXPECT_FLOAT_EQ(anim.get_float("nope2"), 0.0f);
  EXPECT_FALSE(anim.get_trigger("nope3"));
  anim.reset_trigger("nope4");
  // One warning each for Attacking, nope, nope2, nope3 and nope4; the second read of Attacking
  // adds none.
  EXPECT_EQ(log.count(LogLevel::Warning), 5);
  EXPECT_TRUE(log.contains("Attacking", LogLevel::Warning));
  EXPECT_FALSE(anim.has_parameter("Attacking"));
  EXPECT_TRUE(anim.parameters().empty());
}

TEST_F(AnimatorParameters, NamesAreCaseSensitive) {
  anim.add_parameter("Walk", ParamType::Bool, 1);
  EXPECT_TRUE(anim.has_parameter("Walk"));
  EXPECT_FALSE(anim.has_parameter("walk"));
}

// A parameter keeps its declared type; other calls convert into it.
TEST_F(AnimatorParameters, CrossTypeCallsConvertAndWarnOncePerName) {
  anim.add_parameter("ActionIndex", ParamType::Int);
  anim.add_parameter("BikeStatus", ParamType::Float);
  anim.add_parameter("idle", ParamType::Bool);
  LogCapture log;

  // 2.5 tells the rounding rules apart: half away from zero gives 3, half to even would give 2.
  anim.set_float("ActionIndex", 2.5f);  // rounds half away from zero
  EXPECT_EQ(anim.get_integer("ActionIndex"), 3);
  // Converting NaN or an out-of-range float straight to int is undefined in C++, so the setter has
  // to handle both first: NaN becomes 0 and 1e20 stops at the largest int.
  anim.set_float("ActionIndex", std::nanf(""));
  EXPECT_EQ(anim.get_integer("ActionIndex"), 0);
  anim.set_float("ActionIndex", 1e20f);
  EXPECT_EQ(anim.get_integer("ActionIndex"), std::numeric_limits<int>::max());

  anim.set_bool("BikeStatus", true);
  EXPECT_FLOAT_EQ(anim.get_float("BikeStatus"), 1.0f);
  // Reads convert as well: the parameter is still a float holding 1.0.
  EXPECT_EQ(anim.get_integer("BikeStatus"), 1);

  // Any non-zero number would do for true; the 5 itself is not kept, as the float read of 1 shows.
  anim.set_integer("idle", 5);
  EXPECT_TRUE(anim.get_bool("idle"));
  EXPECT_FLOAT_EQ(anim.get_float("idle"), 1.0f);

  ParamType type;
  // Must hold before type is read, because type starts uninitialised.
  ASSERT_TRUE(anim.parameter_type("ActionIndex", type));
  EXPECT_EQ(type, ParamType::Int);
  // One warning per misuse kind and name, however often it repeats.
  const int warnings = log.count(LogLevel::Warning);
  // Both calls repeat a mismatch already made above, a float into an int and a bool into a float,
  // so the count must not move.
  anim.set_float("ActionIndex", 4.0f);
  anim.set_bool("BikeStatus", false);
  EXPECT_EQ(log.count(LogLevel::Warning), warnings);
}

// One build kind and the number of warnings that setting undeclared names should give in it.
struct UndeclaredCase {
  bool debug_build;
  int expected_warnings;
};

class UndeclaredSet : public ::testing::TestWithParam<UndeclaredCase> {};

// Builds its own engine rather than using the fixture, because debug_build is part of the
// configuration handed to the constructor. The setters must add the parameters in both builds;
// only the warnings differ.
TEST_P(UndeclaredSet, AddsTheParameterWarningOnceInDebugBuildsOnly) {
  eng::EngineConfig config;
  config.app.debug_build = GetParam().debug_build;
  eng::Engine engine(config);
  engine.register_scene("Empty", [](eng::Scene&) {});
  engine.load_scene_now("Empty");
  auto& a = engine.create("Dino").add_component<Animator>();

  LogCapture log;
  // The setter that first names a parameter fixes its type, so this one becomes a Bool. The second
  // call finds it declared and changes only its value.
  a.set_bool("IsWalking", true);
  a.set_bool("IsWalking", false);
  a.set_integer("headState", 2);
  a.set_trigger("isDead");
  a.set_float("Speed", 0.5f);
  // Five calls but four names, so a debug build warns four times.
  EXPECT_EQ(log.count(LogLevel::Warning), GetParam().expected_warnings);

  eng::ParamType type;
  ASSERT_TRUE(a.parameter_type("IsWalking", type));
  EXPECT_EQ(type, eng::ParamType::Bool);
  ASSERT_TRUE(a.parameter_type("headState", type));
  EXPECT_EQ(type, eng::ParamType::Int);
  ASSERT_TRUE(a.parameter_type("isDead", type));
  EXPECT_EQ(type, eng::ParamType::Trigger);
  // The later of the two writes wins.
  EXPECT_FALSE(a.get_bool("IsWalking"));
  EXPECT_EQ(a.get_integer("headState"), 2);
  EXPECT_TRUE(a.get_trigger("isDead"));
  EXPECT_FLOAT_EQ(a.get_float("Speed"), 0.5f);
}

// Runs the same steps with the debug flag on and off, and names the two tests Debug and Release.
INSTANTIATE_TEST_SUITE_P(Builds, UndeclaredSet,
                         ::testing::Values(UndeclaredCase{true, 4}, UndeclaredCase{false, 0}),
                         [](const auto& info) {
                           return info.param.debug_build ? "Debug" : "Release";
                         });

// Text given as a literal or as a std::string must hash alike, since states and parameters can be
// looked up either way by the caller.
TEST(AnimatorHash, IsStableAndTellsNamesApart) {
  EXPECT_EQ(Animator::hash("Damaged"), Animator::hash(std::string("Damaged")));
  EXPECT_NE(Animator::hash("Damaged"), Animator::hash("Death"));
  EXPECT_EQ(Animator::hash(""), 2166136261u);
}

}  // namespace
