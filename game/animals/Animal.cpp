/*
 * Applies hits to the animal's life on top of the kit's own damage handling, and reports the death
 * to the level. A hit passes the death, immunity and delay checks, then armour, then the kit;
 * life, flags and bar change only once the kit has accepted it.
 */
#include "game/animals/Animal.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/state_hash.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "game/flow/SafariController.h"
#include "kits/minimap/minimap.h"

void Animal::start() {
  kit::Animal::start();
  healthBar = nullptr;
  for (eng::GameObject* child : game_object().children()) {
    if (!child->compare_tag("HealthBar")) continue;
    // Child 1 is the fill, because the bar is built with its dark back first.
    healthBar = child->child(1);
    break;
  }
  totalHealth = life;
}

bool Animal::damage(glm::vec3 direction, float amount) {
  if (death()) {
    isreadyforkillshot = false;
    return false;
  }
  if (taking_damage() || inmune) return false;
  // The kit refuses (and logs) a hit that is not finite or is negative.
  if (!std::isfinite(amount) || amount < 0.0f) return kit::Animal::damage(direction, amount);
  // Armour blocks what it can; a hit never heals.
  const float dealt = std::max(0.0f, amount - defense);
  // Listeners of on_damage run before the subtraction below, so they still see the old life.
  if (!kit::Animal::damage(direction, dealt)) return false;  // raises on_damage(dealt)
  life -= dealt;
  if (life < kKillShotLife) isreadyforkillshot = true;
  set_action_number(kCancelAction);
  // One hit can cross both limits: life 24 less 20 leaves 4, which raises the kill-shot flag above
  // and clears it again here.
  if (life < kDeathLife) {
    set_death(true);
    isreadyforkillshot = false;
  }
  if (healthBar) {
    eng::Transform& fill = healthBar->transform();
    glm::vec3 scale = fill.local_scale();
    scale.x = totalHealth > 0.0f ? std::clamp(life / totalHealth, 0.0f, 1.0f) : 0.0f;
    fill.set_local_scale(scale);
  }
  return true;
}

void Animal::died() {
  eng::Component* marker =
      minimap_marker ? minimap_marker.get() : game_object().get_component<kit::MinimapMarker>();
  if (marker) engine().destroy(*marker);
  minimap_marker = nullptr;
  if (healthBar)
    if (eng::GameObject* bar = healthBar->parent()) bar->set_active(false);
  if (SafariController::Instance) SafariController::Instance->animalDied(*this);
}

void Animal::hash_state(eng::StateHasher& h) const {
  kit::Animal::hash_state(h);
  h.add(life);
  h.add(isreadyforkillshot);
}
