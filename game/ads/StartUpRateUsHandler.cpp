/*
 * Runs the start-up sequence: start puts up the rating question if it is due, then launches a
 * routine that waits out the delay and loads the next scene. The two answers hide the dialog, and
 * that hidden state is what lets a waiting routine go on.
 */
#include "game/ads/StartUpRateUsHandler.h"

#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"
#include "game/ads/StoreLinks.h"
#include "game/flow/PrefsKeys.h"

const eng::MethodTable* StartUpRateUsHandler::methods() const {
  static const eng::MethodTable table{
      {"manageRateUs", &StartUpRateUsHandler::manageRateUs},
      {"RateUsYes_OnClickListener", &StartUpRateUsHandler::RateUsYes_OnClickListener},
      {"RateUsNo_OnClickListener", &StartUpRateUsHandler::RateUsNo_OnClickListener},
  };
  return &table;
}

void StartUpRateUsHandler::start() {
  manageRateUs();
  start_routine(Splash(delay));
}

eng::Routine StartUpRateUsHandler::Splash(float seconds) {
  if (loadingImage) loadingImage->set_active(true);
  co_await eng::wait_seconds(seconds);
  // Looked at only after the delay, so an answer given during it costs no extra wait.
  if (Asking()) co_await eng::wait_until([this] { return !Asking(); });
  engine().load_scene("Home");
}

void StartUpRateUsHandler::manageRateUs() {
  if (engine().prefs().get_int(PrefsKeys::RateUsDialogCount, 0) > 1 && rateUsDialog)
    rateUsDialog->set_active(true);
}

void StartUpRateUsHandler::RateUsYes_OnClickListener() {
  eng::PrefsStore& prefs = engine().prefs();
  prefs.set_int(PrefsKeys::rate, 1);
  // Flushed before the store opens, which may take the player out of the game.
  prefs.flush();
  if (rateUsDialog) rateUsDialog->set_active(false);
  OpenStoreLink(engine(), StoreLink::AppPage);
}

void StartUpRateUsHandler::RateUsNo_OnClickListener() {
  if (rateUsDialog) rateUsDialog->set_active(false);
}
