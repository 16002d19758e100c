// A state behaviour for the animals' (and the riding player's) attack,
// damaged and death states: entering the state starts the matching sound
// of the scene's AnimalSoundManager, leaving it stops that sound.
//
//   auto& attack = controller->layer(0).add_state("Attack", 1.2f);
//   attack.add_behaviour<AnimalSoundPlayer>(ANIMAL_SOUND_TYPE::Attack);
#pragma once

#include "engine/anim/animator_controller.h"
#include "game/animals/AnimalSoundManager.h"

class AnimalSoundPlayer : public eng::StateMachineBehaviour {
 public:
  AnimalSoundPlayer() = default;
  explicit AnimalSoundPlayer(ANIMAL_SOUND_TYPE type, bool playerAnimator = false)
      : isPlayerAnimator(playerAnimator), animalSoundType(type) {}

  // The state belongs to the player's controller.
  bool isPlayerAnimator = false;
  ANIMAL_SOUND_TYPE animalSoundType = ANIMAL_SOUND_TYPE::Attack;

  void on_state_enter(eng::Animator& animator, const eng::StateInfo& state, int layer) override;
  void on_state_exit(eng::Animator& animator, const eng::StateInfo& state, int layer) override;
};
