/*
 * Runs a safari level from the opening camera sequence to the last counted kill. AnimController
 * hides the play objects, hands over to the camera animation, and on its end calls
 * startAnimationFinished, which shows the objective. Confirming that runs initLevel, which places
 * the player, the vehicle and the animals and starts the timer. Each death then comes to
 * animalDied, which counts down the level's targets, updates the quest panel and the map, and
 * reports completion to GameController. The targets' counts live in levelInfo and are changed in
 * place through selectedLevelInfo.
 */
#include "game/flow/SafariController.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/camera.h"
#include "game/animals/Animal.h"
#include "game/animals/AnimalSpawnTransformPoint.h"
#include "game/common/UtilityFunctions.h"
#include "game/flow/CameraMovementController.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/QuestManager.h"
#include "game/flow/Timer.h"
#include "game/vehicles/CharacterSwitcher.h"
#include "kits/minimap/minimap.h"

SafariController* SafariController::Instance = nullptr;

const eng::MethodTable* SafariController::methods() const {
  static const eng::MethodTable table{
      {"headShotText", &SafariController::headShotText},
      {"GameFailed", &SafariController::GameFailed},
      {"TimesUp", &SafariController::TimesUp},
      {"objectiveOkButton", &SafariController::objectiveOkButton},
      {"startAnimationFinished", &SafariController::startAnimationFinished},
  };
  return &table;
}

// The level and the vehicle are chosen when the controller is created: the
// level controller takes the vehicle before its own first frame, which may
// come before this one's. They are chosen again before the first frame, for
// a controller whose levels were filled in after it was made.
void SafariController::awake() {
  Instance = this;
  ChooseFromStore();
}

void SafariController::ChooseFromStore() {
  if (!playerVehicles.empty()) currentSelectedVehicle = playerVehicles[StoredVehicleIndex()];
  selectedLevel = StoredLevelIndex();
  // Points into levelInfo itself, so it has to be taken again whenever the levels are refilled.
  selectedLevelInfo = levelInfo.empty() ? nullptr : &levelInfo[selectedLevel];
}

void SafariController::on_destroy() {
  if (Instance == this) Instance = nullptr;
  // The event belongs to the class and outlives this controller; a handler left in it would be
  // called on a destroyed object.
  CharacterSwitcher::characterSwitcherEvent.remove(this, &SafariController::characterChanged);
}

int SafariController::StoredLevelIndex() const {
  int level = engine().prefs().get_int(PrefsKeys::Level, 1);
  int count = static_cast<int>(levelInfo.size());
  // std::clamp needs its lower bound not above its upper one, so an empty list must leave before
  // it.
  if (count == 0) return 0;
  // With 20 levels, a stored 25 gives level 20 and index 19. Unlike a bad vehicle number, the
  // stored level is left as it is.
  int clamped = std::clamp(level, 1, count);
  if (clamped != level)
    eng::log::warn("SafariController: stored Level {} is outside 1..{}; playing level {}", level,
                   count, clamped);
  return clamped - 1;
}

// A stored vehicle the scene does not have (a store edited by hand, or kept
// from a build with more vehicles) falls back to the first, and the store is
// put right so that it names a vehicle that exists.
int SafariController::StoredVehicleIndex() const {
  auto& prefs = engine().prefs();
  int v = prefs.get_int(PrefsKeys::SelectedVehicle, 0);
  int count = static_cast<int>(playerVehicles.size());
  if (count == 0) return 0;
  // With 3 vehicles, a stored 3 or -1 is reset to 0 in the store as well.
  if (v < 0 || v >= count) {
    eng::log::warn("SafariController: stored SelectedVehicle {} names no vehicle (0..{}); using 0",
                   v, count - 1);
    prefs.set_int(PrefsKeys::SelectedVehicle, 0);
    return 0;
  }
  // A vehicle without an entry in playerVehicleItems skips the ownership test and can be driven.
  if (static_cast<size_t>(v) < playerVehicleItems.size()) {
    const VehicleItem& item = playerVehicleItems[static_cast<size_t>(v)];
    // The unlock kind decides which key counts: coins look at the item's cash key, rewarded at its
    // video key, and simple needs neither.
    const bool owned = item.unlock == Item_to_Pick::simple ||
                       (item.unlock == Item_to_Pick::coins &&
                        prefs.get_int(PrefsKeys::ItemCash(item.name)) == 1) ||
                       (item.unlock == Item_to_Pick::rewarded &&
                        prefs.get_int(PrefsKeys::ItemVideo(item.name)) == 1);
    if (!owned) {
      // Kept in the store: once bought, the choice stands again.
      eng::log::warn("SafariController: stored vehicle {} ({}) is not unlocked; driving vehicle 0",
                     item.name, v);
      return 0;
    }
  }
  return v;
}

