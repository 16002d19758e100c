// The wallet's screen: shows the balance, runs the unlock dialog of the
// store items, takes their price, and adds the coins of free-coins videos.
//
// The dialog (UnlockDialogue) holds five panels, one shown at a time: ask
// (Unlocked_, the price in Coin_Text_Dialogue), short of coins
// (NotEnoughCash_), done (Success_), video offer (WatchVideoDialogue) and no
// video (NoVideoDialogue); closed, none shows.
//
// Rewarded videos come from the ad manager. The watch button asks it for
// one with a reward code of ours (kUnlockItemReward for an item,
// kFreeCoinsReward for a free-coins offer) and the answer comes back
// through admanager::RewardedVideoResult. Only the answer to our own
// pending request counts: results while nothing is pending, or for
// another code, are someone else's. Without an ad manager in the scene
// there is no video to be had, and the no-video panel shows at once.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/economy/Items_.h"
#include "game/economy/Wallet.h"

namespace eng::ui {
class Text;
}
class AnimateText;

class CurrentCash : public eng::Component {
 public:
  // The "Reward" codes of the wallet's rewarded videos.
  static constexpr int kUnlockItemReward = 1;
  static constexpr int kFreeCoinsReward = 2;

  static CurrentCash* Instance;

  eng::Ref<eng::ui::Text> Cash_Text;
  // Rises with the coins a video just gave (optional).
  eng::Ref<AnimateText> Coins_dnor_Text;
  // The starting balance of a fresh install.
  float Current_Cash = wallet::kStartingCoins;
  eng::Ref<eng::GameObject> UnlockDialogue;  // optional
  eng::Ref<eng::ui::Text> Coin_Text_Dialogue;
  eng::Ref<eng::GameObject> Unlocked_;
  eng::Ref<eng::GameObject> NotEnoughCash_;
  eng::Ref<eng::GameObject> Success_;
  eng::Ref<eng::GameObject> WatchVideoDialogue;
  eng::Ref<eng::GameObject> NoVideoDialogue;
  eng::Ref<eng::GameObject> selectButton;  // the showroom's (optional)

  // Opens the ask panel with a price for the current item.
  void UnlockItem(float RecieveAmount);
  // Makes `item` the one the dialog is about.
  void HidingObject_Name(Items_& item);
  // The ask panel's confirm: takes the price and unlocks, or says the
  // wallet is short.
  void Unlock_Button();
  // Closes the dialog, ready to ask again next time.
  void Cancel();
  // Opens the video offer for the current item.
  void Show_Rewarded_VideoAd();
  // The offer's watch button: asks the ad manager for a video.
  void WatchRewardedVideo_Ad();
  // The result of our video: true when it was watched to the end.
  void Rewarding_Player(bool val);
  void ClickSound();
  void showSelectButton();
  void hideSelectButton();

  // Shows the stored balance in Cash_Text.
  void RefreshBalance();

  Items_* CurrentItem() const { return Current_Purchasing_Obj.get(); }
  float Required() const { return RequiredAmount; }
  // The reward code of the video asked for and not yet answered; 0: none.
  int PendingReward() const { return pendingReward_; }

  const eng::MethodTable* methods() const override;

 protected:
  void awake() override;
  void start() override;
  void on_destroy() override;

 private:
  void OnRewardedVideoResult(int code, bool watched);
  void ShowOnly(eng::GameObject* panel);
  eng::Routine ShowCoinsReceived(float coins);

  eng::Ref<Items_> Current_Purchasing_Obj;
  float RequiredAmount = 0.0f;
  int pendingReward_ = 0;
  eng::Ref<Items_> pendingItem_;
  glm::vec2 floatOrigin_{0.0f};
};
