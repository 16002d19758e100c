// The "Flesh" animal's patrol, chase and attack on the 40 m test field: its
// points in order or at random, the chase inside its area, the attack
// within Stoping_Distance and its one-metre hysteresis, one blow a second,
// no attack during a hit reaction, and the control switch choosing whom it
// goes for, and its blow landing on the body in control with no health
// manager in the scene.
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/transform.h"
#include "game/animals/FPS_Player_Health.h"
#include "game/animals/Health_Bar_Decreas.h"
#include "game/animals/Rendom_NevMesh.h"
#include "game/flow/GameController.h"
#include "kits/animal/animal_fixture.h"
#include "kits/fps/fps_movement.h"
#include "kits/player/first_person_player.h"

namespace {

class RendomNevMeshTest : public test::AnimalTest {
 protected:
  // The survival hunt's two bodies and the bar of the character's health;
  // no PlayerHealthManager: the walker's blows do not go through one. The
  // hunt opens on the character, the first-person player put away.
  RendomNevMeshTest() {
    character = &make("ThirdPersonController (Player)");
    fps = &make("FPS Player");
    fpsPlayer = &fps->add_component<kit::FirstPersonPlayer>();
    character->transform().set_position({15, 0, 15});
    fps->transform().set_position({-15, 0, 15});
    fps->set_active(false);
    characterHealth = &make("GameManager").add_component<FPS_Player_Health>();
  }

  Rendom_NevMesh& flesh(glm::vec3 at, std::vector<glm::vec3> patrol = {}) {
    auto& o = make("LionSV");
    o.set_tag("Flesh");
    o.transform().set_position(at);
    auto& animator = o.add_component<eng::Animator>();
    for (const char* b : {"walk", "attack", "idle", "getHit"})
      animator.add_parameter(b, eng::ParamType::Bool);
    o.add_component<eng::NavMeshAgent>().set_speed(5.0f);
    health = &o.add_component<Health_Bar_Decreas>();
    auto& walker = o.add_component<Rendom_NevMesh>();
    walker.Is_Simple_Patrol = true;
    walker.Stoping_Distance = 3.0f;
    walker.Player_Health_Dec_Val = 10.0f;
    walker.Fps_Player = fps;
    walker.Character_Player = character;
    walker.fps_health_for_Simple_Chrt = characterHealth;
    for (glm::vec3 p : patrol) {
      auto& point = make("Point");
      point.transform().set_position(p);
      walker.points.emplace_back(point);
    }
    return walker;
  }
  static bool attacking(const Rendom_NevMesh& w) {
    return w.attack_Status && w.game_object().get_component<eng::Animator>()->get_bool("attack");
  }

  // Blows the character has taken: each takes a fixed step off his health.
  int blows() const {
    return int(
        std::lround((100.0f - characterHealth->hit_val) / FPS_Player_Health::kCharacterBlow));
  }

