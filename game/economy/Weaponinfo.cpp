#include "game/economy/Weaponinfo.h"

#include "engine/core/game_object.h"
#include "game/economy/Items_.h"
#include "game/economy/Weaponselection.h"

bool Weaponinfo::IsUnlocked() const {
  return Unlocked || (item && item->Item_Status);
}

// Subscribed as it wakes (before any start of the screen's load), so the
// first change the screen raises already reaches every weapon.
void Weaponinfo::awake() {
  Weaponselection::Change.add(this, &Weaponinfo::OnChange);
}

void Weaponinfo::start() {
  OnChange();
}

void Weaponinfo::on_destroy() {
  Weaponselection::Change.remove(this, &Weaponinfo::OnChange);
}

void Weaponinfo::OnChange() {
  game_object().set_active(Number == Weaponselection::selected_weapon);
}
