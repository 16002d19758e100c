/*
 * Passes each strike on unchanged, or drops it without a PlayerHealthManager.
 */
#include "game/animals/Damageable.h"

#include "game/animals/PlayerHealthManager.h"

void Damageable::getDamaged(const kit::DamageValues& values) {
  if (PlayerHealthManager::Instance) PlayerHealthManager::Instance->getDamaged(values);
}