void SafariController::start() {
  ChooseFromStore();
  CharacterSwitcher::characterSwitcherEvent.add(this, &SafariController::characterChanged);
  // A refused level has nothing to hunt: it would end at once in a game
  // over without a word. Back to the choice of levels, which shows it locked.
  if (selectedLevelInfo && !selectedLevelInfo->available) {
    eng::log::error(
        "SafariController: level {} is not available (refused by the level file); "
        "back to the level selection",
        selectedLevel + 1);
    engine().load_scene("LevelSelection2");
  }
}

void SafariController::startAnimationFinished() {
  if (!GameController::Instance) return;
  // The level was already chosen in awake(), so this can run before this controller's own start().
  if (selectedLevelInfo)
    GameController::Instance->showLocalizedObjective(selectedLevelInfo->objectiveLocalizedText);
  else
    GameController::Instance->showObjective(std::string());
}

void SafariController::objectiveOkButton() {
  initLevel();
  if (selectedLevelInfo && !selectedLevelInfo->available) return;
  // Only refreshes AreAllTasksCompleted; the result is not used here to end the level.
  checkForAllTaskCompletion();
}

// The copy is switched on explicitly, so the template itself may stay inactive in the scene. It is
// also remembered in spawned, the list ShowTargetsOnMap goes through.
void SafariController::SpawnAt(eng::GameObject& point, eng::GameObject* animalTemplate) {
  if (!animalTemplate) return;
  const eng::Transform& at = point.transform();
  eng::GameObject& copy = engine().instantiate(*animalTemplate, at.position(), at.rotation());
  copy.set_active(true);
  spawned.emplace_back(copy);
}

void SafariController::initLevel() {
  if (levelInfo.empty()) {
    eng::log::error("SafariController: the scene has no levels");
    return;
  }
  // Read from the store once more, so the level set up is the one stored at the moment the
  // objective is confirmed.
  selectedLevel = StoredLevelIndex();
  selectedLevelInfo = &levelInfo[selectedLevel];
  LevelInfo& level = *selectedLevelInfo;
  if (!level.available) return;  // never started (see start())

  // Leaves just the selected level's object active, whichever ones the scene had switched on.
  for (size_t i = 0; i < levelInfo.size(); ++i)
    if (levelInfo[i].levelObject)
      levelInfo[i].levelObject->set_active(static_cast<int>(i) == selectedLevel);

  if (Timer::Instance) Timer::Instance->startTimer(level.timeInMinutes);

  for (auto& o : level.objectsToEnable)
    if (o) o->set_active(true);

  if (GameController::Instance && level.playerTransform)
    GameController::Instance->setPlayerTransforms(level.playerTransform->transform());

  if (level.levelObject) {
    // A target point gets the animal it names; a kind missing from opponentAnimalsArray gives
    // null, and SpawnAt skips that point.
    if (eng::GameObject* targets =
            UtilityFunctions::FindChildWithTag(*level.levelObject, animalsToKillTag))
      for (auto* point : targets->get_components_in_children<AnimalSpawnTransformPoint>(true))
        SpawnAt(point->game_object(), getOpponentAnimal(point->animalName));
    // Traffic points ignore their own animalName and take a random entry. Such an animal still
    // counts as a kill when its kind is among the targets.
    if (eng::GameObject* traffic =
            UtilityFunctions::FindChildWithTag(*level.levelObject, trafficAnimalsTag))
      for (auto* point : traffic->get_components_in_children<AnimalSpawnTransformPoint>(true))
        SpawnAt(point->game_object(), getRandomOpponent());
  }

  int v = StoredVehicleIndex();
  for (size_t i = 0; i < playerVehicles.size(); ++i)
    if (playerVehicles[i]) playerVehicles[i]->set_active(static_cast<int>(i) == v);
  // Without vehicles the index is still 0, so the size has to be tested before the element is
  // used.
  if (static_cast<size_t>(v) < playerVehicles.size() && playerVehicles[v]) {
    eng::GameObject& vehicle = *playerVehicles[v];
    if (level.playerVehicleTransform) {
      const eng::Transform& at = level.playerVehicleTransform->transform();
      vehicle.transform().set_pose(at.position(), at.rotation());
    }
    currentSelectedVehicle = vehicle;
    if (auto* source = vehicle.get_component<eng::AudioSource>()) source->play();
  }

  // Keeps the starting count before any kill lowers it: a target of 3 then shows as "0" and "/ 3".
  // It must come before the quest panel is laid out, and the map needs the animals spawned above.
  for (auto& target : level.animalsToKill) target.totalAnimals = target.countOfAnimalsToKill;
  ShowTargetsOnMap();

  if (QuestManager::Instance) QuestManager::Instance->setQuestInCanvas(true);
}

