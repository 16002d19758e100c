// A store item: a vehicle, weapon or skin button (or a free-coins offer)
// that is free, bought with coins or unlocked by a rewarded video. Its
// unlock is kept under keys built from its object's name (N + "_Item_Cash",
// "_Item_Status", "_Item_video"), so every item of a scene needs a name of
// its own that never changes: a renamed item loses its unlock, and two
// items of one name share one (the second one logs an error when it
// starts).
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class CurrentCash;

enum class Item_to_Pick { simple = 0, coins = 1, rewarded = 2 };

class Items_ : public eng::Component {
 public:
  Item_to_Pick Items_Value = Item_to_Pick::simple;
  float cost_ = 0.0f;
  eng::Ref<CurrentCash> Current_Cash_Instance;
  // Shown while the item is locked; empty entries are skipped.
  std::vector<eng::Ref<eng::GameObject>> LockingChild_Images;
  bool Item_Status = false;
  // A free-coins offer: a watched video adds Free_Coins_Amount coins
  // instead of unlocking anything, every time.
  bool Is_Get_Free_Coins_By_video = false;
  float Free_Coins_Amount = 0.0f;

  // The item's button: a locked item opens the dialog (the price for a
  // coins item, the video offer for a rewarded one).
  void Button_Click();
  // A free-coins button: opens the video offer for this item.
  void GetFree_Coins_Video_();
  // Makes this item the dialog's current one, with a click.
  void GetFree_Coins_Video_simple();
  // Marks the item bought with coins (Auto_Unlock's way, without a dialog).
  void Auto_Unlock_();
  // Shows the select button, unless this is a coins item not yet bought.
  void purchsebtncheck();

  // The name its stored unlock is kept under.
  const std::string& ItemName() const { return name(); }
  // Shows or hides the lock images and sets Item_Status.
  void SetUnlocked(bool unlocked);
  // Writes the coins unlock (N + "_Item_Cash" and "_Item_Status") and
  // flushes.
  void StoreBoughtWithCoins();

  const eng::MethodTable* methods() const override;

 protected:
  void start() override;

 private:
  void ClickSound();
  eng::Ref<Items_> item;
};
