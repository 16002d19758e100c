// A text label whose words come from the language file: put it next to a
// ui::Text and give it a key. It shows the text of its key from the frame
// it is first shown on (a label shown in the middle of a frame is filled
// as it wakes, before that frame is drawn) and again whenever the language
// changes (the manager's
// updateLocalizedTexts() reaches every LocalizedText, on shown and hidden
// screens alike), so a language choice changes every screen at once.
//
//   auto& label = o.add_component<eng::ui::Text>();
//   o.add_component<LocalizedText>().key = "language_title";
//
// A text chosen in play ("Mission Failed", the level's objective) goes
// through ShowLocalized, which keeps it in the language for as long as it
// stays on the label.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng::ui {
class Text;
}

class LocalizedText : public eng::Component {
 public:
  // The language file's key for this label, set per label in the scene.
  std::string key;
  // Which key a scene editor had picked from its list; nothing reads it in play.
  int choice = 0;

  // Sets the label to the text of `key` ("Localized text not found" for a
  // key the language file lacks, or an empty key).
  void updateLocalizedText();

 protected:
  void awake() override;
  void start() override;

 private:
  friend void ShowLocalized(eng::ui::Text&, std::string_view);

  eng::Ref<eng::ui::Text> text;
  bool refreshOnStart = true;  // false when the code showing it has just filled the label
};

// Shows the text of `key` on `label` now, and again in the new language
// whenever the language changes, until the label is given another key.
// Without a manager in the scene the label shows the key itself.
void ShowLocalized(eng::ui::Text& label, std::string_view key);

// Marks a field as a key of the language files, for scene editors that
// offer the keys in a list. Carries no behaviour in play.
struct LocalizationPropertyAttribute {
  std::string key;
  int choice = 0;
};
