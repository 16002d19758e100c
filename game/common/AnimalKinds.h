// How each kind of hunted animal behaves: its nature, how fast it walks and
// runs, and how hard and how far it strikes. The one place these are set:
// the hunt's animal templates are made from it.
//
// Harmful kinds close on the player within 30 m at their run speed and
// strike once a second while he is in reach; the player outruns none of
// them on foot (he walks 4, sprints 7 m/s), so a level with hunters in it
// is lost by standing still and won by shooting first: a rifle stops any of
// them in five hits, from well beyond the 30 m at which they notice him.
#pragma once

#include <optional>
#include <span>

#include "game/common/GameTypes.h"

struct AnimalKindInfo {
  AnimalName name = AnimalName::Gazelle;
  AnimalNature nature = AnimalNature::Calmful;
  bool veryFearFull = false;  // bolts at once and runs a quarter faster
  float walk = 1.5f;          // m/s, grazing and returning
  float run = 7.0f;           // m/s, chasing and fleeing
  float attack = 0.0f;        // damage of one strike (harmful kinds)
  float reach = 1.2f;         // metres beyond the front of its body
};

// Every kind the hunt spawns, in the quest panel's order.
std::span<const AnimalKindInfo> AnimalKinds();
// The entry for `name`, none for a kind the hunt does not spawn.
std::optional<AnimalKindInfo> AnimalKindOf(AnimalName name);

// How each kind of the survival hunt moves and strikes (its "Flesh"
// animals walk their patrols, run at the hunter or from him, and strike
// within `reach`); the cheetah and the hippo, which only the survival
// counters name, are here too.
struct SurvivalKindInfo {
  SurvivalKind kind = SurvivalKind::Deer;
  float walk = 1.5f;   // m/s, patrolling
  float run = 6.0f;    // m/s, chasing or fleeing
  float blow = 0.0f;   // damage of one blow to the hunter (0: it never strikes)
  float reach = 2.0f;  // metres: it strikes within this of the hunter
};

// Every survival kind, in SurvivalKind's order.
std::span<const SurvivalKindInfo> SurvivalKinds();
const SurvivalKindInfo& SurvivalKindOf(SurvivalKind kind);
