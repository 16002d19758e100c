/*
 * Runs the language screen: awake() marks the stored language, and onchangelanguage stores a new
 * choice and reloads the texts. Both go through activecomponent, which shows one language's mark,
 * play button and logo and hides the rest. One index serves flags, playbtn, logos and
 * languageFiles, so the four lists must keep the same order.
 */
#include "game/presentation/Language_Selection.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/image.h"
#include "game/flow/PrefsKeys.h"
#include "game/presentation/LocalizationManager.h"

namespace {

eng::GameObject* Entry(const std::vector<eng::Ref<eng::GameObject>>& list, size_t i) {
  return i < list.size() ? list[i].get() : nullptr;
}

// The mark is the image on the flag's first child; the flag itself stays visible.
void ShowMark(eng::GameObject* flag, bool on) {
  if (!flag || flag->child_count() == 0) return;
  if (auto* mark = flag->child(0)->get_component<eng::ui::Image>()) mark->set_enabled(on);
}

void Show(eng::GameObject* o, bool on) {
  if (o) o->set_active(on);
}

}  // namespace

const eng::MethodTable* Language_Selection::methods() const {
  static const eng::MethodTable table{
      {"onchangelanguage", &Language_Selection::onchangelanguage},
      {"activecomponent", &Language_Selection::activecomponent},
  };
  return &table;
}

void Language_Selection::awake() {
  auto& prefs = engine().prefs();
  if (!prefs.has_key(PrefsKeys::language)) prefs.set_int(PrefsKeys::language, 0);
  int stored = prefs.get_int(PrefsKeys::language, 0);
  // A hand-edited index past the languages marks the first one.
  if (stored < 0 || stored >= static_cast<int>(languageFiles.size())) stored = 0;
  activecomponent(stored);
}

void Language_Selection::activecomponent(int a) {
  // Clears up to the longest list, as the lists may differ in length. With 3 flags and 2 logos,
  // index 2 marks a flag and shows no logo.
  const size_t n = std::max({flags.size(), playbtn.size(), logos.size()});
  for (size_t i = 0; i < n; ++i) {
    ShowMark(Entry(flags, i), false);
    Show(Entry(playbtn, i), false);
    Show(Entry(logos, i), false);
  }
  // A negative index leaves everything hidden and chosen_ as it was.
  if (a < 0) return;
  ShowMark(Entry(flags, a), true);
  Show(Entry(playbtn, a), true);
  Show(Entry(logos, a), true);
  chosen_ = a;
}

void Language_Selection::onchangelanguage(int a) {
  if (a < 0 || a >= static_cast<int>(languageFiles.size())) {
    eng::log::warn("Language_Selection: no language {} (the screen has {})", a,
                   languageFiles.size());
    return;
  }
  auto& prefs = engine().prefs();
  prefs.set_int(PrefsKeys::language, a);
  activecomponent(a);
  // The file must be loaded before the texts are refreshed, or they would be filled from the
  // previous language. Without a manager the choice is only stored and shown.
  if (auto* texts = LocalizationManager::instance) {
    texts->LoadChosenLanguage(languageFiles[a]);
    texts->updateLocalizedTexts();
  }
  // The player's own choice: kept even if the game stops unexpectedly.
  prefs.flush();
}
