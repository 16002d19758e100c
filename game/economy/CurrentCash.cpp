#include "game/economy/CurrentCash.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/text.h"
#include "game/ads/AdManager.h"
#include "game/economy/FloatingCoins.h"
#include "game/economy/Items_.h"
#include "game/flow/PrefsKeys.h"
#include "game/presentation/SoundsManager.h"
#include "game/presentation/TextEffects.h"

CurrentCash* CurrentCash::Instance = nullptr;

namespace {

void SetActive(const eng::Ref<eng::GameObject>& object, bool on) {
  if (object) object->set_active(on);
}

}  // namespace

const eng::MethodTable* CurrentCash::methods() const {
  static const eng::MethodTable table{
      {"UnlockItem", &CurrentCash::UnlockItem},
      {"Unlock_Button", &CurrentCash::Unlock_Button},
      {"Cancel", &CurrentCash::Cancel},
      {"Show_Rewarded_VideoAd", &CurrentCash::Show_Rewarded_VideoAd},
      {"WatchRewardedVideo_Ad", &CurrentCash::WatchRewardedVideo_Ad},
      {"Rewarding_Player", &CurrentCash::Rewarding_Player},
      {"ClickSound", &CurrentCash::ClickSound},
      {"showSelectButton", &CurrentCash::showSelectButton},
      {"hideSelectButton", &CurrentCash::hideSelectButton},
  };
  return &table;
}

void CurrentCash::awake() {
  Instance = this;
  // Dropped by the event itself once this component is destroyed.
  admanager::RewardedVideoResult.add(this, &CurrentCash::OnRewardedVideoResult);
}

void CurrentCash::on_destroy() {
  if (Instance == this) Instance = nullptr;
}

void CurrentCash::start() {
  wallet::SeedOnce(engine().prefs(), Current_Cash);
  if (Coins_dnor_Text) floatOrigin_ = wallet::FloatingOrigin(*Coins_dnor_Text);
  RefreshBalance();
}

void CurrentCash::RefreshBalance() {
  if (Cash_Text) Cash_Text->set_text(wallet::Format(wallet::Balance(engine().prefs())));
}

void CurrentCash::HidingObject_Name(Items_& item) {
  Current_Purchasing_Obj = &item;
}

void CurrentCash::ShowOnly(eng::GameObject* panel) {
  for (auto* p : {&Unlocked_, &NotEnoughCash_, &Success_, &WatchVideoDialogue, &NoVideoDialogue})
    SetActive(*p, p->get() == panel);
}

void CurrentCash::UnlockItem(float RecieveAmount) {
  if (!Current_Purchasing_Obj || !Current_Purchasing_Obj->game_object().active_in_hierarchy())
    return;
  SetActive(UnlockDialogue, true);
  ShowOnly(Unlocked_.get());
  RequiredAmount = RecieveAmount;
  if (Coin_Text_Dialogue) Coin_Text_Dialogue->set_text(wallet::Format(RequiredAmount));
}

void CurrentCash::Unlock_Button() {
  Items_* item = Current_Purchasing_Obj.get();
  eng::PrefsStore& prefs = engine().prefs();
  if (!item) {
    // Nothing to buy (the item went away under the dialog): no coins go.
    eng::log::warn("store: confirm without an item; nothing bought");
    Cancel();
    return;
  }
  // A second confirm for an item already bought must not charge again.
  const bool owned = item->Item_Status;
  if (owned || wallet::Spend(prefs, RequiredAmount)) {
    RefreshBalance();
    if (!owned) {
      item->SetUnlocked(true);
      eng::log::info("store: {} bought for {} coins", item->ItemName(),
                     wallet::Format(RequiredAmount));
      item->StoreBoughtWithCoins();
      item->purchsebtncheck();
      if (SoundsManager::Instance) SoundsManager::Instance->UnlockAllSound();
    }
    SetActive(UnlockDialogue, true);
    ShowOnly(Success_.get());
  } else {
    ShowOnly(NotEnoughCash_.get());
  }
  ClickSound();
}

void CurrentCash::Cancel() {
  SetActive(UnlockDialogue, false);
  ShowOnly(Unlocked_.get());  // ready for the next time
  ClickSound();
}

void CurrentCash::Show_Rewarded_VideoAd() {
  // The offer lives inside the dialog: it must open too, or the panel
  // would be shown inside a hidden dialog.
  SetActive(UnlockDialogue, true);
  ShowOnly(WatchVideoDialogue.get());
}

void CurrentCash::WatchRewardedVideo_Ad() {
  ClickSound();
  if (pendingReward_ != 0) return;  // one video at a time
  Items_* item = Current_Purchasing_Obj.get();
  if (!admanager::instance) {
    eng::log::info("store: no ad manager, so no video");
    Rewarding_Player(false);
    return;
  }
  pendingReward_ = item && item->Is_Get_Free_Coins_By_video ? kFreeCoinsReward : kUnlockItemReward;
  pendingItem_ = item;
  // The answer may come at once (no network had a video), inside this call.
  admanager::instance->ShowRewardedVideAdGeneric(pendingReward_);
}

void CurrentCash::OnRewardedVideoResult(int code, bool watched) {
  if (pendingReward_ == 0 || code != pendingReward_) return;
  pendingReward_ = 0;
  // The reward goes to the item the video was asked for.
  Current_Purchasing_Obj = pendingItem_;
  pendingItem_ = nullptr;
  Rewarding_Player(watched);
}

void CurrentCash::Rewarding_Player(bool val) {
  Items_* item = Current_Purchasing_Obj.get();
  if (val && item) {
    eng::PrefsStore& prefs = engine().prefs();
    if (item->Is_Get_Free_Coins_By_video) {
      wallet::Add(prefs, item->Free_Coins_Amount);
      RefreshBalance();
      start_routine(ShowCoinsReceived(item->Free_Coins_Amount));
    } else {
      item->SetUnlocked(true);
      prefs.set_int(PrefsKeys::ItemVideo(item->ItemName()), 1);
      prefs.flush();
      item->purchsebtncheck();
    }
    SetActive(UnlockDialogue, false);
    ShowOnly(nullptr);
  } else if (!val) {
    // The no-video panel is one of the dialog's: the dialog stays open
    // to show it.
    SetActive(UnlockDialogue, true);
    ShowOnly(NoVideoDialogue.get());
    eng::log::info("no video");
  }
  eng::log::debug("{}{}", val ? "vall" : "vall-----", val);
}

eng::Routine CurrentCash::ShowCoinsReceived(float coins) {
  co_await eng::wait_seconds(0.3);
  if (Coins_dnor_Text)
    wallet::ShowFloating(*Coins_dnor_Text, floatOrigin_, wallet::SignedCoins(coins));
}

void CurrentCash::ClickSound() {
  if (SoundsManager::Instance) SoundsManager::Instance->playButtonSound();
}

void CurrentCash::showSelectButton() {
  SetActive(selectButton, true);
}

void CurrentCash::hideSelectButton() {
  SetActive(selectButton, false);
}
