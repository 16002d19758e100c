/*
 * Keeps one constant table with a row for each huntable kind and hands it out whole, as a view, or
 * one row at a time by name. Both ways read the same rows, so a changed number reaches the callers
 * of either.
 */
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