// Counts of zero or below are done. A level without targets, or no level at all, also gives true.
bool SafariController::checkForAllTaskCompletion() {
  AreAllTasksCompleted = true;
  if (selectedLevelInfo)
    for (const auto& target : selectedLevelInfo->animalsToKill)
      if (target.countOfAnimalsToKill > 0) AreAllTasksCompleted = false;
  return AreAllTasksCompleted;
}

void SafariController::animalDied(Animal& diedAnimal) {
  if (selectedLevelInfo) {
    auto& targets = selectedLevelInfo->animalsToKill;
    // Finds the first entry of the kind, so a kind listed twice would have only its first entry
    // counted down.
    auto it = std::find_if(targets.begin(), targets.end(), [&](const AnimalsToKill& t) {
      return t.animalType == diedAnimal.animalName;
    });
    if (it != targets.end()) {
      it->countOfAnimalsToKill -= 1;
      if (QuestManager::Instance) QuestManager::Instance->setQuestInCanvas(false);
      // With two zebras and one gazelle wanted, the second zebra finishes its kind, but the level
      // ends only once the gazelle is down too. A further kill of a finished kind passes this test
      // again, and completed_ in GameCompleted stops the repeat.
      if (it->countOfAnimalsToKill <= 0 && checkForAllTaskCompletion()) GameCompleted();
    }
  }
  // Comes after the count, so the last kill wanted of a kind also takes the markers off its
  // surviving animals.
  ShowTargetsOnMap();
  // A kinematic body is no longer moved by forces or collisions, so the carcass is not pushed
  // about until its delayed removal.
  if (auto* body = diedAnimal.game_object().get_component<eng::Rigidbody>())
    body->set_is_kinematic(true);
  engine().destroy(diedAnimal.game_object(), 10.0);
}

bool SafariController::IsWanted(AnimalName kind) const {
  if (!selectedLevelInfo) return false;
  for (const auto& target : selectedLevelInfo->animalsToKill)
    if (target.animalType == kind && target.countOfAnimalsToKill > 0) return true;
  return false;
}

// The map shows the living animals the level still wants, wherever they
// were spawned (a roaming zebra counts as much as a target one), and
// nothing else: the herds around them would hide the way to the hunt.
void SafariController::ShowTargetsOnMap() {
  for (const auto& o : spawned) {
    // Entries are not taken out of spawned when an animal is removed, so empty references are
    // passed over here.
    if (!o) continue;
    auto* marker = o->get_component<kit::MinimapMarker>();
    auto* animal = o->get_component<Animal>();
    if (!marker || !animal) continue;
    if (!animal->death() && IsWanted(animal->animalName))
      marker->show();
    else
      marker->hide();
  }
}

