// The language screen: one entry per language in `flags` (a button whose
// first child carries the "chosen" mark), and optionally a play button and
// a logo per language that show only for the chosen one. All three lists
// and `languageFiles` keep the same order as LocalizationManager's
// kLanguageFiles unless the scene says otherwise.
//
// Choosing a language stores its index under "language" and its file under
// "localaizedFileName", loads the file and refreshes every label at once.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class Language_Selection : public eng::Component {
 public:
  std::vector<eng::Ref<eng::GameObject>> flags;
  std::vector<eng::Ref<eng::GameObject>> playbtn;
  std::vector<eng::Ref<eng::GameObject>> logos;
  // The language file each entry loads.
  std::vector<std::string> languageFiles{"localizedText_en", "localizedText_de", "localizedText_fr",
                                         "localizedText_es"};

  // The player picked language `a`: stored, marked, loaded and shown on every
  // label. An index without a language is ignored (with a log line).
  void onchangelanguage(int a);
  // Marks language `a` as chosen without storing anything.
  void activecomponent(int a);
  // The language index marked now (-1 before any).
  int chosen() const { return chosen_; }

  const eng::MethodTable* methods() const override;

 protected:
  void awake() override;

 private:
  int chosen_ = -1;
};
