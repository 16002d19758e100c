// The hunted animal's health: life and defence, the damage window and
// immunity, the kill-shot flag below 21 and death below 5, the bar above it,
// and the kill report to the safari level.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "game/animals/Animal.h"
#include "game/animals/AnimalHealthBar.h"
#include "game/flow/SafariController.h"
#include "kits/animal/animal_fixture.h"
#include "kits/minimap/minimap.h"

namespace {

const glm::vec3 kUp{0, 1, 0};  // the direction the first-person weapon passes

class AnimalHealthTest : public test::AnimalTest {
 protected:
  // A game animal as the hunt's templates make one: tagged root, a bar above
  // it, a minimap marker.
  Animal& spawn_animal(AnimalName kind = AnimalName::Zebra, float life = 100.0f) {
    auto& o = make(std::string(to_string(kind)));
    o.set_tag("Animal");
    auto& a = o.add_component<Animal>();
    a.animalName = kind;
    a.life = life;
    AnimalHealthBar::Add(o, 2.0f);
    o.add_component<kit::MinimapMarker>();
    return a;
  }
  // Past the damage window, so the next hit counts.
  void wait_window() { frames(50); }
};

TEST_F(AnimalHealthTest, TheKillShotFlagComesBelow21AndDeathBelow5) {
  struct Case {
    float life;  // before a hit of 20
    bool ready, dead;
  } const cases[] = {
      {41.0f, false, false},  // 21 left: not yet
      {40.0f, true, false},   // 20 left
      {25.0f, true, false},   // 5 left: still alive
      {24.0f, false, true},   // 4 left: dead, and no kill shot for a corpse
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.life);
    Animal& a = spawn_animal(AnimalName::Zebra, c.life);
    frames(1);
    EXPECT_TRUE(a.damage(kUp, 20.0f));
    EXPECT_FLOAT_EQ(a.life, c.life - 20.0f);
    EXPECT_EQ(a.isreadyforkillshot, c.ready);
    EXPECT_EQ(a.death(), c.dead);
    EXPECT_EQ(a.action_number(), kit::Animal::kCancelAction);
  }

  // With the defaults a weapon's 20 leaves it kill-shot ready after four
  // hits and kills it on the fifth.
  Animal& a = spawn_animal();
  frames(1);
  for (int hit = 1; hit <= 4; ++hit) {
    EXPECT_TRUE(a.damage(kUp, 20.0f));
    EXPECT_EQ(a.isreadyforkillshot, hit == 4) << "hit " << hit;
    wait_window();
  }
  EXPECT_FALSE(a.death());
  EXPECT_TRUE(a.damage(kUp, 20.0f));
  EXPECT_TRUE(a.death());
}

