// Where the animals' blows reach the player: on foot, his first-person
// controller's hit points; as the character, the character's health; with
// neither set up, a blow is only counted.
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
  manager.Player_Health_Dec_Val = 12.0f;
  std::vector<float> heard;
  manager.onPlayerHit.subscribe([&](float a) { heard.push_back(a); });
  frames(1);
  const float full = fps.hitPoints;

  manager.Land_Blow(12.0f);
  EXPECT_FLOAT_EQ(fps.hitPoints, full - 12.0f);
  EXPECT_EQ(manager.Fps_Player.get(), &rig);

  rig.set_active(false);  // the player is the character now, who has no health here
  manager.Land_Blow(12.0f);
  EXPECT_FLOAT_EQ(fps.hitPoints, full - 12.0f);
  EXPECT_EQ(manager.blowsTaken, 2);
  EXPECT_EQ(heard, (std::vector<float>{12.0f, 12.0f}));
}

}  // namespace
