// The game's texts by key. The manager of the first scene loads the chosen
// language file; every text the game shows goes through GetLocalizedValue.
//
// Until a language file is loaded (or when no manager exists) a key reads as
// itself, so screens stay legible.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/component.h"

class LocalizationManager : public eng::Component {
 public:
  static LocalizationManager* instance;

  // The text for `key`; "Localized text not found" for a key the loaded
  // file lacks, the key itself while nothing is loaded.
  std::string GetLocalizedValue(std::string_view key) const;
  bool GetIsReady() const { return isReady; }

  // Replaces the table (the loader of the language files fills it).
  void SetTexts(std::unordered_map<std::string, std::string> texts);

 protected:
  void awake() override;
  void on_destroy() override;

 private:
  std::unordered_map<std::string, std::string> localizedText;
  bool isReady = false;
};

// The localized text for `key` through the scene's manager, or the key.
std::string Localized(std::string_view key);
