/*
 * Runs a timed routine from start() that shows the picture, waits and changes scene; the rate
 * dialog stands apart from it, callable by name through the method table.
 */
#include "game/ads/StartUpRateUsHandler.h"

#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"
#include "game/flow/PrefsKeys.h"

const eng::MethodTable* StartUpRateUsHandler::methods() const {
  static const eng::MethodTable table{{"manageRateUs", &StartUpRateUsHandler::manageRateUs}};
  return &table;
}

void StartUpRateUsHandler::start() {
  start_routine(Splash(delay));
}

eng::Routine StartUpRateUsHandler::Splash(float seconds) {
  if (loadingImage) loadingImage->set_active(true);
  co_await eng::wait_seconds(seconds);
  engine().load_scene("Home");
}

void StartUpRateUsHandler::manageRateUs() {
  // A count never stored reads as 0, so the dialog needs 2 or more.
  if (engine().prefs().get_int(PrefsKeys::RateUsDialogCount, 0) > 1 && rateUsDialog)
    rateUsDialog->set_active(true);
}
