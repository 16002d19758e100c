// The store's whole-coin screens. StoreClickHandler spends coins and keeps
// its balance labels in step through coinsAddedEvent, which carries every
// change of the balance; StoreHandler adds coins and refreshes the
// updatecoinstext label on each change. Both count in whole coins, on the
// one float wallet (Wallet.h): a balance of 0.5 stays 0.5, and labels show
// it the way every other screen does.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace eng::ui {
class Text;
}
class AnimateText;

// A change of the balance, in coins (negative: spent).
class CoinAddedEvent : public eng::Event<int> {};

class StoreClickHandler : public eng::Component {
 public:
  static StoreClickHandler* Instance;
  // Replaced by each new handler: listeners of an older one's event stop
  // hearing it.
  static CoinAddedEvent coinsAddedEvent;

  eng::Ref<AnimateText> Coins_dnor_Text;  // optional: "+coins" / "-coins"
  std::vector<eng::Ref<eng::ui::Text>> coinsText;
  eng::Ref<eng::GameObject> notEnoughCoinsDialog;
  glm::vec2 hidedTransform{-2000.0f, 0.0f};
  // Declared by the screens; nothing reads them.
  std::vector<glm::vec2> firstThreeOriginalPositions;
  std::vector<glm::vec2> otherThreeOriginalPositions;

  // Spends `value` coins, or shows the not-enough-coins dialog and spends
  // nothing when the wallet is short.
  void decreaseCoins(int value);
  // Listener of coinsAddedEvent: shows the balance in every label.
  void CoinsAdded(int addedAmount);
  void showNotEnoughCoinsDialog();
  void hideNotEnoughCoinsDialog();
  void playClickSound();

  const eng::MethodTable* methods() const override;

 protected:
  void awake() override;
  void start() override;
  void on_destroy() override;

 private:
  eng::Routine ShowFloatingText(int amount);
  glm::vec2 floatOrigin_{0.0f};
};

class StoreHandler : public eng::Component {
 public:
  static StoreHandler* Instance;

  std::vector<eng::Ref<eng::ui::Text>> coinsText;  // declared; not written
  eng::Ref<AnimateText> coinsDonorText;            // optional: "+coins"

  // Adds `numberOfCoins` and tells every balance label.
  void addCoins(int numberOfCoins);
  // Listener of coinsAddedEvent: refreshes the updatecoinstext label.
  void coinsChanged(int value);

  const eng::MethodTable* methods() const override;

 protected:
  void awake() override;
  void start() override;
  void on_destroy() override;

 private:
  glm::vec2 floatOrigin_{0.0f};
};

// Declared by an older screen; it only logs what it finds under its name.
class CashManager : public eng::Component {
 public:
  eng::Ref<eng::GameObject> Unlocking_Image;  // not used

 protected:
  void start() override;
};
