// Boolean preferences, stored as the integer 1 or 0. The shooter kit's
// settings toggles read and write through these.
#pragma once

#include <string_view>

namespace eng {
class PrefsStore;
}

class PropertiesKeys {
 public:
  PropertiesKeys() = delete;

  // True when the key holds 1; a missing key reads as `defaultValue`.
  static bool GetBool(const eng::PrefsStore& prefs, std::string_view key, bool defaultValue);
  static void SetBool(eng::PrefsStore& prefs, std::string_view key, bool value);
};
