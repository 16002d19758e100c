// What a shot leaves in the air in first person: the muzzle puff and the hot
// barrel's smoke, whichever way the player faces.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/math.h"
#include "engine/render/particles.h"
#include "game/weapons/weapon_fixture.h"

namespace {

class WeaponEffects : public test::WeaponTest {
 protected:
  WeaponEffects() {
    weapon->muzzleFlash = &make("MuzzleFlash");
    weapon->muzzleSmokeOffset = weapon->barrelSmokeOffset = {0.16f, -0.2f, 0.6f};
    puff = &eng::add_particles(make("Weapon Smoke"), eng::ParticlePreset::MuzzleSmoke);
    wisp = &eng::add_particles(make("Barrel Smoke"), eng::ParticlePreset::BarrelSmoke);
    weapon->muzzleSmokeParticles = puff;
    weapon->barrelSmokeParticles = wisp;
  }

  // Where the smoke has gone from where it was born, on average.
  static glm::vec3 drift(const eng::ParticleSystem& smoke, glm::vec3 from) {
    glm::vec3 sum{0.0f};
    for (const auto& p : smoke.particles()) sum += p.position - from;
    return smoke.particle_count() ? sum / static_cast<float>(smoke.particle_count()) : sum;
  }

  eng::ParticleSystem* puff = nullptr;
  eng::ParticleSystem* wisp = nullptr;
};

TEST_F(WeaponEffects, ThePuffLeavesAlongTheBarrelAndTheHotBarrelBreathesUp) {
  settle();
  for (float yaw : {0.0f, 90.0f, 180.0f, 270.0f}) {
    SCOPED_TRACE(testing::Message() << "facing " << yaw);
    look->set_angles(yaw, 0.0f);
    step();
    const glm::vec3 ahead = rig.camera->transform().forward();
    ASSERT_TRUE(weapon->Fire()) << weapon->lastRefusal();
    EXPECT_EQ(puff->particle_count(), 100);
    const glm::vec3 muzzle = puff->transform().position();
    run(0.3);
    EXPECT_GT(glm::dot(drift(*puff, muzzle), ahead), 0.05f) << "away from the eye";
    // The barrel smokes from 0.25 s after the shot, and the wisp rises.
    ASSERT_GT(wisp->particle_count(), 0);
    run(0.6);  // it has stopped smoking
    EXPECT_GT(drift(*wisp, wisp->transform().position()).y, 0.03f);
    run(1.5);  // all of it gone before the next look
    EXPECT_EQ(puff->particle_count() + wisp->particle_count(), 0);
  }
}

}  // namespace
