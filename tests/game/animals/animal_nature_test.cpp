// The kit animals moving by their nature on the 40 m test field: calm ones
// stay where they stand, harmful ones close in, stop where they can strike
// and strike, and stop when he gets away, fearful ones run to flee points
// away from the player; the
// scene's guide follows the body the player switches to; and bad ground
// (no mesh, a player off it) only keeps them where they are.
#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "game/animals/Animal.h"
#include "game/animals/AnimalNavigator.h"
#include "game/animals/NavMeshTargetPointHandler.h"
#include "game/animals/PlayerHealthManager.h"
#include "game/vehicles/CharacterSwitcher.h"
#include "kits/animal/animal_fixture.h"
#include "kits/animal/damageable.h"

namespace {

// A body that counts what strikes it.
class StruckBody : public eng::Component, public kit::Damageable {
 public:
  void getDamaged(const kit::DamageValues& values) override { hits.push_back(values); }
  std::vector<kit::DamageValues> hits;
};

class AnimalNatureTest : public test::AnimalTest {
 protected:
  AnimalNatureTest() {
    auto& guide = make("NavMeshTargetPointHandler");
    handler = &guide.add_component<NavMeshTargetPointHandler>();
    // The flee points: the field's corners.
    auto& holder = make("FleePoints");
    holder.set_tag(handler->levelBasedNavPointsTag);
    for (glm::vec3 p : {glm::vec3(-17, 0, -17), glm::vec3(-17, 0, 17), glm::vec3(17, 0, -17),
                        glm::vec3(17, 0, 17)}) {
      auto& point = engine.create("FleePoint", &holder);
      point.transform().set_position(p);
    }
    player = &make("Player");
    player->set_tag("Player");
    body = &player->add_component<StruckBody>();
    handler->player = player;
  }

  struct Beast {
    eng::GameObject& object;
    Animal& animal;
    AnimalNavigator& legs;
    glm::vec3 position() const { return object.transform().position(); }
  };
  Beast beast(AnimalNature nature, glm::vec3 at, bool veryFearful = false) {
    auto& o = make("Beast");
    o.set_tag("Animal");
    o.transform().set_position(at);
    auto& a = o.add_component<Animal>();
    a.animalNature = nature;
    a.veryFearFullAnimal = veryFearful;
    a.shouldLookAtPlayer = nature == AnimalNature::Harmful;
    a.set_walk_speed(2.0f);
    a.set_run_speed(6.0f);
    a.set_attack_damage(12.0f);
    auto& legs = o.add_component<AnimalNavigator>();
    legs.wander = false;
    return {o, a, legs};
  }
  void place_player(glm::vec3 p) { player->transform().set_position(p); }
  float from_player(const Beast& b) const {
    return distance_xz(b.position(), player->transform().position());
  }

