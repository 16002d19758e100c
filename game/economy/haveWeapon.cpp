/*
 * Points Instance at the component that woke last, and clears it when that one is destroyed.
 */
#include "game/economy/haveWeapon.h"

haveWeapon* haveWeapon::Instance = nullptr;

void haveWeapon::awake() {
  Instance = this;
}

void haveWeapon::on_destroy() {
  if (Instance == this) Instance = nullptr;
}