void SafariController::GameCompleted() {
  // Reports the level as completed at most once in this controller's life.
  if (completed_) return;
  completed_ = true;
  eng::log::info("Game Completed");
  if (GameController::Instance) GameController::Instance->LevelCompleted();
}

void SafariController::characterChanged(eng::GameObject* newPlayer) {
  player = newPlayer;
}

eng::GameObject* SafariController::getOpponentAnimal(AnimalName name) const {
  // The first entry with the name wins.
  for (const auto& entry : opponentAnimalsArray)
    if (entry.animalName == name) return entry.animal.get();
  return nullptr;
}

eng::GameObject* SafariController::getRandomOpponent() {
  if (opponentAnimalsArray.empty()) return nullptr;
  // The index has to stay below the size, so this relies on range() leaving out its upper bound.
  int i = engine().random().range(0, static_cast<int>(opponentAnimalsArray.size()));
  return opponentAnimalsArray[i].animal.get();
}

void SafariController::headShotText() {
  eng::log::info("GameControlesScript");
  if (HeadShotText) HeadShotText->set_active(true);
}

void SafariController::GameFailed() {
  if (GameFailedScreen) GameFailedScreen->set_active(true);
}

// --- AnimController ----------------------------------------------------------

AnimController* AnimController::Instance = nullptr;

const eng::MethodTable* AnimController::methods() const {
  static const eng::MethodTable table{
      {"SkipCurrentAnimation", &AnimController::SkipCurrentAnimation},
      {"showStartAnimation", &AnimController::showStartAnimation},
  };
  return &table;
}

void AnimController::awake() {
  Instance = this;
}

void AnimController::on_destroy() {
  if (Instance == this) Instance = nullptr;
}

// Without an animation the end is reported directly, so the objective still appears and the play
// objects and camera are still switched on.
void AnimController::start() {
  if (playAnimation)
    showStartAnimation();
  else
    AnimationFinished(CameraAnimationStates::START_ANIMATION);
}

void AnimController::showStartAnimation() {
  isPlayingAnimation = true;
  manageObjectsVisibility(false);
  if (thirdPersonCamera) thirdPersonCamera->set_enabled(false);
  for (auto& source : soundToStopWhileAnimation)
    if (source) source->stop();
  // Everything is hidden and the player's camera is off by now; without a camera controller the
  // end has to be reported here, or nothing would bring them back.
  if (CameraMovementController::Instance)
    CameraMovementController::Instance->showCameraAnimation(CameraAnimationStates::START_ANIMATION,
                                                            true);
  else
    AnimationFinished(CameraAnimationStates::START_ANIMATION);
}

// Undoes showStartAnimation. Objects and camera return before the objective is shown, and the
// sounds start last. They are played even when no animation ran to stop them.
void AnimController::AnimationFinished(CameraAnimationStates state) {
  isPlayingAnimation = false;
  manageObjectsVisibility(true);
  if (thirdPersonCamera) thirdPersonCamera->set_enabled(true);
  if (state == CameraAnimationStates::START_ANIMATION && SafariController::Instance)
    SafariController::Instance->startAnimationFinished();
  for (auto& source : soundToStopWhileAnimation)
    if (source) source->play();
}

// Restores nothing itself; without a camera controller the call has no effect.
void AnimController::SkipCurrentAnimation() {
  if (CameraMovementController::Instance)
    CameraMovementController::Instance->skipCurrentAnimation();
}

// The two lists move in opposite directions. An object in both follows the second loop, which runs
// last.
void AnimController::manageObjectsVisibility(bool visible) {
  for (auto& o : objectsToDisableWhileAnimation)
    if (o) o->set_active(visible);
  for (auto& o : objectsToEnableWhileAnimation)
    if (o) o->set_active(!visible);
}
