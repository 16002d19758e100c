/*
 * Turns animation state changes into sound calls: entering a state plays animalSoundType and
 * leaving it stops the same type. Both handlers look up the manager afresh and do nothing without
 * one, then branch on isPlayerAnimator to choose the player's sounds or those of the animal's
 * kind.
 */
#include "game/animals/AnimalSoundPlayer.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "game/animals/Animal.h"

namespace {

// The animal whose animation this is: on the controller's object or above
// it (a model under the animal's root).
const Animal* AnimalOf(const eng::Animator& animator) {
  return animator.game_object().get_component_in_parent<Animal>();
}

}  // namespace

void AnimalSoundPlayer::on_state_enter(eng::Animator& animator, const eng::StateInfo&, int) {
  AnimalSoundManager* manager = AnimalSoundManager::Instance;
  if (!manager) return;
  if (isPlayerAnimator) {
    manager->playPlayerSound(animalSoundType);
  } else if (const Animal* animal = AnimalOf(animator)) {
    manager->playSound(animal->animalName, animalSoundType);
  }
}

void AnimalSoundPlayer::on_state_exit(eng::Animator& animator, const eng::StateInfo&, int) {
  AnimalSoundManager* manager = AnimalSoundManager::Instance;
  if (!manager) return;
  if (isPlayerAnimator) {
    manager->stopPlayerSound(animalSoundType);
  } else if (const Animal* animal = AnimalOf(animator)) {
    manager->stopSound(animal->animalName, animalSoundType);
  }
}
