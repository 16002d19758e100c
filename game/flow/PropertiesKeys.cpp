/*
 * Keeps booleans as integers; only 1 reads as true, so a stored 2 is false whatever the default.
 */
#include "game/flow/PropertiesKeys.h"

#include "engine/prefs/prefs_store.h"

bool PropertiesKeys::GetBool(const eng::PrefsStore& prefs, std::string_view key,
                             bool defaultValue) {
  return prefs.get_int(key, defaultValue ? 1 : 0) == 1;
}

void PropertiesKeys::SetBool(eng::PrefsStore& prefs, std::string_view key, bool value) {
  prefs.set_int(key, value ? 1 : 0);
}
