// The kit animal's strikes while it attacks: the wind-up and one a second,
// only within reach, to the victim's Damageable (on it or a parent), the
// game's hook for a victim without one, and none once the attack ends or
// the animal dies.
#include <vector>

#include "animal_fixture.h"
#include "kits/animal/damageable.h"

namespace {

class Receiver : public eng::Component, public kit::Damageable {
 public:
  void getDamaged(const kit::DamageValues& values) override { taken.push_back(values.amount); }
  std::vector<float> taken;
};

// Keeps what a victim without a receiver would have taken.
class Striker : public kit::Animal {
 public:
  std::vector<float> undelivered;

 protected:
  void undelivered_strike(eng::GameObject&, const kit::DamageValues& values) override {
    undelivered.push_back(values.amount);
  }
};

class AnimalStrikeTest : public test::AnimalTest {};

TEST_F(AnimalStrikeTest, StrikesOnceASecondWithinReachToTheVictimsReceiver) {
  auto& lion = make("Lion");
  auto& a = lion.add_component<Striker>();
  a.set_body_size({0.8f, 1.2f, 2.0f});  // its front is 1 m ahead
  a.set_attack_damage(12.0f);
  a.set_attack_reach(1.0f);
  auto& rider = make("Rig");
  auto& receiver = rider.add_component<Receiver>();
  auto& victim = engine.create("Body", &rider);  // the receiver sits on a parent
  victim.transform().set_position({1.8f, 0, 0});
  int strikes = 0;
  a.on_strike.subscribe([&](eng::GameObject& v, const kit::DamageValues& dv) {
    ++strikes;
    if (&v == &victim) EXPECT_NEAR(dv.direction.x, 1.0f, 1e-4f);  // from the attacker to him
  });
  a.set_attack_target(&victim);
  a.set_attack(true);
  frames(20);
  EXPECT_TRUE(receiver.taken.empty()) << "the wind-up";
  frames(int(2.3 * 60));
  EXPECT_EQ(receiver.taken, (std::vector<float>{12.0f, 12.0f, 12.0f}));

  victim.transform().set_position({2.3f, 0, 0});  // beyond 1 m + 1 m
  frames(2 * 60);
  EXPECT_EQ(receiver.taken.size(), 3u);
  EXPECT_EQ(strikes, 3);

  // A victim without a receiver goes to the game's hook.
  auto& stone = make("Stone");
  stone.transform().set_position({0, 0, 1.5f});
  a.set_attack_target(&stone);
  frames(60);
  EXPECT_EQ(a.undelivered, (std::vector<float>{12.0f}));

  // The attack ends, or the animal dies: no more strikes.
  a.set_attack(false);
  frames(2 * 60);
  a.set_attack(true);
  a.set_death(true);
  frames(2 * 60);
  EXPECT_EQ(a.undelivered.size(), 1u);
  EXPECT_EQ(strikes, 4);
}

}  // namespace
