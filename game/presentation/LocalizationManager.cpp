#include "game/presentation/LocalizationManager.h"

LocalizationManager* LocalizationManager::instance = nullptr;

void LocalizationManager::awake() { instance = this; }

void LocalizationManager::on_destroy() {
  if (instance == this) instance = nullptr;
}

void LocalizationManager::SetTexts(std::unordered_map<std::string, std::string> texts) {
  localizedText = std::move(texts);
  isReady = true;
}

std::string LocalizationManager::GetLocalizedValue(std::string_view key) const {
  if (!isReady) return std::string(key);
  auto it = localizedText.find(std::string(key));
  return it != localizedText.end() ? it->second : std::string("Localized text not found");
}

std::string Localized(std::string_view key) {
  return LocalizationManager::instance ? LocalizationManager::instance->GetLocalizedValue(key)
                                       : std::string(key);
}
