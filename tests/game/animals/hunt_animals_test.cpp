// The animals and the hunter's voice in the real "GamePlay" scene, built as
// the game builds it: each blow on the hunter plays his hurt cry and his
// death his death cry, on foot and as the character; calm animals stand
// where they were placed, a gazelle he walks up to runs away from him, and
// a hunter who gets away leaves a charging animal standing where it lost him.
#include <gtest/gtest.h>

#include "content/scenes/autoplay.h"
#include "content/scenes/gameplay.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/button.h"
#include "game/animals/Animal.h"
#include "game/animals/AnimalNavigator.h"
#include "game/animals/AnimalSoundManager.h"
#include "game/animals/FPS_Player_Health.h"
#include "game/animals/PlayerHealthManager.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "kits/player/first_person_player.h"
#include "support/hunt_scene.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

class HuntScene : public ::testing::Test {
 protected:
  HuntScene() {
    engine.add_service<eng::AudioSystem>(engine);
    test::register_hunt(engine);
  }

  // Loads the level and accepts its objective as a player does: OK, once
  // the typed text has enabled it. The hunt then goes on in first person.
  void Play(int level) {
    test::start_hunt(engine, level);
    GameController* game = GameController::Instance;
    ASSERT_NE(game, nullptr);
    for (int i = 0; i < 30 * 60; ++i) {
      engine.step(kFrame);
      if (game->ObjectiveDialogue->active_in_hierarchy() && game->ObjectiveDialogue_Ok_Btn->click())
        break;
    }
    ASSERT_FALSE(game->ObjectiveDialogue->active_in_hierarchy())
        << "the objective was not accepted";
    engine.step(kFrame);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.step(kFrame);
  }

  static const PlayerSoundClips& Voice() { return AnimalSoundManager::Instance->playerSoundClips; }
  static bool Hurts() { return Voice().hitSoundAudioSource->is_playing(); }
  static bool Dies() { return Voice().deathSoundAudioSource->is_playing(); }

  eng::Engine engine;
};

TEST_F(HuntScene, ABuffalosBlowsVoiceTheHunterOnFootUntilHisDeathCry) {
  Play(6);  // a buffalo grazes 22 m from the start
  engine.create("AutoHunter").add_component<content::AutoHunter>().ending =
      content::AutoplayEnding::Death;  // he stands and takes it
  PlayerHealthManager& health = *PlayerHealthManager::Instance;
  auto* fps = engine.find_object_of_type<kit::FirstPersonPlayer>();
  ASSERT_NE(fps, nullptr) << "the hunt goes on in first person";
  ASSERT_TRUE(Voice().hitSoundAudioSource && Voice().deathSoundAudioSource);
  EXPECT_FALSE(Hurts());

  int voiced = 0, silent = 0;
  for (int i = 0; i < 90 * 60 && !fps->dead; ++i) {
    const int before = health.blowsTaken;
    Frames(1);
    if (health.blowsTaken == before) continue;
    Frames(1);  // the cry starts as the voice's state is entered
    (Hurts() || Dies() ? voiced : silent)++;
  }
  ASSERT_TRUE(fps->dead) << "the buffalo never killed him";
  EXPECT_EQ(health.blowsTaken, 10);
  EXPECT_EQ(voiced, 10);
  EXPECT_EQ(silent, 0);
  EXPECT_TRUE(Dies());
  EXPECT_FALSE(Hurts()) << "the death cry, not a hurt one, ends it";
}

TEST_F(HuntScene, TheCharactersBlowsAndDeathAreVoicedToo) {
  Play(1);
  GameController::Instance->SwitchControls();  // to the character
  Frames(2);
  auto* bar = engine.find_object_of_type<FPS_Player_Health>();
  ASSERT_NE(bar, nullptr);
  for (int blow = 1; blow <= 10; ++blow) {
    SCOPED_TRACE(blow);
    bar->Normal_Health_Dec();
    Frames(2);
    EXPECT_EQ(Hurts(), blow < 10);
    EXPECT_EQ(Dies(), blow == 10);
    Frames(60);
  }
}

