/*
 * Three components that show or raise the balance kept in the engine's prefs. None holds a running
 * total: each change is written through the wallet first and the label is then filled from the
 * stored value. A label therefore shows coins added elsewhere only when its own component next
 * refreshes.
 */
#include "game/economy/CoinLabels.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/ui/text.h"
#include "game/economy/FloatingCoins.h"

namespace {

void ShowBalance(eng::Engine& engine, const eng::Ref<eng::ui::Text>& label) {
  if (label) label->set_text(wallet::Format(wallet::Balance(engine.prefs())));
}

}  // namespace

// --- storeCash ----------------------------------------------------------------

const eng::MethodTable* storeCash::methods() const {
  static const eng::MethodTable table{{"addcoins", &storeCash::addcoins},
                                      {"Refresh", &storeCash::Refresh}};
  return &table;
}

void storeCash::start() {
  // Taken before any gain is shown, as addcoins passes it to each ShowGain.
  if (display_text) displayOrigin_ = wallet::LabelOrigin(*display_text);
  Refresh();
}

void storeCash::Refresh() {
  // Seeding comes before the read, so a fresh wallet shows its starting coins.
  wallet::SeedOnce(engine().prefs(), Current_Cash);
  ShowBalance(engine(), Cash_Text);
}

void storeCash::addcoins(float coins) {
  wallet::Add(engine().prefs(), coins);
  ShowBalance(engine(), Cash_Text);
  if (display_text) wallet::ShowGain(*display_text, displayOrigin_, coins);
  if (audio_source && sound) audio_source->play_one_shot(sound);
}

// --- freevideocoins -----------------------------------------------------------

const eng::MethodTable* freevideocoins::methods() const {
  static const eng::MethodTable table{{"addcoins", &freevideocoins::addcoins}};
  return &table;
}

void freevideocoins::start() {
  if (display_text) displayOrigin_ = wallet::LabelOrigin(*display_text);
}

// Unlike storeCash, this never seeds the wallet; it adds to whatever is stored.
void freevideocoins::addcoins(float coins) {
  wallet::Add(engine().prefs(), coins);
  ShowBalance(engine(), Cash_Text);
  if (display_text) wallet::ShowGain(*display_text, displayOrigin_, coins);
}

// --- updatecoinstext ----------------------------------------------------------

updatecoinstext* updatecoinstext::Instance = nullptr;

const eng::MethodTable* updatecoinstext::methods() const {
  static const eng::MethodTable table{{"updateText", &updatecoinstext::updateText}};
  return &table;
}

void updatecoinstext::awake() {
  Instance = this;
}

void updatecoinstext::on_destroy() {
  // A later label may have taken `Instance` in its awake; only the current holder clears it.
  if (Instance == this) Instance = nullptr;
}

void updatecoinstext::start() {
  updateText();
}

void updatecoinstext::updateText() {
  ShowBalance(engine(), coinsText);
}
