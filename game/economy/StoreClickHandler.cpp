/*
 * Spends and adds whole coins on the shared wallet and keeps the balance labels in step. A change
 * is written to the wallet first and only then raised on the static coinsAddedEvent, whose
 * listeners here ignore the amount they are handed. StoreClickHandler makes the event anew in
 * awake and both components subscribe in start, so a subscription made earlier could be lost with
 * the old event.
 */
#include "game/economy/StoreClickHandler.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/text.h"
#include "game/economy/CoinLabels.h"
#include "game/economy/FloatingCoins.h"
#include "game/economy/Wallet.h"
#include "game/presentation/SoundsManager.h"
#include "game/presentation/TextEffects.h"

// --- StoreClickHandler --------------------------------------------------------

StoreClickHandler* StoreClickHandler::Instance = nullptr;
CoinAddedEvent StoreClickHandler::coinsAddedEvent;

const eng::MethodTable* StoreClickHandler::methods() const {
  static const eng::MethodTable table{
      {"decreaseCoins", &StoreClickHandler::decreaseCoins},
      {"showNotEnoughCoinsDialog", &StoreClickHandler::showNotEnoughCoinsDialog},
      {"hideNotEnoughCoinsDialog", &StoreClickHandler::hideNotEnoughCoinsDialog},
      {"playClickSound", &StoreClickHandler::playClickSound},
  };
  return &table;
}

void StoreClickHandler::awake() {
  if (Instance && Instance != this && Instance->alive()) {
    StoreClickHandler* older = Instance;
    // The newest handler wins. An older one on this same object loses only its component, because
    // destroying the object would take this handler with it.
    if (&older->game_object() == &game_object())
      engine().destroy(*older);
    else
      engine().destroy(older->game_object());
  }
  Instance = this;
  coinsAddedEvent = CoinAddedEvent{};
}

void StoreClickHandler::on_destroy() {
  // A replaced handler may be destroyed after its successor has taken over, and must not clear the
  // successor's pointer.
  if (Instance == this) Instance = nullptr;
}

void StoreClickHandler::start() {
  hidedTransform = {-2000.0f, 0.0f};
  // Read once, before the first rise; a later reading could catch the label partway up.
  if (Coins_dnor_Text) floatOrigin_ = wallet::FloatingOrigin(*Coins_dnor_Text);
  coinsAddedEvent.add(this, &StoreClickHandler::CoinsAdded);
  CoinsAdded(0);
}

void StoreClickHandler::CoinsAdded(int) {
  const std::string shown = wallet::Format(wallet::Balance(engine().prefs()));
  for (auto& label : coinsText)
    if (label) label->set_text(shown);
}

void StoreClickHandler::decreaseCoins(int value) {
  // Spend would refuse a negative price too, but its false would open the not-enough-coins dialog.
  // A value of 0 passes and floats "+0".
  if (value < 0) {
    eng::log::error("store: refused to spend {} coins", value);
    return;
  }
  // A price above the balance buys nothing: the wallet never goes below 0.
  if (!wallet::Spend(engine().prefs(), static_cast<float>(value))) {
    showNotEnoughCoinsDialog();
    return;
  }
  start_routine(ShowFloatingText(-value));
  // Raised after the coins are gone, so the labels read the new balance: spending 50 of 500 raises
  // -50 and shows 450.
  coinsAddedEvent.raise(-value);
}

eng::Routine StoreClickHandler::ShowFloatingText(int amount) {
  co_await eng::wait_seconds(0.01);
  if (Coins_dnor_Text)
    wallet::ShowFloating(*Coins_dnor_Text, floatOrigin_,
                         wallet::SignedCoins(static_cast<float>(amount)));
}

void StoreClickHandler::showNotEnoughCoinsDialog() {
  if (notEnoughCoinsDialog) notEnoughCoinsDialog->set_active(true);
}

void StoreClickHandler::hideNotEnoughCoinsDialog() {
  // Closing clicks even when no dialog is set.
  if (notEnoughCoinsDialog) notEnoughCoinsDialog->set_active(false);
  playClickSound();
}

void StoreClickHandler::playClickSound() {
  if (SoundsManager::Instance) SoundsManager::Instance->playButtonSound();
}

// --- StoreHandler -------------------------------------------------------------

StoreHandler* StoreHandler::Instance = nullptr;

const eng::MethodTable* StoreHandler::methods() const {
  static const eng::MethodTable table{{"addCoins", &StoreHandler::addCoins}};
  return &table;
}

void StoreHandler::awake() {
  Instance = this;
}

void StoreHandler::on_destroy() {
  if (Instance == this) Instance = nullptr;
}

void StoreHandler::start() {
  if (coinsDonorText) floatOrigin_ = wallet::FloatingOrigin(*coinsDonorText);
  // Done in start, not awake: a StoreClickHandler waking after this one would replace the event
  // and drop the subscription.
  if (StoreClickHandler::Instance)
    StoreClickHandler::coinsAddedEvent.add(this, &StoreHandler::coinsChanged);
  coinsChanged(0);
}

void StoreHandler::coinsChanged(int) {
  if (updatecoinstext::Instance) updatecoinstext::Instance->updateText();
}

void StoreHandler::addCoins(int numberOfCoins) {
  if (numberOfCoins < 0) {
    eng::log::error("store: refused to add {} coins", numberOfCoins);
    return;
  }
  wallet::Add(engine().prefs(), static_cast<float>(numberOfCoins));  // flushed
  if (coinsDonorText)
    wallet::ShowFloating(*coinsDonorText, floatOrigin_,
                         wallet::SignedCoins(static_cast<float>(numberOfCoins)));
  // Every balance label hears of it, not only ours.
  if (StoreClickHandler::Instance) StoreClickHandler::coinsAddedEvent.raise(numberOfCoins);
  // Called directly as well, because without a StoreClickHandler nothing is raised. With one, the
  // label is merely refreshed twice from the same balance.
  coinsChanged(numberOfCoins);
}

// --- CashManager --------------------------------------------------------------

void CashManager::start() {
  const eng::PrefsStore& prefs = engine().prefs();
  eng::log::debug("ok_{}", prefs.get_int(name() + "__Text_Cash"));
  eng::log::debug("ok{}", prefs.get_int(name()));
}
