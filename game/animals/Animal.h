// The game's animal: the animal kit's body and legs plus what the hunt adds
// to it — its kind, its nature, and the report of its death to the level.
#pragma once

#include "game/common/GameTypes.h"
#include "kits/animal/animal.h"

class Animal : public kit::Animal {
 public:
  AnimalName animalName = AnimalName::Gazelle;
  AnimalNature animalNature = AnimalNature::Calmful;
  bool veryFearFullAnimal = false;
  bool shouldLookAtPlayer = false;

  // Kills the animal now (the hunt's shots end here once its health runs
  // out): the kit's death sequence, then the kill report.
  void Die() { set_death(true); }

 protected:
  void awake() override;

 private:
  void ReportDeath();
};
