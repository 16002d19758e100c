#include "game/flow/clearpref.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "game/presentation/SoundsManager.h"

void clearpref::clearallpraf() {
  engine().prefs().delete_all();
  eng::log::info("all stored progress and settings erased");
  // A fresh install has the sound on; the screen showing now hears it too.
  if (SoundsManager::Instance) SoundsManager::Instance->ReadSwitch();
}

const eng::MethodTable* clearpref::methods() const {
  static const eng::MethodTable table{{"clearallpraf", &clearpref::clearallpraf}};
  return &table;
}