  eng::GameObject* character = nullptr;
  eng::GameObject* fps = nullptr;
  kit::FirstPersonPlayer* fpsPlayer = nullptr;
  FPS_Player_Health* characterHealth = nullptr;
  Health_Bar_Decreas* health = nullptr;
};

TEST_F(RendomNevMeshTest, ASimplePatrolVisitsItsPointsInOrderAndLoops) {
  auto& w = flesh({-10, 0, -10}, {{-10, 0, -4}, {-4, 0, -4}, {-4, 0, -10}});
  std::vector<glm::vec3> heading;
  // At most 20 s of frames; the three 6 m legs take about 3.6 s at 5 m/s.
  for (int i = 0; i < 20 * 60 && heading.size() < 4; ++i) {
    frames(1);
    glm::vec3 d = w.agent->destination();
    // A shift of half a metre or less counts as the same point, so small corrections of the
    // destination add no entry.
    if (heading.empty() || glm::distance(d, heading.back()) > 0.5f) heading.push_back(d);
  }
  ASSERT_EQ(heading.size(), 4u);
  const glm::vec3 expected[] = {{-10, 0, -4}, {-4, 0, -4}, {-4, 0, -10}, {-10, 0, -4}};
  for (size_t i = 0; i < 4; ++i) EXPECT_LT(distance_xz(heading[i], expected[i]), 0.3f) << i;
  EXPECT_TRUE(w.current_status);
}

TEST_F(RendomNevMeshTest, InsideItsAreaItChasesAttacksWithHysteresisAndDealsABlowASecond) {
  auto& w = flesh({0, 0, 0}, {{-10, 0, -10}, {10, 0, -10}});
  frames(2);
  ASSERT_EQ(w.player_.get(), character);  // "chrt" at start
  character->transform().set_position({12, 0, 0});
  frames(30);
  EXPECT_TRUE(w.current_status) << "outside its area it only patrols";

  w.movement = true;
  ASSERT_TRUE(run_until([&] { return attacking(w); }, 6));
  EXPECT_LT(distance_xz(w.transform().position(), {12, 0, 0}), 3.0f);
  EXPECT_FALSE(w.agent->enabled());
  frames(int(2.5 * 60));
  EXPECT_EQ(blows(), 2);

  // Between Stoping_Distance and one metre beyond, the attack holds; beyond, it chases again.
  const glm::vec3 at = w.transform().position();
  struct Step {
    float gap;
    bool attack;
  } const steps[] = {{3.5f, true}, {3.9f, true}, {4.2f, false}, {2.0f, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.gap);
    character->transform().set_position(at + glm::vec3(s.gap, 0, 0));
    frames(1);
    EXPECT_EQ(w.attack_Status, s.attack);
    w.transform().set_position(at);
  }

  // Out of its area: back on patrol, agent on.
  w.movement = false;
  frames(2);
  EXPECT_TRUE(w.current_status);
  EXPECT_FALSE(w.attack_Status);
  EXPECT_TRUE(w.agent->enabled());
}

TEST_F(RendomNevMeshTest, InAHitReactionItDoesNotStartAnAttack) {
  auto& w = flesh({0, 0, 0});
  w.movement = true;
  health->getHit_ = false;
  character->transform().set_position({2, 0, 0});
  frames(60);
  EXPECT_FALSE(w.attack_Status);
  EXPECT_EQ(blows(), 0);
  health->getHit_ = true;
  frames(2);
  EXPECT_TRUE(w.attack_Status);
}

TEST_F(RendomNevMeshTest, TheControlSwitchChoosesWhomItGoesForUntilItIsDisabled) {
  auto& w = flesh({0, 0, 0});
  eng::LogCapture log(eng::LogLevel::Info);
  frames(1);
  // Listeners run inside raise(), so the new player can be checked with no frame between.
  GameController::Player_Updated_Info.raise("fps");
  EXPECT_EQ(w.player_.get(), fps);
  EXPECT_TRUE(log.contains("nammm_fps"));
  GameController::Player_Updated_Info.raise("chrt");
  EXPECT_EQ(w.player_.get(), character);
  w.Fps_Player = nullptr;  // an unset form is not taken
  GameController::Player_Updated_Info.raise("fps");
  EXPECT_EQ(w.player_.get(), character);
  // Set again before the switch-off, so that a null form cannot be the reason the next event
  // changes nothing.
  w.Fps_Player = fps;
  w.set_enabled(false);
  GameController::Player_Updated_Info.raise("fps");
  EXPECT_EQ(w.player_.get(), character);
}

TEST_F(RendomNevMeshTest, NoPointsNoAgentOrNoPlayerDoNotStopTheScene) {
  auto& w = flesh({0, 0, 0});
  w.movement = true;
  frames(30);
  EXPECT_TRUE(w.current_status);  // the player is 21 m off
  auto& bare = make("Bare").add_component<Rendom_NevMesh>();
  bare.movement = true;
  frames(30);
  EXPECT_TRUE(bare.current_status);
  bare.Character_Player = character;
  bare.fps_health_for_Simple_Chrt = characterHealth;
  bare.Update_Player_Info("chrt");
  character->transform().set_position({1, 0, 0});
  frames(3 * 60);  // it attacks with nothing to walk or animate
  EXPECT_TRUE(bare.attack_Status);
  EXPECT_GE(blows(), 2);
}

TEST_F(RendomNevMeshTest, ItsBlowLandsOnTheBodyInControlWithoutAHealthManager) {
  // Two blows in 2.5 s: on foot the walker's own damage each, as the
  // character the character's fixed step (the two bodies share one health).
  struct Case {
    const char* what;
    bool onFoot;
    float loss;
  } const cases[] = {{"as the character", false, 2 * FPS_Player_Health::kCharacterBlow},
                     {"on foot", true, 2 * 15.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::GameObject* body = c.onFoot ? fps : character;
    fps->set_active(c.onFoot);
    character->set_active(!c.onFoot);
    if (fpsPlayer->movement) fpsPlayer->movement->set_enabled(false);  // no ground to walk on
    body->transform().set_position({2, 0, 0});
    auto& w = flesh({0, 0, 0});
    w.Player_Health_Dec_Val = 15.0f;
    w.movement = true;
    frames(1);
    w.Update_Player_Info(c.onFoot ? "fps" : "chrt");
    const float before = characterHealth->hit_val;
    frames(int(2.5 * 60));
    ASSERT_TRUE(w.attack_Status);
    EXPECT_FLOAT_EQ(characterHealth->hit_val, before - c.loss);
    EXPECT_FLOAT_EQ(fpsPlayer->hitPoints, before - c.loss);
    engine.destroy(w.game_object());
    frames(1);
  }
}

}  // namespace
