// The kit animal's state: hits and the damage window, death, the live list,
// copies of a template.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "animal_fixture.h"
#include "engine/nav/nav_mesh_agent.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

bool listed(const kit::Animal& a) {
  const auto& l = kit::Animal::live();
  return std::find(l.begin(), l.end(), &a) != l.end();
}

class AnimalStateTest : public test::AnimalTest {};

struct MinimapMarker : eng::Component {};

TEST_F(AnimalStateTest, AHitSetsTheFlagsForTheDamageWindowAndHitsInsideItAreIgnored) {
  auto z = spawn({0, 0, 0});
  std::vector<float> hits;
  int damaged_states = 0;
  z.animal.on_damage.subscribe([&](float amount) { hits.push_back(amount); });
  z.legs.on_damaged_state.subscribe([&] { ++damaged_states; });
  frames(1);
  EXPECT_FALSE(z.animal.taking_damage());
  EXPECT_FALSE(z.animal.damaged());
  EXPECT_FLOAT_EQ(z.animal.damage_delay(), 0.75f);

  EXPECT_TRUE(z.animal.damage(glm::vec3(0, 0, 4), 30.0f));
  EXPECT_TRUE(z.animal.taking_damage());
  EXPECT_TRUE(z.animal.damaged());
  EXPECT_EQ(z.animal.hit_direction(), glm::vec3(0, 0, 1));
  EXPECT_FALSE(z.animal.death());  // the kit never kills by itself

  frames(30);  // half a second: still inside the window
  EXPECT_TRUE(z.animal.taking_damage());
  EXPECT_FALSE(z.animal.damage(glm::vec3(1, 0, 0), 10.0f));
  EXPECT_EQ(z.animal.hit_direction(), glm::vec3(0, 0, 1));
  frames(18);  // past 0.75 s
  EXPECT_FALSE(z.animal.taking_damage());
  EXPECT_TRUE(z.animal.damaged());  // stays until the game clears it

  // The centre-to-centre entry: pushed from the attacker toward the animal.
  const glm::vec3 c = z.animal.centre();
  EXPECT_TRUE(z.animal.damage(c, c + glm::vec3(-3, 0, 0), 5.0f));
  EXPECT_TRUE(eng::approximately(z.animal.hit_direction(), glm::vec3(1, 0, 0)));
  EXPECT_EQ(hits, (std::vector<float>{30.0f, 5.0f}));
  EXPECT_EQ(damaged_states, 2);

  // The window follows game time: slowed down, it lasts longer in real time.
  engine.time().set_time_scale(0.1f);
  frames(60);
  EXPECT_TRUE(z.animal.taking_damage());
}

TEST_F(AnimalStateTest, BadHitsAreRefusedAndChangeNothing) {
  auto z = spawn({0, 0, 0});
  int hits = 0;
  z.animal.on_damage.subscribe([&](float) { ++hits; });
  struct Case {
    const char* what;
    glm::vec3 direction;
    float amount;
  };
  const Case cases[] = {{"NaN direction", {kNaN, 0, 1}, 10},
                        {"infinite direction", {0, kInf, 0}, 10},
                        {"NaN amount", {0, 0, 1}, kNaN},
                        {"infinite amount", {0, 0, 1}, kInf},
                        {"negative amount", {0, 0, 1}, -5}};
  for (const Case& c : cases) {
    eng::LogCapture log;
    EXPECT_FALSE(z.animal.damage(c.direction, c.amount)) << c.what;
    EXPECT_EQ(log.count(eng::LogLevel::Warning), 1) << c.what;
  }
  eng::LogCapture log;
  EXPECT_FALSE(z.animal.damage(glm::vec3(kNaN), glm::vec3(0), 1.0f));
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 1);
  EXPECT_EQ(hits, 0);
  EXPECT_FALSE(z.animal.damaged());
  EXPECT_FALSE(z.animal.taking_damage());

  // A hit with no direction (from its own centre) is still a hit.
  EXPECT_TRUE(z.animal.damage(z.animal.centre(), z.animal.centre(), 0.0f));
  EXPECT_EQ(z.animal.hit_direction(), glm::vec3(0));

  // Settings refuse what makes no sense.
  z.animal.set_damage_delay(-1.0f);
  z.animal.set_run_speed(kNaN);
  z.animal.set_body_size({1, 0, 1});
  EXPECT_FLOAT_EQ(z.animal.damage_delay(), 0.75f);
  EXPECT_TRUE(std::isfinite(z.animal.run_speed()));
  EXPECT_GT(z.animal.body_size().y, 0.0f);
}