  NavMeshTargetPointHandler* handler = nullptr;
  eng::GameObject* player = nullptr;
  StruckBody* body = nullptr;
};

TEST_F(AnimalNatureTest, ACalmAnimalStaysWhereItStandsWhateverThePlayerDoes) {
  auto calm = beast(AnimalNature::Calmful, {-5, 0, 0});
  calm.legs.wander = true;  // as the hunt's templates leave it
  calm.legs.set_wander_pause(0.5f, 1.5f);
  place_player({-3, 0, 0});  // right beside it
  for (int i = 0; i < 10 * 60; ++i) {
    frames(1);
    if (i == 5 * 60) calm.animal.damage(glm::vec3(1, 0, 0), 10.0f);  // even when hit
    ASSERT_LT(distance_xz(calm.position(), {-5, 0, 0}), 0.1f) << "frame " << i;
    ASSERT_FALSE(calm.animal.attack());
    ASSERT_FALSE(calm.legs.fleeing());
  }
  EXPECT_TRUE(body->hits.empty());
}

TEST_F(AnimalNatureTest, AHarmfulAnimalClosesInStopsWhereItCanStrikeAndStrikesOnceASecond) {
  auto lion = beast(AnimalNature::Harmful, {-15, 0, 0});
  place_player({10, 0, 0});  // 25 m: within its 30
  ASSERT_TRUE(run_until([&] { return lion.animal.attack(); }, 10));
  EXPECT_TRUE(lion.legs.chasing());
  EXPECT_TRUE(lion.legs.running());
  const float reach = 0.5f * lion.animal.body_size().z + lion.animal.attack_reach();
  EXPECT_LE(from_player(lion), reach);
  EXPECT_GT(from_player(lion), 0.5f);  // it stops short of him
  EXPECT_EQ(lion.animal.attack_target(), player);

  const glm::vec3 stand = lion.position();
  frames(int(3.2 * 60));
  EXPECT_LT(distance_xz(lion.position(), stand), 0.2f);  // stands and fights
  // The first strike after the wind-up, then one a second.
  EXPECT_GE(body->hits.size(), 3u);
  EXPECT_LE(body->hits.size(), 4u);
  EXPECT_FLOAT_EQ(body->hits.front().amount, 12.0f);
  EXPECT_GT(glm::dot(body->hits.front().direction, glm::vec3(1, 0, 0)), 0.9f);
  // It faces him.
  EXPECT_GT(glm::dot(lion.object.transform().forward(), glm::vec3(1, 0, 0)), 0.9f);

  // He steps back a little: it follows and strikes again.
  place_player({16, 0, 0});
  frames(1);
  EXPECT_FALSE(lion.animal.attack());
  ASSERT_TRUE(run_until([&] { return lion.animal.attack(); }, 5));
  EXPECT_GT(lion.position().x, stand.x + 3.0f);
}

TEST_F(AnimalNatureTest, AHarmfulAnimalIgnoresAPlayerBeyond30AndStopsWhenHeGetsAway) {
  auto hyena = beast(AnimalNature::Harmful, {-18, 0, -18});
  hyena.legs.wander = true;  // as the hunt's templates leave it
  hyena.legs.set_wander_pause(0.5f, 1.0f);
  hyena.legs.set_wander_radius(1.0f);
  place_player({17, 0, 17});  // ~49 m
  frames(3 * 60);
  EXPECT_FALSE(hyena.legs.chasing());
  EXPECT_LT(distance_xz(hyena.position(), {-18, 0, -18}), 1.5f);

  place_player({0, 0, -18});  // 18 m: it comes
  ASSERT_TRUE(run_until([&] { return hyena.legs.chasing() && hyena.position().x > -10.0f; }, 5));
  place_player({-18, 0, 18});  // behind it, and he keeps ahead of it: off he goes beyond reach
  handler->maxDistanceForHarmfulAttack = 5;
  frames(2);
  EXPECT_FALSE(hyena.legs.chasing());
  EXPECT_FALSE(hyena.animal.attack());
  EXPECT_FALSE(hyena.legs.running());
  // It pulls up where it lost him and stands there: no walk back home.
  frames(30);
  const glm::vec3 stop = hyena.position();
  EXPECT_GT(stop.x, -12.0f);
  frames(8 * 60);
  EXPECT_LT(distance_xz(hyena.position(), stop), 0.3f);

  // He comes near again: the hunt is on again.
  place_player(stop + glm::vec3(0, 0, 4));
  ASSERT_TRUE(run_until([&] { return hyena.animal.attack(); }, 5));
}

TEST_F(AnimalNatureTest, AStrikeOnABodyWithoutItsOwnReceiverReachesThePlayersHealthManager) {
  auto& manager = make("GameManager").add_component<PlayerHealthManager>();
  std::vector<float> blows;
  manager.onPlayerHit.subscribe([&](float amount) { blows.push_back(amount); });
  engine.destroy(*body);
  body = nullptr;
  manager.Player_Health_Dec_Val = 15.0f;
  auto buffalo = beast(AnimalNature::Harmful, {0, 0, 0});
  place_player({6, 0, 0});
  ASSERT_TRUE(run_until([&] { return buffalo.animal.attack(); }, 5));
  // The first strike comes half a second into the attack and lands a second later.
  frames(int(2.7 * 60));
  EXPECT_EQ(manager.blowsTaken, 2);
  EXPECT_EQ(blows, (std::vector<float>{15.0f, 15.0f}));
}

TEST_F(AnimalNatureTest, FearfulAnimalsRunToAFleePointAwayFromThePlayer) {
  struct Case {
    const char* what;
    bool veryFearful;
    bool hit;  // a plain fearful animal flees when hit (or on arrival)
  } const cases[] = {{"very fearful bolts at once", true, false},
                     {"fearful flees when hit", false, true}};
  float row = -8.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto prey = beast(AnimalNature::Fearful, {0, 0, row}, c.veryFearful);
    place_player({5, 0, row});
    frames(30);
    if (!c.veryFearful) {
      EXPECT_FALSE(prey.legs.fleeing()) << "a plain fearful one waits for a reason";
      prey.animal.damage(glm::vec3(-1, 0, 0), 10.0f);
    }
    ASSERT_TRUE(run_until([&] { return prey.legs.fleeing(); }, 1));
    EXPECT_TRUE(prey.legs.running());
    EXPECT_LT(prey.legs.destination().x, 0.0f) << "the flee point is on its far side";
    EXPECT_FLOAT_EQ(prey.animal.run_speed(),
                    c.veryFearful ? 6.0f * AnimalNavigator::kVeryFearfulSpeedUp : 6.0f);
    // It runs until he is out of reach (very fearful), or to the point (plain).
    ASSERT_TRUE(run_until([&] { return !prey.legs.fleeing(); }, 10));
    EXPECT_GT(from_player(prey), c.veryFearful ? 10.0f : 15.0f);
    EXPECT_TRUE(prey.legs.isReachedToDestination);
    // He is beyond 10 now: once it has pulled up, it stays where it is.
    frames(60);
    const glm::vec3 rest = prey.position();
    frames(2 * 60);
    EXPECT_LT(distance_xz(prey.position(), rest), 0.3f);
    engine.destroy(prey.object);
    row += 16.0f;
  }
}

