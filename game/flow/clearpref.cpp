/*
 * Deletes the whole preference store at once through a handler registered by name; any question to
 * the player must come earlier.
 */
#include "game/flow/clearpref.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"

void clearpref::clearallpraf() {
  engine().prefs().delete_all();
  eng::log::info("all stored progress and settings erased");
}

const eng::MethodTable* clearpref::methods() const {
  static const eng::MethodTable table{{"clearallpraf", &clearpref::clearallpraf}};
  return &table;
}