TEST_F(HuntScene, CalmAnimalsStandWhereTheyArePlaced) {
  Play(5);  // a giraffe among gazelles
  std::vector<std::pair<Animal*, glm::vec3>> calm;
  for (Animal* a : engine.find_objects_of_type<Animal>())
    if (a->animalNature == AnimalNature::Calmful) calm.emplace_back(a, a->transform().position());
  ASSERT_FALSE(calm.empty());
  Frames(20 * 60);
  for (auto& [a, at] : calm) {
    SCOPED_TRACE(a->name());
    const glm::vec3 now = a->transform().position();
    EXPECT_LT(glm::distance(glm::vec2(now.x, now.z), glm::vec2(at.x, at.z)), 0.3f);
  }
}

TEST_F(HuntScene, AGazelleBoltsAwayFromTheHunter) {
  Play(1);  // one gazelle near the start
  auto* fps = engine.find_object_of_type<kit::FirstPersonPlayer>();
  ASSERT_NE(fps, nullptr);
  AnimalNavigator* gazelle = nullptr;
  for (AnimalNavigator* legs : engine.find_objects_of_type<AnimalNavigator>())
    if (legs->game_object().get_component<Animal>()->animalName == AnimalName::Gazelle)
      gazelle = legs;
  ASSERT_NE(gazelle, nullptr);
  // He steps up to 6 m of it, on the side it faces away from or not.
  eng::Transform& hunter = fps->game_object().transform();
  const glm::vec3 at = gazelle->transform().position();
  glm::vec3 from = hunter.position() - at;
  from.y = 0.0f;
  from = glm::normalize(from);
  hunter.set_position(at + from * 6.0f + glm::vec3(0, 2, 0));
  for (int i = 0; i < 3 * 60 && !gazelle->fleeing(); ++i) Frames(1);
  ASSERT_TRUE(gazelle->fleeing());
  const glm::vec3 me = hunter.position(), to = gazelle->destination();
  EXPECT_GT(glm::distance(glm::vec2(to.x, to.z), glm::vec2(me.x, me.z)),
            glm::distance(glm::vec2(at.x, at.z), glm::vec2(me.x, me.z)) + 5.0f);
  EXPECT_LT(glm::dot(glm::vec2(to.x - at.x, to.z - at.z), glm::vec2(from.x, from.z)), 0.0f)
      << "it ran past him";
}

TEST_F(HuntScene, AChargingAnimalThatLosesTheHunterStopsWhereItIs) {
  Play(6);  // a buffalo grazes 22 m from the start
  auto* fps = engine.find_object_of_type<kit::FirstPersonPlayer>();
  ASSERT_NE(fps, nullptr);
  AnimalNavigator* charging = nullptr;
  for (int i = 0; i < 20 * 60 && !charging; ++i) {
    Frames(1);
    for (AnimalNavigator* legs : engine.find_objects_of_type<AnimalNavigator>())
      if (legs->chasing()) charging = legs;
  }
  ASSERT_NE(charging, nullptr) << "nothing came for him";
  const glm::vec3 home = charging->home();
  for (int i = 0; i < 10 * 60 && glm::distance(charging->transform().position(), home) < 8.0f; ++i)
    Frames(1);
  // He is carried 60 m off, away from where it came from.
  eng::Transform& hunter = fps->game_object().transform();
  glm::vec3 away = hunter.position() - charging->transform().position();
  away.y = 0.0f;
  away = glm::normalize(away);
  hunter.set_position(hunter.position() + away * 60.0f + glm::vec3(0, 2, 0));
  Frames(60);
  ASSERT_FALSE(charging->chasing());
  const glm::vec3 lost = charging->transform().position();
  ASSERT_GT(glm::distance(lost, home), 5.0f) << "it had not left home";
  Frames(15 * 60);
  const glm::vec3 now = charging->transform().position();
  EXPECT_LT(glm::distance(glm::vec2(now.x, now.z), glm::vec2(lost.x, lost.z)), 0.5f)
      << "it walked on, home or elsewhere";
}

}  // namespace
