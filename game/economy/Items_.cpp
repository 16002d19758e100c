/*
 * Restores a store item's lock state from the prefs when it starts, and turns its button presses
 * into requests to the wallet's dialog. A request that opens a panel first names this item with
 * HidingObject_Name, since the panel is about the dialog's current item. SetUnlocked changes only
 * what the running scene shows and reads; an unlock that is to last also needs its key written to
 * the prefs.
 */
#include "game/economy/Items_.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "game/economy/CurrentCash.h"
#include "game/flow/PrefsKeys.h"
#include "game/presentation/SoundsManager.h"

const eng::MethodTable* Items_::methods() const {
  static const eng::MethodTable table{
      {"Button_Click", &Items_::Button_Click},
      {"GetFree_Coins_Video_", &Items_::GetFree_Coins_Video_},
      {"GetFree_Coins_Video_simple", &Items_::GetFree_Coins_Video_simple},
      {"Auto_Unlock_", &Items_::Auto_Unlock_},
      {"purchsebtncheck", &Items_::purchsebtncheck},
  };
  return &table;
}

void Items_::start() {
  item = this;
  // Two items of one name would share one stored unlock: buying one would
  // open both. Said by the later of the two.
  for (Items_* other : engine().find_objects_of_type<Items_>(true)) {
    // Stopping at itself, an item compares only with those listed before it: for A, B, B the first
    // B stops silently and the second one logs.
    if (other == this) break;
    if (other->ItemName() == ItemName()) {
      eng::log::error(
          "store: two items are named \"{}\" and share one stored unlock; give each "
          "item a name of its own",
          ItemName());
      break;
    }
  }
  const eng::PrefsStore& prefs = engine().prefs();
  // Each kind reads only its own key, so a coins item whose video key alone holds 1 still starts
  // locked.
  switch (Items_Value) {
    case Item_to_Pick::rewarded:
      SetUnlocked(prefs.get_int(PrefsKeys::ItemVideo(ItemName())) == 1);
      break;
    case Item_to_Pick::coins:
      SetUnlocked(prefs.get_int(PrefsKeys::ItemCash(ItemName())) == 1);
      break;
    case Item_to_Pick::simple:
      SetUnlocked(true);
      break;
  }
}

void Items_::SetUnlocked(bool unlocked) {
  for (auto& image : LockingChild_Images)
    if (image) image->set_active(!unlocked);
  Item_Status = unlocked;
}

void Items_::StoreBoughtWithCoins() {
  eng::PrefsStore& prefs = engine().prefs();
  prefs.set_int(PrefsKeys::ItemCash(ItemName()), 1);
  prefs.set_int(PrefsKeys::ItemStatus(ItemName()), 1);
  prefs.flush();
}

void Items_::ClickSound() {
  // The sound manager is only the fallback for an item without a wallet; one press never asks both
  // from here.
  if (Current_Cash_Instance)
    Current_Cash_Instance->ClickSound();
  else if (SoundsManager::Instance)
    SoundsManager::Instance->playButtonSound();
}

void Items_::Button_Click() {
  // An item already unlocked, or one without a wallet, opens nothing and just clicks.
  if (!Item_Status && Current_Cash_Instance) {
    if (Items_Value == Item_to_Pick::rewarded) {
      Current_Cash_Instance->HidingObject_Name(*this);
      Current_Cash_Instance->Show_Rewarded_VideoAd();
    } else if (Items_Value == Item_to_Pick::coins) {
      Current_Cash_Instance->HidingObject_Name(*this);
      Current_Cash_Instance->UnlockItem(cost_);
    }
  }
  ClickSound();
}

void Items_::GetFree_Coins_Video_() {
  if (!Current_Cash_Instance) return;
  Current_Cash_Instance->HidingObject_Name(*this);
  Current_Cash_Instance->Show_Rewarded_VideoAd();
}

void Items_::GetFree_Coins_Video_simple() {
  if (Current_Cash_Instance) Current_Cash_Instance->HidingObject_Name(*this);
  ClickSound();
}

void Items_::Auto_Unlock_() {
  // Takes no coins: the balance stays as it is.
  SetUnlocked(true);
  StoreBoughtWithCoins();
}

void Items_::purchsebtncheck() {
  if (!Current_Cash_Instance) return;
  Current_Cash_Instance->showSelectButton();
  // Asks the stored key rather than Item_Status, so the answer does not depend on start having
  // run.
  if (Items_Value == Item_to_Pick::coins &&
      engine().prefs().get_int(PrefsKeys::ItemCash(ItemName())) != 1) {
    eng::log::debug("Hi there");
    Current_Cash_Instance->hideSelectButton();
  }
}
