/*
 * Makes a single delayed attempt to buy the item, and touches the item list and dialogue only once
 * the payment has gone through.
 */
#include "game/economy/Auto_Unlock.h"

#include "engine/core/engine.h"
#include "engine/ui/text.h"
#include "game/economy/Items_.h"
#include "game/economy/Wallet.h"

void Auto_Unlock::start() {
  start_routine(Check());
}

eng::Routine Auto_Unlock::Check() {
  co_await eng::wait_seconds(0.2);  // after the items have read their unlocks
  if (onlyUseSnipperText) onlyUseSnipperText->set_active(true);
  if (!item_ || item_->Item_Status) co_return;
  eng::PrefsStore& prefs = engine().prefs();
  // An owned item has already left above, so it is not charged again.
  if (!wallet::Spend(prefs, item_->cost_)) co_return;
  item_->Auto_Unlock_();
  if (currency_text) currency_text->set_text(wallet::Format(wallet::Balance(prefs)));
  if (AllItems) AllItems->set_active(false);
  item_->purchsebtncheck();
  if (Auto_Unlock_dialogue) Auto_Unlock_dialogue->set_active(true);
}