TEST_F(AnimalHealthTest, TheDamageWindowImmunityAndDefenceHoldHitsBack) {
  Animal& a = spawn_animal();
  std::vector<float> dealt;
  a.on_damage.subscribe([&](float d) { dealt.push_back(d); });
  frames(1);

  EXPECT_TRUE(a.damage(kUp, 20.0f));
  frames(44);  // 0.73 s: still inside 0.75
  EXPECT_FALSE(a.damage(kUp, 20.0f));
  frames(2);
  EXPECT_TRUE(a.damage(kUp, 20.0f));
  EXPECT_FLOAT_EQ(a.life, 60.0f);
  wait_window();

  a.inmune = true;
  EXPECT_FALSE(a.damage(kUp, 20.0f));
  EXPECT_FALSE(a.damaged() && a.taking_damage());
  a.inmune = false;

  // Defence is taken off the hit; a defence above the hit blocks it and
  // never gives life back.
  a.defense = 5.0f;
  EXPECT_TRUE(a.damage(kUp, 20.0f));
  EXPECT_FLOAT_EQ(a.life, 45.0f);
  wait_window();
  a.defense = 30.0f;
  EXPECT_TRUE(a.damage(kUp, 20.0f));
  EXPECT_FLOAT_EQ(a.life, 45.0f);
  EXPECT_EQ(dealt, (std::vector<float>{20.0f, 20.0f, 15.0f, 0.0f}));

  // Bad input is the kit's to refuse; life stays.
  wait_window();
  a.defense = 0.0f;
  EXPECT_FALSE(a.damage(kUp, -20.0f));
  EXPECT_FALSE(a.damage(kUp, std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FLOAT_EQ(a.life, 45.0f);
}

TEST_F(AnimalHealthTest, TheBarShowsTheShareOfLifeLeftAndGoesWithTheDeath) {
  auto& camera_object = make("Main Camera");
  camera_object.set_tag("MainCamera");
  auto& camera = camera_object.add_component<eng::Camera>();
  camera_object.transform().set_euler_angles({10.0f, 135.0f, 0.0f});

  Animal& a = spawn_animal(AnimalName::Lion, 80.0f);
  frames(1);
  ASSERT_TRUE(a.healthBar);
  eng::GameObject* bar = a.healthBar->parent();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->compare_tag("HealthBar"));
  auto* canvas = bar->get_component<eng::ui::Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->render_mode, eng::ui::RenderMode::World);
  EXPECT_FLOAT_EQ(a.totalHealth, 80.0f);
  EXPECT_FLOAT_EQ(a.healthBar->transform().local_scale().x, 1.0f);
  // It turns with the camera, so it is read square-on.
  EXPECT_TRUE(eng::approximately(bar->transform().forward(), camera.transform().forward()));

  a.healthBar->transform().set_local_scale({1.0f, 0.5f, 2.0f});
  EXPECT_TRUE(a.damage(kUp, 20.0f));
  EXPECT_EQ(a.healthBar->transform().local_scale(), glm::vec3(0.75f, 0.5f, 2.0f));
  wait_window();
  EXPECT_TRUE(a.damage(kUp, 56.0f));  // 4 left: dead
  EXPECT_EQ(a.healthBar->transform().local_scale(), glm::vec3(0.05f, 0.5f, 2.0f));
  EXPECT_FALSE(bar->active_self());
}

TEST_F(AnimalHealthTest, ADeathReachesTheSafariLevelOnceAndRemovesTheMarker) {
  auto& flow = make("Safari");
  auto& safari = flow.add_component<SafariController>();
  LevelInfo level;
  level.animalsToKill = {{AnimalName::Zebra, 3, 3}, {AnimalName::Lion, 1, 1}};
  safari.levelInfo.push_back(level);
  Animal& zebra = spawn_animal(AnimalName::Zebra, 24.0f);
  int deaths = 0;
  zebra.on_death.subscribe([&] { ++deaths; });
  frames(1);
  ASSERT_NE(safari.selectedLevelInfo, nullptr);
  const auto& targets = safari.selectedLevelInfo->animalsToKill;

  EXPECT_TRUE(zebra.damage(kUp, 20.0f));  // dies
  EXPECT_EQ(zebra.game_object().get_component<kit::MinimapMarker>(), nullptr);
  // A kill shot that lands on the body, more hits, the flag set again.
  zebra.set_death(true);
  wait_window();
  zebra.isreadyforkillshot = true;
  EXPECT_FALSE(zebra.damage(kUp, 20.0f));
  EXPECT_FALSE(zebra.isreadyforkillshot);  // a hit on the dead only clears it
  zebra.Die();
  EXPECT_EQ(targets[0].countOfAnimalsToKill, 2);
  EXPECT_EQ(targets[1].countOfAnimalsToKill, 1);
  EXPECT_EQ(deaths, 1);

  // The level removes the body 10 s after its death.
  eng::Ref<eng::GameObject> body = &zebra.game_object();
  frames(9 * 60);
  EXPECT_TRUE(body);
  frames(60);
  EXPECT_FALSE(body);
}

TEST_F(AnimalHealthTest, WithoutASafariLevelADeathIsStillHeardAndLeavesTheLiveList) {
  Animal& a = spawn_animal(AnimalName::Gazelle, 10.0f);
  int deaths = 0;
  a.on_death.subscribe([&] { ++deaths; });
  frames(1);
  ASSERT_EQ(SafariController::Instance, nullptr);
  EXPECT_TRUE(a.damage(kUp, 20.0f));
  EXPECT_EQ(deaths, 1);
  const auto& live = kit::Animal::live();
  EXPECT_EQ(std::find(live.begin(), live.end(), &a), live.end());
}

}  // namespace
