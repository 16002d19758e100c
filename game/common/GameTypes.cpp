/*
 * Turns animal kinds into names and back through one array indexed by the enum's number.
 */
#include "game/common/GameTypes.h"

#include <array>

namespace {
// The order must follow the enum: Tiger is 7, so its name stands eighth.
constexpr std::array<std::string_view, kAnimalNameCount> kAnimalNames = {
    "Horse1",  "Gazelle", "Gorilla", "Cougar",       "Leopard", "Buffalo",
    "SingleHorseCart",    "Tiger",   "Giraffe",      "Zebra",   "Hyena",
    "Elephant", "Crocodile", "Lion", "Lioness",      "Spider",  "Rhino",
    "Horse2",  "Horse3",  "Horse4",  "Horse5",       "RandomAnimal", "dino",
    "stegosaurus",
};
}  // namespace

std::string_view to_string(AnimalName name) {
  auto i = static_cast<int>(name);
  if (i < 0 || i >= kAnimalNameCount) return {};
  return kAnimalNames[static_cast<size_t>(i)];
}

// The match is exact, case included: "Gazelle" gives 1 as its kind, "gazelle" gives nullopt.
std::optional<AnimalName> animal_name_from_string(std::string_view text) {
  for (int i = 0; i < kAnimalNameCount; ++i) {
    if (kAnimalNames[static_cast<size_t>(i)] == text) return static_cast<AnimalName>(i);
  }
  return std::nullopt;
}
