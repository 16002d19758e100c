// What a view reads to show what the animal does: the animator parameters
// the kit writes.
#include "animal_fixture.h"
#include "engine/anim/animator.h"

namespace {

// Checks that the animal's state reaches the animator on its model, and that parameters missing
// there are passed over quietly. Each test puts a controller on a child object, changes the animal
// through its own calls or its navigator, and reads the parameters back. Motion shows only after
// frames have run, while hits, attacks and death are read straight after the call.
class AnimalAnimatorTest : public test::AnimalTest {
 protected:
  // A controller with the kit's default parameters (and, when asked, the
  // optional secondary attack), on a child as a rigged model has it.
  eng::Animator& controller(eng::GameObject& root, bool secondary) {
    auto& model = engine.create("Model", &root);
    auto& anim = model.add_component<eng::Animator>();
    for (const char* b : {"walk", "idle", "getHit", "attack", "action"})
      anim.add_parameter(b, eng::ParamType::Bool);
    anim.add_parameter("speed", eng::ParamType::Float);
    anim.add_parameter("actionNumber", eng::ParamType::Int);
    anim.add_parameter("death", eng::ParamType::Trigger);
    // The animal reports a secondary attack only if its controller has this parameter, so the flag
    // selects between the two cases.
    if (secondary) anim.add_parameter("attack2", eng::ParamType::Bool);
    return anim;
  }
};

TEST_F(AnimalAnimatorTest, MotionHitsAttacksAndDeathShowInTheParameters) {
  auto z = spawn({-10, 0, 0});
  eng::Animator& anim = controller(z.object, true);
  // The controller was added after the animal, so a few frames pass before the animal is asked for
  // it.
  frames(2);
  ASSERT_EQ(z.animal.animator(), &anim);
  EXPECT_TRUE(anim.get_bool("idle"));
  EXPECT_FALSE(anim.get_bool("walk"));

  ASSERT_TRUE(z.legs.set_target(glm::vec3(10, 0, 0)));
  // One second at 3 m/s covers at most 3 of the 20 m, so the animal is still on its way when the
  // parameters are read.
  frames(60);
  EXPECT_TRUE(anim.get_bool("walk"));
  EXPECT_FALSE(anim.get_bool("idle"));
  EXPECT_NEAR(anim.get_float("speed"), glm::length(z.legs.agent()->velocity()), 0.05f);

  EXPECT_TRUE(z.animal.damage(glm::vec3(1, 0, 0), 1.0f));
  EXPECT_TRUE(anim.get_bool("getHit"));
  // Nothing clears the hit by hand: the animal drops it by itself within these 50 frames, about
  // 0.83 s.
  frames(50);
  EXPECT_FALSE(anim.get_bool("getHit"));

  ASSERT_TRUE(z.animal.has_secondary_attack());
  z.animal.set_attack(true);
  z.animal.set_secondary_attack(true);
  z.animal.set_action(true);
  z.animal.set_action_number(kit::Animal::kCancelAction);
  EXPECT_TRUE(anim.get_bool("attack"));
  EXPECT_TRUE(anim.get_bool("attack2"));
  EXPECT_TRUE(anim.get_bool("action"));
  EXPECT_EQ(anim.get_integer("actionNumber"), -2);

  z.legs.clear_target();
  frames(60);
  EXPECT_FALSE(anim.get_bool("walk"));
  EXPECT_TRUE(anim.get_bool("idle"));
  EXPECT_LT(anim.get_float("speed"), 0.05f);

  EXPECT_FALSE(anim.get_trigger("death"));
  z.animal.set_death(true);
  EXPECT_TRUE(anim.get_trigger("death"));
  EXPECT_FALSE(anim.get_bool("attack"));
  EXPECT_FALSE(anim.get_bool("attack2"));
  EXPECT_FALSE(anim.get_bool("walk"));
  EXPECT_FALSE(anim.get_bool("idle"));
  // The trigger is lowered by hand, so that a second death call would be seen if it raised it
  // again.
  anim.reset_trigger("death");
  z.animal.set_death(true);  // once only
  EXPECT_FALSE(anim.get_trigger("death"));
}

TEST_F(AnimalAnimatorTest, ParametersTheControllerLacksAreLeftAlone) {
  auto z = spawn({0, 0, 0});
  eng::Animator& anim = controller(z.object, false);
  z.animal.parameters.walk = "Walk";  // this controller calls it otherwise
  frames(2);
  // Capturing starts after the first frames, so the warning count covers only the calls that
  // follow.
  eng::LogCapture log;
  EXPECT_FALSE(z.animal.has_secondary_attack());
  z.animal.set_secondary_attack(true);
  EXPECT_FALSE(z.animal.secondary_attack());
  ASSERT_TRUE(z.legs.set_target(glm::vec3(5, 0, 0)));
  frames(30);
  EXPECT_FALSE(anim.has_parameter("attack2"));
  EXPECT_FALSE(anim.has_parameter("Walk"));  // not added behind the controller's back
  // The kit now writes to the name "Walk", so the controller's own "walk" keeps its initial value
  // even while the animal moves.
  EXPECT_FALSE(anim.get_bool("walk"));
  EXPECT_FALSE(anim.get_bool("idle"));  // the animal moves: not idle
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 0);
}

TEST_F(AnimalAnimatorTest, ACopyDrivesItsOwnController) {
  // The template lives in a scene of its own and is never run; only the two copies enter the
  // engine.
  eng::Scene prefabs("prefabs");
  auto& t = prefabs.create("Zebra");
  t.add_component<kit::Animal>();
  t.add_component<kit::AnimalNavigator>().wander = false;
  auto& model = prefabs.create("Model", &t);
  model.add_component<eng::Animator>().add_parameter("getHit", eng::ParamType::Bool);
  auto& a = engine.instantiate(t, glm::vec3(-3, 0, 0), glm::quat(1, 0, 0, 0));
  auto& b = engine.instantiate(t, glm::vec3(3, 0, 0), glm::quat(1, 0, 0, 0));
  auto* aa = a.get_component<kit::Animal>();
  auto* banim = b.find_child("Model")->get_component<eng::Animator>();
  EXPECT_EQ(aa->animator(), a.find_child("Model")->get_component<eng::Animator>());
  EXPECT_TRUE(aa->damage(glm::vec3(0, 0, 1), 1.0f));
  EXPECT_TRUE(aa->animator()->get_bool("getHit"));
  // The hit on the first copy must not show on the second, as it would if both kept a pointer to
  // one animator.
  EXPECT_FALSE(banim->get_bool("getHit"));
}

}  // namespace
