/*
 * Loads a language file into a key-to-text table and answers lookups from it. On waking, a manager
 * takes the shared instance and loads the stored choice. LoadChosenLanguage and LoadLocalizedText
 * both go through Load, which checks the name, empties the table and refills it item by item. A
 * failed choice falls back to English and leaves a notice for update to put up. Loading does not
 * touch the labels: updateLocalizedTexts has to follow it.
 */
#include "game/presentation/LocalizationManager.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "game/flow/PrefsKeys.h"
#include "game/presentation/LocalizationData.h"
#include "game/presentation/LocalizedText.h"
#include "game/presentation/ScreenNotice.h"

LocalizationManager* LocalizationManager::instance = nullptr;

namespace {

// A name from outside, safe to print: at most 64 characters, control
// characters shown as '?'.
std::string Printable(std::string_view name) {
  std::string out(name.substr(0, 64));
  // The cast matters where char is signed: a byte of 0x80 or more would otherwise compare as
  // negative and turn into '?', spoiling accented UTF-8 names.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  if (name.size() > 64) out += "...";
  return out;
}

}  // namespace

bool LocalizationManager::IsShippedLanguageFile(std::string_view fileName) {
  return std::find(kLanguageFiles.begin(), kLanguageFiles.end(), fileName) != kLanguageFiles.end();
}

void LocalizationManager::awake() {
  // The first manager to wake wins; a later one goes with its whole game object, and the check in
  // on_destroy keeps it from clearing the winner's pointer.
  if (!instance) {
    instance = this;
  } else if (instance != this) {
    eng::log::info("Instance Destroyed");
    engine().destroy(game_object());
    return;  // the first manager keeps answering; this one loads nothing
  }
  LoadChosenLanguage(engine().prefs().get_string(PrefsKeys::localaizedFileName, kDefaultFile));
}

bool LocalizationManager::LoadChosenLanguage(std::string_view fileName) {
  if (LoadLocalizedText(fileName)) return true;
  const std::string chosen(fileName);
  // Load has already swapped an unshipped name for English, so a failure here means English itself
  // failed and a second try would gain nothing.
  if (chosen == kDefaultFile || !IsShippedLanguageFile(chosen)) return false;
  // A broken translation shows English rather than a screen of missing
  // texts, for this session only: the choice stays, so a mended file (an
  // update) brings the player's language back.
  eng::log::warn(
      "language: '{}' could not be loaded; showing {} for this session and keeping the "
      "player's choice",
      chosen, kDefaultFile);
  // The failed load stored nothing, so a language just picked is stored here; the English load
  // then runs with remember off, or it would overwrite that choice.
  if (auto* e = engine_if_running()) e->prefs().set_string(PrefsKeys::localaizedFileName, chosen);
  Load(kDefaultFile, false);
  languageNoticeDue = chosen;
  return false;
}

void LocalizationManager::update() {
  eng::Engine& e = engine();
  if (!languageNoticeDue.empty()) {
    // The key holds the file name, so German and French failing in one session give a notice each,
    // while German failing again stays quiet.
    ScreenNotice::ShowOnce(e, "language_not_loaded:" + languageNoticeDue,
                           GetLocalizedValueOr("language_not_loaded",
                                               "The chosen language could not be loaded: "
                                               "showing English for now"));
    languageNoticeDue.clear();
  }
  if (e.prefs().take_save_warning()) {
    ScreenNotice::Show(e, GetLocalizedValueOr("progress_not_saved",
                                              "Progress cannot be saved on this device: it will "
                                              "be lost when the game closes"));
  }
}

void LocalizationManager::on_destroy() {
  if (instance == this) instance = nullptr;
}

bool LocalizationManager::LoadLocalizedText(std::string_view fileName) {
  return Load(fileName, true);
}

bool LocalizationManager::Load(std::string_view fileName, bool remember) {
  std::string name(fileName);
  if (!IsShippedLanguageFile(name)) {
    eng::log::warn("language: '{}' is not a language file of the game; loading {}", Printable(name),
                   kDefaultFile);
    name = kDefaultFile;
  }
  localizedText.clear();
  isReady = false;
  loadedFile.clear();

  std::string why;
  auto text = ReadLanguageFile(name, &why);
  if (!text) {
    eng::log::error("language: {}; no texts loaded", why);
    return false;
  }
  auto data = LocalizationData::FromJson(*text, &why);
  if (!data) {
    eng::log::error("language: '{}' is not a language file ({}); no texts loaded", name, why);
    return false;
  }
  // Items go in by file order and the first value of a repeated key stays: keys a, b, a, c leave a
  // and b in the table, with isReady false and loadedFile empty.
  for (auto& item : data->items) {
    if (!localizedText.emplace(item.key, std::move(item.value)).second) {
      eng::log::error("language: '{}' has the key '{}' twice; loading stops there", name, item.key);
      return false;
    }
  }
  // Stored only once every item is in, and under the name really loaded: an unshipped name is
  // replaced by the default in the preferences too.
  if (auto* e = engine_if_running(); e && remember)
    e->prefs().set_string(PrefsKeys::localaizedFileName, name);
  loadedFile = name;
  isReady = true;
  return true;
}

std::string LocalizationManager::GetLocalizedValue(std::string_view key) const {
  return GetLocalizedValueOr(key, missingTextString);
}

std::string LocalizationManager::GetLocalizedValueOr(std::string_view key,
                                                     std::string_view fallback) const {
  auto it = localizedText.find(std::string(key));
  if (it == localizedText.end()) return std::string(fallback);
  std::string value = it->second;
  std::replace(value.begin(), value.end(), '~', '\n');
  return value;
}

void LocalizationManager::updateLocalizedTexts() {
  eng::Engine* e = engine_if_running();
  if (!e) return;
  for (LocalizedText* label : e->find_objects_of_type<LocalizedText>(true))
    label->updateLocalizedText();
}

void LocalizationManager::SetTexts(std::unordered_map<std::string, std::string> texts) {
  localizedText = std::move(texts);
  // No file stands behind this table, so the name is emptied; the stored choice stays as it is.
  loadedFile.clear();
  isReady = true;
}

std::string Localized(std::string_view key) {
  return LocalizationManager::instance ? LocalizationManager::instance->GetLocalizedValue(key)
                                       : std::string(key);
}
