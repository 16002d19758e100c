// Where the animals' blows reach the player: on foot, his first-person
// controller's hit points; as the character, only counted (his bar is kept
// by the character's health); a blow that is not a number is refused.
#include <cmath>
#include <limits>
#include <vector>

#include "engine/physics/physics_world.h"
#include "game/animals/PlayerHealthManager.h"
#include "kits/player/first_person_player.h"
#include "support/engine_fixture.h"

namespace {

class PlayerHealthManagerTest : public test::EngineTest {
 protected:
  PlayerHealthManagerTest() { engine.add_service<eng::PhysicsWorld>(engine); }
};

TEST_F(PlayerHealthManagerTest, ABlowLandsOnTheFirstPersonFormOnlyWhileItIsActive) {
  auto& rig = make("FPS Player");
  auto& fps = rig.add_component<kit::FirstPersonPlayer>();
  auto& manager = make("GameManager").add_component<PlayerHealthManager>();  // finds the rig itself
  std::vector<float> heard;
  manager.onPlayerHit.subscribe([&](float a) { heard.push_back(a); });
  frames(1);
  const float full = fps.hitPoints;

  manager.getDamaged({{1, 0, 0}, 12.0f});
  EXPECT_FLOAT_EQ(fps.hitPoints, full - 12.0f);
  EXPECT_EQ(manager.Fps_Player.get(), &rig);

  rig.set_active(false);  // the player is the character now
  manager.getDamaged({{1, 0, 0}, 12.0f});
  EXPECT_FLOAT_EQ(fps.hitPoints, full - 12.0f);

  for (float bad : {std::numeric_limits<float>::quiet_NaN(), -5.0f})
    manager.getDamaged({{0, 0, 0}, bad});
  EXPECT_EQ(manager.blowsTaken, 2);
  EXPECT_EQ(heard, (std::vector<float>{12.0f, 12.0f}));
}

}  // namespace