TEST_F(AnimalStateTest, DeathRunsOnceAndADeadAnimalIgnoresHitsAndTargets) {
  auto z = spawn({-10, 0, 0});
  auto other = spawn({10, 0, 5}, "Gazelle");
  int deaths = 0, hits = 0;
  z.animal.on_death.subscribe([&] {
    ++deaths;
    EXPECT_FALSE(listed(z.animal));  // already gone from the live list
  });
  z.animal.on_damage.subscribe([&](float) { ++hits; });
  ASSERT_TRUE(z.legs.set_target(glm::vec3(10, 0, 0)));
  frames(30);
  ASSERT_TRUE(listed(z.animal));
  ASSERT_EQ(nav.crowd_size(), 2);

  z.animal.set_death(true);
  z.animal.set_death(true);
  EXPECT_TRUE(z.animal.death());
  EXPECT_EQ(deaths, 1);
  EXPECT_FALSE(listed(z.animal));
  EXPECT_TRUE(listed(other.animal));
  eng::NavMeshAgent* agent = z.legs.agent();
  EXPECT_TRUE(agent->is_stopped());
  EXPECT_FALSE(agent->enabled());
  EXPECT_EQ(nav.crowd_size(), 1);

  const glm::vec3 fell = z.object.transform().position();
  EXPECT_FALSE(z.animal.damage(glm::vec3(0, 0, 1), 10.0f));
  EXPECT_FALSE(z.legs.set_target(glm::vec3(0, 0, 0)));
  frames(60);
  EXPECT_FALSE(z.legs.has_target());
  EXPECT_EQ(z.object.transform().position(), fell);
  EXPECT_FALSE(z.animal.walking());
  EXPECT_EQ(hits, 0);

  // Death is final.
  eng::LogCapture log;
  z.animal.set_death(false);
  EXPECT_TRUE(z.animal.death());
  EXPECT_TRUE(log.contains("stays dead", eng::LogLevel::Warning));
  EXPECT_EQ(deaths, 1);
  // set_death(false) on the living does nothing.
  other.animal.set_death(false);
  EXPECT_FALSE(other.animal.death());
}

TEST_F(AnimalStateTest, DestroyingAnAnimalTakesItOffTheListWithoutADeath) {
  auto z = spawn({0, 0, 0});
  int deaths = 0;
  z.animal.on_death.subscribe([&] { ++deaths; });
  const size_t before = kit::Animal::live().size();
  ASSERT_TRUE(listed(z.animal));
  engine.destroy(z.object);
  EXPECT_EQ(kit::Animal::live().size(), before - 1);
  EXPECT_FALSE(listed(z.animal));
  frames(2);
  EXPECT_EQ(deaths, 0);
  // A template outside the running scene never joins the list.
  eng::Scene prefabs("prefabs");
  prefabs.create("Lion").add_component<kit::Animal>();
  EXPECT_EQ(kit::Animal::live().size(), before - 1);
}

// The game's own animal: its rules on top of the kit's entries.
class GameAnimal : public kit::Animal {
 public:
  using kit::Animal::damage;
  float life = 50.0f;
  bool damage(glm::vec3 direction, float amount) override {
    if (!kit::Animal::damage(direction, amount)) return false;
    life -= amount;
    if (life <= 0.0f) set_death(true);
    return true;
  }
  std::vector<std::string>* journal = nullptr;

 protected:
  void died() override {
    if (journal) journal->push_back("died");
  }
};

