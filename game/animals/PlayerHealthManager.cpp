#include "game/animals/PlayerHealthManager.h"

#include <cmath>

#include "engine/core/log.h"

PlayerHealthManager* PlayerHealthManager::Instance = nullptr;

void PlayerHealthManager::getDamaged(const kit::DamageValues& values) {
  if (!std::isfinite(values.amount) || values.amount < 0.0f) {
    eng::log::warn("PlayerHealthManager: a blow of {} ignored", values.amount);
    return;
  }
  ++blowsTaken;
  eng::log::info("player struck by an animal: {:.0f} (blow {})", values.amount, blowsTaken);
  onPlayerHit.raise(values.amount);
}
