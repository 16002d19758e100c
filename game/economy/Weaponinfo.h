// One weapon on the weapon selection screen: the object showing its model,
// its place in the list (`Number`, from 0, the order of the weapon file)
// and what the screen shows of it. Only the object whose Number is the
// screen's `selected_weapon` is shown; it follows every change.
//
// A weapon is bought or unlocked through its store item (`item`, on the
// same object, so the item's name and stored unlock follow the weapon).
// `Unlocked` is what the store held when the screen was built; an unlock
// made on the screen shows through the item.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/economy/weaponattribute.h"

class Items_;

class Weaponinfo : public eng::Component {
 public:
  ::weaponattribute weaponattribute;
  int Number = 0;
  bool Unlocked = true;
  // The weapon's store item (none: the weapon is what `Unlocked` says).
  eng::Ref<Items_> item;

  bool IsUnlocked() const;

 protected:
  void awake() override;
  void start() override;
  void on_destroy() override;

 private:
  void OnChange();
};