TEST_F(AnimalStateTest, AGameSubclassSeesBothDamageEntries) {
  auto& o = make("Lion");
  auto& lion = o.add_component<GameAnimal>();
  lion.set_damage_delay(0.0f);
  int deaths = 0;
  std::vector<std::string> journal;
  lion.journal = &journal;
  lion.on_death.subscribe([&] {
    ++deaths;
    journal.push_back("on_death");
  });
  kit::Animal& as_kit = lion;
  EXPECT_TRUE(as_kit.damage(glm::vec3(0, 0, 1), 20.0f));
  EXPECT_TRUE(as_kit.damage(lion.centre(), lion.centre() + glm::vec3(0, 0, -5), 20.0f));
  EXPECT_FLOAT_EQ(lion.life, 10.0f);
  EXPECT_TRUE(lion.damage(glm::vec3(1, 0, 0), 15.0f));
  EXPECT_TRUE(lion.death());
  EXPECT_EQ(deaths, 1);
  EXPECT_FALSE(lion.damage(glm::vec3(1, 0, 0), 15.0f));
  EXPECT_FLOAT_EQ(lion.life, -5.0f);
  lion.set_death(true);
  // The game's part of the death runs once, before the scene hears of it.
  EXPECT_EQ(journal, (std::vector<std::string>{"died", "on_death"}));
}

TEST_F(AnimalStateTest, CopiesOfATemplateAreIndependent) {
  eng::Scene prefabs("prefabs");
  auto& t = prefabs.create("Giraffe");
  t.set_tag("Animal");
  auto& ta = t.add_component<kit::Animal>();
  ta.set_run_speed(9.0f);
  ta.set_body_centre({0, 2.5f, 0.3f});
  ta.parameters.attack = "kick";
  auto& marker = prefabs.create("Marker", &t).add_component<MinimapMarker>();
  ta.minimap_marker = &marker;
  auto& tl = t.add_component<kit::AnimalNavigator>();
  tl.set_home({3, 0, 3});
  tl.set_wander_radius(4.0f);
  tl.wander = false;
  int template_deaths = 0;
  ta.on_death.subscribe([&] { ++template_deaths; });

  auto& a = engine.instantiate(t, glm::vec3(-5, 0, 0), glm::quat(1, 0, 0, 0));
  auto& b = engine.instantiate(t, glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
  auto* aa = a.get_component<kit::Animal>();
  auto* ba = b.get_component<kit::Animal>();
  auto* al = a.get_component<kit::AnimalNavigator>();
  auto* bl = b.get_component<kit::AnimalNavigator>();
  ASSERT_TRUE(aa && ba && al && bl);
  EXPECT_TRUE(listed(*aa) && listed(*ba));
  EXPECT_EQ(a.tag(), "Animal");
  // Settings came along; each copy has its own marker, agent and animal.
  EXPECT_FLOAT_EQ(aa->run_speed(), 9.0f);
  EXPECT_EQ(aa->parameters.attack, "kick");
  EXPECT_LT(glm::distance(aa->centre(), glm::vec3(-5, 2.5f, 0.3f)), 0.25f);  // feet on the mesh
  EXPECT_EQ(aa->minimap_marker.get(), a.find_child("Marker")->get_component<MinimapMarker>());
  EXPECT_NE(aa->minimap_marker.get(), ba->minimap_marker.get());
  EXPECT_EQ(al->animal(), aa);
  EXPECT_EQ(bl->animal(), ba);
  ASSERT_TRUE(al->agent() && bl->agent());
  EXPECT_EQ(&al->agent()->game_object(), &a);
  EXPECT_EQ(&bl->agent()->game_object(), &b);
  EXPECT_EQ(al->home(), glm::vec3(3, 0, 3));
  EXPECT_FLOAT_EQ(al->wander_radius(), 4.0f);

  // One copy hurt, walking and killed: the other is untouched, and nobody
  // listening to the template hears of it.
  int b_damaged_states = 0;
  bl->on_damaged_state.subscribe([&] { ++b_damaged_states; });
  ASSERT_TRUE(al->set_target(glm::vec3(-5, 0, 8)));
  EXPECT_TRUE(aa->damage(glm::vec3(0, 0, 1), 10.0f));
  aa->set_death(true);
  frames(30);
  EXPECT_FALSE(ba->damaged());
  EXPECT_FALSE(ba->death());
  EXPECT_TRUE(listed(*ba));
  EXPECT_FALSE(bl->has_target());
  EXPECT_EQ(b_damaged_states, 0);
  EXPECT_EQ(template_deaths, 0);
  EXPECT_FALSE(ta.death());
  EXPECT_TRUE(bl->agent()->enabled());

  // The game takes a marker away: only that slot reads as none.
  engine.destroy(*ba->minimap_marker);
  EXPECT_FALSE(ba->minimap_marker);
  EXPECT_TRUE(aa->minimap_marker);
}

}  // namespace
