#include "game/common/AnimalKinds.h"

namespace {

using N = AnimalNature;

// clang-format off
// kind                    nature      very   walk  run    attack reach
const AnimalKindInfo kKinds[] = {
    {AnimalName::Gazelle,   N::Fearful, true,  1.6f, 11.0f, 0.0f,  1.0f},
    {AnimalName::Zebra,     N::Fearful, false, 1.5f, 9.0f,  0.0f,  1.0f},
    {AnimalName::Giraffe,   N::Calmful, false, 1.4f, 7.5f,  0.0f,  1.0f},
    {AnimalName::Buffalo,   N::Harmful, false, 1.3f, 7.0f,  15.0f, 1.4f},
    {AnimalName::Lion,      N::Harmful, false, 1.5f, 9.5f,  12.0f, 1.2f},
    {AnimalName::Lioness,   N::Harmful, false, 1.6f, 10.0f, 10.0f, 1.2f},
    {AnimalName::Tiger,     N::Harmful, false, 1.5f, 9.5f,  14.0f, 1.2f},
    {AnimalName::Hyena,     N::Harmful, false, 1.7f, 8.5f,  6.0f,  1.0f},
    {AnimalName::Elephant,  N::Harmful, false, 1.2f, 5.5f,  25.0f, 1.8f},
    {AnimalName::Rhino,     N::Harmful, false, 1.3f, 7.0f,  18.0f, 1.4f},
    {AnimalName::Horse1,    N::Fearful, false, 1.7f, 10.0f, 0.0f,  1.0f},
    {AnimalName::Gorilla,   N::Harmful, false, 1.0f, 5.0f,  12.0f, 1.2f},
    {AnimalName::Crocodile, N::Harmful, false, 0.8f, 4.0f,  16.0f, 1.2f},
    {AnimalName::Leopard,   N::Harmful, false, 1.6f, 10.5f, 10.0f, 1.2f},
};
// clang-format on

using K = SurvivalKind;

// The survival hunt's kinds run slower than the safari's: a patrol that
// charges from 20 m must leave a hunter on foot the time for his shots.
// clang-format off
// kind                walk  run   blow   reach
const SurvivalKindInfo kSurvivalKinds[kSurvivalKindCount] = {
    {K::Deer,     1.6f, 9.0f, 0.0f,  2.0f},
    {K::Giraffe,  1.4f, 6.5f, 0.0f,  2.5f},
    {K::Zebra,    1.5f, 8.0f, 0.0f,  2.2f},
    {K::Lion,     1.5f, 6.0f, 10.0f, 2.6f},
    {K::Lioness,  1.6f, 6.5f, 8.0f,  2.4f},
    {K::Cheetah,  1.8f, 7.5f, 6.0f,  2.3f},
    {K::Tiger,    1.5f, 6.0f, 10.0f, 2.6f},
    {K::Buffalo,  1.3f, 5.5f, 12.0f, 2.8f},
    {K::Hippo,    1.0f, 4.5f, 14.0f, 3.0f},
    {K::Elephant, 1.2f, 4.5f, 16.0f, 3.6f},
    {K::Hyena,    1.7f, 6.5f, 5.0f,  2.2f},
    {K::Gorilla,  1.0f, 4.5f, 10.0f, 2.4f},
    {K::Stego,    1.0f, 4.0f, 12.0f, 3.4f},
    {K::Dino,     1.6f, 6.0f, 14.0f, 3.2f},
};
// clang-format on

}  // namespace

// The span points into the static table, so nothing is copied and it stays valid for the whole
// run.
std::span<const AnimalKindInfo> AnimalKinds() {
  return kKinds;
}

// Returns a copy of the first matching row. Cougar has no row, for example, and gives nullopt.
std::optional<AnimalKindInfo> AnimalKindOf(AnimalName name) {
  for (const AnimalKindInfo& k : kKinds)
    if (k.name == name) return k;
  return std::nullopt;
}

std::span<const SurvivalKindInfo> SurvivalKinds() {
  return kSurvivalKinds;
}

const SurvivalKindInfo& SurvivalKindOf(SurvivalKind kind) {
  return kSurvivalKinds[static_cast<int>(kind)];
}
