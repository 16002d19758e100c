// The safari levels of the gameplay scene. Each level is a LevelInfo record:
// its map object, where the player and the vehicle start, how many minutes it
// lasts and which animals must be killed. The controller sets the chosen
// level up when the objective is accepted, counts the kills the animals
// report, and completes the level through the GameController when every
// target is met.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/common/GameTypes.h"
#include "game/economy/Items_.h"

class Animal;
namespace eng {
class AudioSource;
class Camera;
}  // namespace eng

struct AnimalsToKill {
  AnimalName animalType = AnimalName::Gazelle;
  int countOfAnimalsToKill = 1;  // kills still needed, counted down in play
  int totalAnimals = 0;          // the starting count, set when the level starts
};

struct LevelInfo {
  std::string levelDetail;
  eng::Ref<eng::GameObject> playerTransform;
  eng::Ref<eng::GameObject> playerVehicleTransform;
  float timeInMinutes = 1.0f;
  eng::Ref<eng::GameObject> levelObject;
  std::vector<eng::Ref<eng::GameObject>> objectsToEnable;
  std::vector<AnimalsToKill> animalsToKill;
  std::string objectiveTextLines, gamePlayHelpText, gamePlayLocalizedText;
  std::string objectiveLocalizedText;
  // False for a level the level file refused: the hunt does not start it.
  bool available = true;
};

struct RoamingAnimal {
  AnimalName animalName = AnimalName::Gazelle;
  eng::Ref<eng::GameObject> animal;  // the template to spawn
};

class SafariController : public eng::Component {
 public:
  static SafariController* Instance;

  std::vector<LevelInfo> levelInfo;  // level n is element n - 1
  eng::Ref<eng::GameObject> player;
  std::vector<eng::Ref<eng::GameObject>> playerVehicles;
  // The garage's store item of each vehicle, in playerVehicles' order: a
  // stored vehicle the player does not own (a store edited by hand, or a
  // purchase lost with a renamed item) is not driven; the first is. A
  // vehicle without an entry here is always the player's.
  struct VehicleItem {
    std::string name;
    Item_to_Pick unlock = Item_to_Pick::simple;
  };
  std::vector<VehicleItem> playerVehicleItems;
  std::vector<RoamingAnimal> opponentAnimalsArray;
  std::string animalsToKillTag = "AnimalsToKill";
  std::string trafficAnimalsTag = "TrafficAnimals";
  // The chosen level: an element of levelInfo (a record shared with the
  // quest panel), null while the scene has no levels.
  LevelInfo* selectedLevelInfo = nullptr;
  int selectedLevel = 0;
  bool AreAllTasksCompleted = true;
  eng::Ref<eng::GameObject> currentSelectedVehicle;
  eng::Ref<eng::GameObject> HeadShotText;
  eng::Ref<eng::GameObject> GameFailedScreen;
  // Declared by the scene data; nothing reads them.
  float screensDelay = 1.0f;
  float gameCompleteCoins = 1500.0f;

  void animalDied(Animal& diedAnimal);
  void startAnimationFinished();
  void objectiveOkButton();
  void characterChanged(eng::GameObject* newPlayer);
  bool checkForAllTaskCompletion();
  eng::GameObject* getOpponentAnimal(AnimalName name) const;
  eng::GameObject* getRandomOpponent();
  void headShotText();
  void GameFailed();
  void TimesUp() {}

  // The animals this level spawned (targets first), for tests and the
  // scripted player.
  const std::vector<eng::Ref<eng::GameObject>>& spawnedAnimals() const { return spawned; }

  const eng::MethodTable* methods() const override;

 protected:
  void awake() override;
  void start() override;
  void on_destroy() override;

 private:
  void initLevel();
  // The stored level and vehicle: selectedLevel, selectedLevelInfo and
  // currentSelectedVehicle.
  void ChooseFromStore();
  void GameCompleted();
  // The stored level, clamped into the list (a hand-edited store).
  int StoredLevelIndex() const;
  int StoredVehicleIndex() const;
  void SpawnAt(eng::GameObject& point, eng::GameObject* animalTemplate);
  // Whether the level still needs a kill of this kind.
  bool IsWanted(AnimalName kind) const;
  // Markers on the minimap for the spawned animals still wanted, none for the rest.
  void ShowTargetsOnMap();

  std::vector<eng::Ref<eng::GameObject>> spawned;
  // The level has been completed: a kill beyond its targets (a second kill
  // shot, a roaming animal of a wanted kind) does not complete it again.
  bool completed_ = false;
};

// The opening camera sequence's owner: plays it, or asks for the objective
// at once when the level has none.
class AnimController : public eng::Component {
 public:
  static AnimController* Instance;

  bool playAnimation = false;
  bool isPlayingAnimation = false;
  eng::Ref<eng::Camera> thirdPersonCamera;
  std::vector<eng::Ref<eng::GameObject>> objectsToEnableWhileAnimation;
  std::vector<eng::Ref<eng::GameObject>> objectsToDisableWhileAnimation;
  eng::Ref<eng::GameObject> joystick;
  std::vector<eng::Ref<eng::AudioSource>> soundToStopWhileAnimation;

  void showStartAnimation();
  void AnimationFinished(CameraAnimationStates state);
  void SkipCurrentAnimation();
  void manageObjectsVisibility(bool visible);

  const eng::MethodTable* methods() const override;

 protected:
  void awake() override;
  void start() override;
  void on_destroy() override;
};