TEST_F(AnimalNatureTest, TheGuideDrawsFleePointsAwayFromThePlayerAndOnlyWhenHeIsNear) {
  auto& animal = make("Animal").transform();
  animal.set_position({0, 0, 0});
  place_player({4, 0, 3});
  for (int i = 0; i < 20; ++i) {
    eng::Transform* p = handler->getRandomTransform(animal);
    ASSERT_NE(p, nullptr);
    EXPECT_LT(p->position().x, 0.0f);  // never past the player
  }
  place_player({10, 0, 1});
  EXPECT_FALSE(handler->needToFear(animal));
  EXPECT_EQ(handler->getRandomTransform(animal), nullptr);
  place_player({29, 0, 0});
  EXPECT_EQ(handler->getPlayerTransform(animal), &player->transform());
  place_player({31, 0, 0});
  EXPECT_EQ(handler->getPlayerTransform(animal), nullptr);

  // With no object tagged for them, the flee points are the guide's own children.
  handler->levelBasedNavPointsTag = "NoSuchTag";
  engine.create("OwnPoint", &handler->game_object()).transform().set_position({-9, 0, -9});
  handler->points.clear();
  place_player({2, 0, 2});
  eng::Transform* own = handler->getRandomTransform(animal);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->game_object().name(), "OwnPoint");
}

TEST_F(AnimalNatureTest, TheAnimalsFollowTheBodyThePlayerSwitchesTo) {
  auto lion = beast(AnimalNature::Harmful, {-15, 0, 0});
  place_player({5, 0, 0});
  ASSERT_TRUE(run_until([&] { return lion.legs.target() == player; }, 1));

  auto& jeep = make("Jeep");
  jeep.set_tag("Vehicle");
  jeep.transform().set_position({-5, 0, 12});
  CharacterSwitcher::characterSwitcherEvent.raise(&jeep);
  EXPECT_EQ(handler->player.get(), &jeep);
  frames(1);
  EXPECT_EQ(lion.legs.target(), &jeep);
  ASSERT_TRUE(run_until([&] { return lion.animal.attack(); }, 5));
  EXPECT_EQ(lion.animal.attack_target(), &jeep);

  // A switch to no body keeps the last one.
  CharacterSwitcher::characterSwitcherEvent.raise(nullptr);
  EXPECT_EQ(handler->player.get(), &jeep);
  // Back on foot: the attack on the jeep ends and the chase goes on.
  CharacterSwitcher::characterSwitcherEvent.raise(player);
  frames(1);
  EXPECT_FALSE(lion.animal.attack());
  EXPECT_EQ(lion.legs.target(), player);
}

TEST_F(AnimalNatureTest, NoMeshOrAPlayerOffTheMeshLeavesThemWhereTheyAre) {
  {
    eng::LogCapture log(eng::LogLevel::Warning);
    auto lion = beast(AnimalNature::Harmful, {15, 0, 15});
    auto gazelle = beast(AnimalNature::Fearful, {12, 0, 15}, true);
    place_player({30, 0, 30});  // ~21 m from the lion, 10 m off the field's edge
    frames(3 * 60);
    EXPECT_FALSE(lion.legs.chasing());
    EXPECT_LT(distance_xz(lion.position(), {15, 0, 15}), 0.3f);
    EXPECT_EQ(log.count(eng::LogLevel::Error), 0)
        << "an unreachable player is not an error, every frame";
    engine.destroy(lion.object);
    engine.destroy(gazelle.object);
    frames(1);
  }
  // A flee point off the mesh: the animal says so and stays.
  handler->points.clear();
  handler->levelBasedNavPointsTag = "NoSuchTag";
  engine.create("FarPoint", &handler->game_object()).transform().set_position({-100, 0, 0});
  auto zebra = beast(AnimalNature::Fearful, {0, 0, 0}, true);
  place_player({3, 0, 0});
  frames(60);
  EXPECT_FALSE(zebra.legs.fleeing());
  EXPECT_LT(distance_xz(zebra.position(), {0, 0, 0}), 0.3f);

  // No mesh at all.
  nav.clear();
  auto lion = beast(AnimalNature::Harmful, {-10, 0, 0});
  frames(2 * 60);
  EXPECT_LT(distance_xz(lion.position(), {-10, 0, 0}), 0.01f);
  EXPECT_FALSE(lion.animal.attack());
}

}  // namespace
