#include "game/animals/PlayerHealthManager.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "kits/player/first_person_player.h"

PlayerHealthManager* PlayerHealthManager::Instance = nullptr;

void PlayerHealthManager::getDamaged(const kit::DamageValues& values) {
  if (!std::isfinite(values.amount) || values.amount < 0.0f) {
    eng::log::warn("PlayerHealthManager: a blow of {} ignored", values.amount);
    return;
  }
  ++blowsTaken;
  eng::log::info("player struck by an animal: {:.0f} (blow {})", values.amount, blowsTaken);
  onPlayerHit.raise(values.amount);
  if (!Fps_Player)
    if (auto* fps = engine().find_object_of_type<kit::FirstPersonPlayer>(true))
      Fps_Player = &fps->game_object();
  if (!Fps_Player || !Fps_Player->active_in_hierarchy()) return;
  if (auto* fps = Fps_Player->get_component<kit::FirstPersonPlayer>())
    fps->ApplyDamage(values.amount, &transform(), true);
}
