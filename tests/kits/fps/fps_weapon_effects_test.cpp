/*
 * Calls the weapon effects directly with made-up hits and checks which particles, bullet marks and
 * tracers result. The fixture puts a wall and a box tagged "Animal" in front of the player, since
 * the effects depend on what was hit. No shot is fired and no ray is cast: the points are worked
 * out from the box sizes, with the wall's near face at z = 9.5 and the animal's at 7.5.
 */
#include "kits/fps/fps_weapon_effects.h"

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/render/lines.h"
#include "engine/render/particles.h"
#include "kits/fps/rig_fixture.h"

namespace {

class EffectsTest : public test::RigTest {
 protected:
  EffectsTest() : fx(*player->effects) {
    wall = &box("Wall", {0, 1, 10}, {10, 2, 1});
    animal = &box("Gazelle", {3, 1, 8}, {1, 1, 1});
    animal->set_tag("Animal");
    frames(1);
  }
  // Fills in a hit as a ray flying along +z would report it, with the normal pointing back along
  // -z. The point must lie on the near face of o, as nothing here checks it.
  eng::RaycastHit hit_on(eng::GameObject& o, glm::vec3 point) {
    eng::RaycastHit h;
    h.collider = o.get_component<eng::Collider>();
    h.game_object = &o;
    h.root = &o.root();
    h.point = point;
    h.normal = {0, 0, -1};
    return h;
  }
  // A missing emitter gives -1, which fails the checks for 0 as well as those for more than 0, so
  // a wrong name cannot pass as "no particles".
  int particles(const char* name) {
    auto* o = fx.game_object().find_child(name);
    return o ? o->get_component<eng::ParticleSystem>()->particle_count() : -1;
  }
  kit::FpsWeaponEffects& fx;
  eng::GameObject* wall = nullptr;
  eng::GameObject* animal = nullptr;
};

TEST_F(EffectsTest, ImpactsPuffBloodOnCreaturesAndDustElsewhere) {
  fx.ImpactEffects(animal->get_component<eng::Collider>(), {3, 1, 7.5f}, false, false, {0, 0, -1});
  EXPECT_GT(particles("Blood Impact"), 0);
  EXPECT_EQ(particles("Dust Impact"), 0);
  fx.ImpactEffects(wall->get_component<eng::Collider>(), {0, 1, 9.5f}, false, false, {0, 0, -1});
  EXPECT_GT(particles("Dust Impact"), 0);
}

TEST_F(EffectsTest, MarksStayOnHardSurfacesUpToTheirLimit) {
  fx.maxBulletMarks = 3;
  fx.BulletMarks(hit_on(*animal, {3, 1, 7.5f}), false);  // creatures bleed, they are not marked
  fx.BulletMarks(hit_on(*wall, {0, 1, 9.5f}), true);     // a blade leaves none
  EXPECT_EQ(fx.mark_count(), 0);
  // Marks go down at x = 0, 0.5, 1, 1.5 and 2. With a limit of 3, the last two take over the marks
  // at 0 and 0.5.
  for (int i = 0; i < 5; ++i) fx.BulletMarks(hit_on(*wall, {i * 0.5f, 1, 9.5f}), false);
  EXPECT_EQ(fx.mark_count(), 3);  // the oldest were taken again
  // Each sits on the wall's face, riding with it.
  for (eng::GameObject* c : wall->children()) {
    // The mark sits 1 cm in front of the face: 9.5 - 0.01 = 9.49.
    EXPECT_NEAR(c->transform().position().z, 9.49f, 1e-3f);
    EXPECT_GE(c->transform().position().x, 1.0f - 1e-3f);  // the marks at 0 and 0.5 moved on
  }
  EXPECT_EQ(wall->child_count(), 3);
}

TEST_F(EffectsTest, TracersFlyFromTheirStart) {
  int before = 0;
  for (auto* t : engine.find_objects_of_type<eng::Tracer>()) (void)t, ++before;
  fx.BulletTracers({0, 0, 1}, {0, 1.6f, 0.5f}, 80.0f, 0.0f, true);
  fx.BulletTracers({0, 0, 0}, {0, 1.6f, 0.5f}, 80.0f, 0.0f, true);  // no direction: none
  auto tracers = engine.find_objects_of_type<eng::Tracer>();
  // Exactly one more tracer, so the call without a direction added none. This has to stop the test
  // on failure, because back() on an empty list is undefined.
  ASSERT_EQ(static_cast<int>(tracers.size()), before + 1);
  EXPECT_EQ(tracers.back()->origin, glm::vec3(0, 1.6f, 0.5f));
  EXPECT_FLOAT_EQ(tracers.back()->range, 80.0f);
}

}  // namespace
