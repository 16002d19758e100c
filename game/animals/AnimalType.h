// An animal's kind kept as a plain record; nothing in the game reads it.
#pragma once

#include "game/common/GameTypes.h"

class AnimalType {
 public:
  AnimalType() = default;
  explicit AnimalType(AnimalName kind) : animalTypeEnum(kind) {}

 private:
  [[maybe_unused]] AnimalName animalTypeEnum = AnimalName::Gazelle;
};
