// A text label whose words come from the language file: put it next to a
// ui::Text and give it a key. It shows the text of its key before its first
// frame and again whenever the language changes (the manager's
// updateLocalizedTexts() reaches every LocalizedText, on shown and hidden
// screens alike), so a language choice changes every screen at once.
//
//   auto& label = o.add_component<eng::ui::Text>();
//   o.add_component<LocalizedText>().key = "language_title";
#pragma once

#include <string>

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
  void start() override;

 private:
  eng::Ref<eng::ui::Text> text;
};

// Marks a field as a key of the language files, for scene editors that
// offer the keys in a list. Carries no behaviour in play.
struct LocalizationPropertyAttribute {
  std::string key;
  int choice = 0;
};
