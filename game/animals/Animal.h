// The game's animal: the animal kit's body and legs plus what the hunt adds
// to it — its kind and nature, its life and defence, the kill-shot flag, the
// health bar above it and the report of its death to the level.
//
// A hit from a weapon comes through the kit's damage entries:
//
//   if (root.compare_tag("Animal"))
//     if (auto* a = root.get_component<Animal>()) a->damage(glm::vec3(0, 1, 0), 20.0f);
//
// Each accepted hit takes (amount − defense) off `life`, never less than
// nothing: a defence above the hit's amount blocks it, it does not heal.
// Below 21 the animal is ready for the sniper's kill shot; below 5 it dies.
// The kill shot itself kills through set_death(true) (or Die()).
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/common/GameTypes.h"
#include "kits/animal/animal.h"

class Animal : public kit::Animal {
 public:
  // Life below this makes the animal ready for a kill shot.
  static constexpr float kKillShotLife = 21.0f;
  // Life below this kills it.
  static constexpr float kDeathLife = 5.0f;

  AnimalName animalName = AnimalName::Gazelle;
  AnimalNature animalNature = AnimalNature::Calmful;
  bool veryFearFullAnimal = false;
  bool shouldLookAtPlayer = false;

  float life = 100.0f;
  // Taken off every hit's amount.
  float defense = 0.0f;
  // Hits are ignored while set. (The seconds during which hits are ignored
  // after one is the kit's damage_delay(), 0.75 by default.)
  bool inmune = false;
  // Set once life falls below 21; the sniper's kill shot is offered only
  // for such an animal. A hit on a dead animal clears it.
  bool isreadyforkillshot = false;
  // The bar's fill, whose horizontal scale is the share of life left: child
  // 1 of the first direct child tagged "HealthBar", found at start.
  eng::Ref<eng::GameObject> healthBar;
  // The life a full bar stands for: `life` at start.
  float totalHealth = 100.0f;
  // Kept for the kit; no rule of the hunt reads them.
  bool isPerformingAction = false;
  bool hasDiedInWater = false;

  using kit::Animal::damage;  // the centre-to-centre entry
  bool damage(glm::vec3 direction, float amount) override;

  // Kills the animal now: the death sequence, then the kill report.
  void Die() { set_death(true); }

  void hash_state(eng::StateHasher& h) const override;

 protected:
  void start() override;
  void died() override;
};
