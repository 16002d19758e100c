// The game's texts by key, from the chosen language file.
//
// Each scene that shows texts holds one manager. When it is created it loads
// the file named by the stored "localaizedFileName" ("localizedText_en" on a
// fresh install); a successful load stores the name again. The stored name
// is outside input (the preference file can be edited by hand), so only the
// language files the game ships are ever opened: any other name (a path,
// "..", an unknown language) loads "localizedText_en" instead, with a log
// line.
//
// A file that cannot be read, is not a language file, or repeats a key
// stops the load: the table keeps what came before the fault, the manager
// is not ready and the name is not stored. The player's choice of a shipped
// language that fails this way (at start-up or on the language screen)
// shows English for the session, with a notice on screen, and stays stored:
// one broken translation neither leaves a screen of missing texts nor
// switches the player's language for good.
//
// The manager is also what tells the player, once per session, that his
// progress cannot be saved (every screen with texts holds one).
//
// A "~" in a text is a line break.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/component.h"

class LocalizationManager : public eng::Component {
 public:
  static LocalizationManager* instance;

  // The language files the game ships, by language index: English, German,
  // French, Spanish.
  static constexpr std::array<std::string_view, 4> kLanguageFiles = {
      "localizedText_en", "localizedText_de", "localizedText_fr", "localizedText_es"};
  static constexpr std::string_view kDefaultFile = "localizedText_en";
  static bool IsShippedLanguageFile(std::string_view fileName);

  // Replaces the table with the items of the named language file (a name
  // the game does not ship loads "localizedText_en"). True when it loaded.
  bool LoadLocalizedText(std::string_view fileName);
  // The player's choice: LoadLocalizedText, and when a shipped language
  // fails, English for this session with the choice kept stored and a
  // notice on screen. True when the chosen file itself loaded.
  bool LoadChosenLanguage(std::string_view fileName);
  // The text for `key` with every "~" made a line break, or
  // "Localized text not found" when the table has no such key.
  std::string GetLocalizedValue(std::string_view key) const;
  // The same, or `fallback` when the table has no such key.
  std::string GetLocalizedValueOr(std::string_view key, std::string_view fallback) const;
  // Sets every LocalizedText of the scene to its key's text, hidden ones too.
  void updateLocalizedTexts();
  bool GetIsReady() const { return isReady; }
  // The file the table came from ("" until one has loaded).
  const std::string& loadedFileName() const { return loadedFile; }

  // Replaces the table directly (tools and tests); the manager is ready.
  void SetTexts(std::unordered_map<std::string, std::string> texts);

 protected:
  void awake() override;
  void update() override;
  void on_destroy() override;

 private:
  bool Load(std::string_view fileName, bool remember);

  std::string languageNoticeDue;  // the file that failed, until the notice is up
  std::unordered_map<std::string, std::string> localizedText;
  bool isReady = false;
  std::string missingTextString = "Localized text not found";
  std::string loadedFile;
};

// The localized text for `key` through the scene's manager; the key itself
// when the scene has no manager.
std::string Localized(std::string_view key);
