// What a shot does: an "Animal" takes 20 whatever the weapon's damage, a
// "Flesh" animal reacts through its health bar, every pellet of a shotgun
// reaches the animal, the sniper's kill shot goes to the bullet camera, the
// rig's creatures and props by layer, loose bodies are pushed, melee reaches
// only as far as the blade.
#include <gtest/gtest.h>

#include "engine/physics/rigidbody.h"
#include "engine/ui/slider.h"
#include "game/animals/Animal.h"
#include "game/animals/Health_Bar_Decreas.h"
#include "game/weapons/BulletCameraShot.h"
#include "game/weapons/ShotTargets.h"
#include "game/weapons/weapon_fixture.h"

namespace {

// An animal that counts the hits it is asked to take (all of them, the
// damage window aside).
class CountingAnimal : public Animal {
 public:
  int calls = 0;
  float last_amount = 0.0f;
  bool damage(glm::vec3 direction, float amount) override {
    // Counted before the base class decides, so a hit that falls inside the damage window is still
    // recorded.
    ++calls;
    last_amount = amount;
    return Animal::damage(direction, amount);
  }
};

// A component, so it can sit on a scene object, and also the interface the weapon calls. It
// records what it is told and moves nothing.
class FakeBulletCamera : public eng::Component, public BulletCameraShot {
 public:
  bool follow = false;
  int shots = 0;
  glm::vec3 at{0.0f};
  void SetFollow(bool on) override { follow = on; }
  void Shoot(glm::vec3 hitpoint) override {
    ++shots;
    at = hitpoint;
  }
};

// Stands for any kind of creature or prop: a test sets the kind and the AI switch, and the weapon
// reads them through the interface. Only the amount of a hit is kept; the other arguments are
// ignored.
class FakeTarget : public eng::Component, public ShotTarget {
 public:
  Kind kind = Kind::BreakableProp;
  bool ai = true;
  int hits = 0;
  float amount = 0.0f;
  Kind shot_kind() const override { return kind; }
  bool ai_enabled() const override { return ai; }
  void ApplyDamage(float a, glm::vec3, glm::vec3, eng::Transform*, bool, bool) override {
    ++hits;
    amount = a;
  }
};

class WeaponShot : public test::WeaponTest {
 protected:
  // A box 12 m straight ahead of the eye, on a root tagged `tag`.
  eng::GameObject& target(const char* tag, float distance = 12.0f) {
    auto& root = make(tag);
    root.set_tag(tag);
    const glm::vec3 eye = rig.camera->transform().position();
    // The root sits 0.5 m below the eye and the box centre 0.5 m above the root, so a level shot
    // meets the middle of the box. Its near face is 0.75 m closer than `distance`: 11.25 m for the
    // default 12.
    root.transform().set_position(eye + glm::vec3(0.0f, -0.5f, distance));
    auto& box = root.add_component<eng::BoxCollider>();
    box.set_size({1.5f, 1.5f, 1.5f});
    box.set_center({0.0f, 0.5f, 0.0f});
    return root;
  }
  // Zero angles look along +Z, the direction in which target() places its box.
  void look_ahead() { look->set_angles(0.0f, 0.0f); }
};

TEST_F(WeaponShot, AnAnimalTakesTwentyWhateverTheWeaponsDamage) {
  settle();
  auto& root = target("Animal");
  auto& animal = root.add_component<CountingAnimal>();
  // One value below 20 and one far above it, so neither a minimum nor a maximum of the two could
  // pass for the fixed 20.
  for (int damage : {5, 250}) {
    SCOPED_TRACE(damage);
    weapon->damage = damage;
    look_ahead();
    run(1.0);  // past the animal's damage window
    const float life = animal.life;
    ASSERT_TRUE(weapon->Fire()) << weapon->lastRefusal();
    EXPECT_FLOAT_EQ(animal.last_amount, 20.0f);
    EXPECT_FLOAT_EQ(animal.life, life - 20.0f);
  }
  // Two shots have hit by now, yet the count is 1: it covers the latest shot and is not a running
  // total.
  EXPECT_EQ(weapon->hitCount, 1);
}

TEST_F(WeaponShot, EveryPelletReachesTheAnimal) {
  weapon->projectileCount = 8;
  // A narrow spread, so that all eight pellets stay on a box 1.5 m wide.
  weapon->shotSpread = 0.01f;
  settle();
  auto& animal = target("Animal").add_component<CountingAnimal>();
  look_ahead();
  step();
  ASSERT_TRUE(weapon->Fire()) << weapon->lastRefusal();
  EXPECT_EQ(animal.calls, 8) << "each pellet calls the animal's damage";
  EXPECT_EQ(weapon->hitCount, 8);
  EXPECT_EQ(weapon->bulletsLeft, 29) << "one cartridge for the eight pellets";
}

TEST_F(WeaponShot, AFleshAnimalReactsThroughItsBar) {
  settle();
  auto& root = target("Flesh");
  auto& bar = make("Bar").add_component<eng::ui::Slider>();
  bar.set_value(1.0f);
  auto& health = root.add_component<Health_Bar_Decreas>();
  health.slider_bar = &bar;
  look_ahead();
  step();
  ASSERT_TRUE(weapon->Fire());
  // The bar starts full and drops by the health component's own hitDamage; the weapon's damage
  // plays no part.
  EXPECT_FLOAT_EQ(bar.value(), 1.0f - health.hitDamage);
}

TEST_F(WeaponShot, TheSniperHandsAReadyAnimalToTheBulletCamera) {
  weapon->isSniper = true;
  // Switched on beforehand, so that finding it off later shows the kill shot did it.
  weapon->spawnShell = true;
  settle();
  auto& camera = make("Bullet camera").add_component<FakeBulletCamera>();
  weapon->Goldenbulletscript = &camera;
  auto& root = target("Animal");
  // Any layer but 0 would do to make the change to 0 after the kill visible, provided that the
  // shot can hit it.
  root.set_layer(9);
  auto& animal = root.add_component<CountingAnimal>();
  look_ahead();
  step();
  // Not yet weak enough: an ordinary hit.
  ASSERT_TRUE(weapon->Fire());
  EXPECT_EQ(camera.shots, 0);
  EXPECT_FALSE(animal.death());
  run(1.0);
  // Exactly what one hit takes from an animal, and together with the ready flag the condition this
  // test sets for the kill shot.
  animal.life = 20.0f;
  animal.isreadyforkillshot = true;
  ASSERT_TRUE(weapon->Fire());
  EXPECT_EQ(camera.shots, 1);
  EXPECT_TRUE(camera.follow);
  // The aim point lies on the near face of the box, half of its 1.5 m depth in front of the root.
  EXPECT_NEAR(camera.at.z, root.transform().position().z - 0.75f, 0.05f) << "at the aim point";
  EXPECT_TRUE(animal.death());
  EXPECT_EQ(root.layer(), 0);
  EXPECT_FALSE(weapon->spawnShell) << "no more shells after a kill shot";
  // A shot at the ground with the same rifle stays an ordinary shot.
  run(1.5);
  look->set_angles(0.0f, -30.0f);
  step();
  ASSERT_TRUE(weapon->Fire());
  EXPECT_EQ(camera.shots, 1);
}

// The aim ray leaves from ahead of the camera (as far ahead as the eye is
// from it): a ready animal closer than that is struck only by the shot's own
// ray, and that hit must still be the kill shot, not a kill nobody sees.
TEST_F(WeaponShot, TheKillShotFollowsTheRayThatStrikesTheAnimal) {
  weapon->isSniper = true;
  weapon->shotSpread = 0.0f;
  settle();
  auto& camera = make("Bullet camera").add_component<FakeBulletCamera>();
  weapon->Goldenbulletscript = &camera;
  const glm::vec3 cam = rig.camera->transform().position();
  const glm::vec3 eye = rig.player->transform().position() + glm::vec3(0.0f, 0.8f, 0.0f);
  const float ahead = glm::distance(cam, eye);
  ASSERT_GT(ahead, 0.3f) << "the aim ray would start at the camera";
  auto& root = make("Animal");
  root.set_tag("Animal");
  root.transform().set_position(cam + glm::vec3(0.0f, 0.0f, ahead * 0.4f));
  root.add_component<eng::BoxCollider>().set_size({0.6f, 0.6f, ahead * 0.2f});
  auto& animal = root.add_component<CountingAnimal>();
  animal.life = 20.0f;
  animal.isreadyforkillshot = true;
  look_ahead();
  step();
  ASSERT_TRUE(weapon->Fire()) << weapon->lastRefusal();
  EXPECT_EQ(camera.shots, 1) << "the rifle finished a ready animal without its flight";
  EXPECT_TRUE(camera.follow);
  EXPECT_NEAR(camera.at.z, cam.z + ahead * 0.3f, 0.05f) << "the flight goes where the shot struck";
  EXPECT_TRUE(animal.death());
}

TEST_F(WeaponShot, TheRigsCreaturesAndPropsByLayer) {
  struct Case {
    int layer;
    ShotTarget::Kind kind;
    bool ai;
    bool damaged;
  };
  const Case cases[] = {
      {13, ShotTarget::Kind::CharacterDamage, true, true},
      {13, ShotTarget::Kind::CharacterDamage, false, false},  // its AI is off
      {13, ShotTarget::Kind::LocationDamage, true, true},
      {1, ShotTarget::Kind::BreakableProp, true, true},
      {0, ShotTarget::Kind::ExplosiveProp, true, true},
      {0, ShotTarget::Kind::FallingFruit, true, true},
      {1, ShotTarget::Kind::Mine, true, false},  // a mine takes shots on layer 0 only
  };
  weapon->damage = 33;
  settle();
  for (const Case& c : cases) {
    // The kind goes in the hundreds and the layer below it. The first two rows share a number,
    // since they differ only in their AI switch.
    SCOPED_TRACE(static_cast<int>(c.kind) * 100 + c.layer);
    // Untagged, so the target is judged by its layer and kind and not by the animal tags.
    auto& root = target("Untagged");
    root.set_layer(c.layer);
    auto& t = root.add_component<FakeTarget>();
    t.kind = c.kind;
    t.ai = c.ai;
    look_ahead();
    run(0.3);
    // Read just before the shot, so that a later time can only come from this hit.
    const float marked = rig.fps->lastHitTime;
    ASSERT_TRUE(weapon->Fire()) << weapon->lastRefusal();
    EXPECT_EQ(t.hits, c.damaged ? 1 : 0);
    if (c.damaged) {
      EXPECT_FLOAT_EQ(t.amount, 33.0f);
      EXPECT_GT(rig.fps->lastHitTime, marked) << "the hit marker";
    }
    // The next target goes to the same place, so this one has to be gone first; the step lets the
    // removal take effect.
    engine.destroy(root);
    step();
  }
}

TEST_F(WeaponShot, ATagWithoutItsComponentTakesNoDamageCall) {
  settle();
  for (const char* tag : {"Flesh", "Animal"}) {
    SCOPED_TRACE(tag);
    auto& root = target(tag);
    look_ahead();
    run(0.3);
    ASSERT_TRUE(weapon->Fire()) << weapon->lastRefusal();
    // The tag on the struck object is enough for the count, although there is no component to
    // receive damage.
    EXPECT_EQ(weapon->hitCount, 1) << "still a hit on an animal's body";
    engine.destroy(root);
    step();
  }
}

TEST_F(WeaponShot, ALooseBodyIsPushedAlongTheShot) {
  settle();
  auto& crate = target("Untagged", 6.0f);
  auto& body = crate.add_component<eng::Rigidbody>();
  body.set_mass(5.0f);
  look_ahead();
  step();
  ASSERT_TRUE(weapon->Fire());
  run(0.1);
  // The shot travels along +Z, so the push shows as speed on that axis.
  EXPECT_GT(body.velocity().z, 0.1f);
}

TEST_F(WeaponShot, AMeleeSwingHitsAfterItsDelayAndOnlyWithinReach) {
  weapon->meleeSwingDelay = 0.2f;
  // The near face of the first animal is 1.2 - 0.75 = 0.45 m away, within the 2 m. That of the
  // second is at 4.25 m, beyond it.
  weapon->range = 2.0f;
  weapon->doReload = false;
  weapon->nonReloadWeapon = true;
  weapon->ammo = 1;
  settle();
  auto& near_animal = target("Animal", 1.2f).add_component<CountingAnimal>();
  look_ahead();
  step();
  ASSERT_TRUE(weapon->Fire());
  EXPECT_EQ(near_animal.calls, 0) << "the blade is still on its way";
  // Just past the 0.2 s swing delay. The hit is worked out then and not in Fire(), so the test
  // must let time run before it looks.
  run(0.25);
  EXPECT_EQ(near_animal.calls, 1);
  EXPECT_EQ(weapon->ammo, 1) << "a blade spends nothing";
  // Removed before the second swing, or it would still stand in front of the far animal and take
  // the blow.
  engine.destroy(near_animal.game_object());
  auto& far_animal = target("Animal", 5.0f).add_component<CountingAnimal>();
  run(1.0);
  ASSERT_TRUE(weapon->Fire());
  run(0.3);
  EXPECT_EQ(far_animal.calls, 0) << "out of reach";
}

}  // namespace
