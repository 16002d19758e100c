#include "game/presentation/LocalizedText.h"

#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "game/presentation/LocalizationManager.h"

void LocalizedText::awake() {
  // A screen shown by another's start or update wakes now but starts only
  // on the next frame: filled here, its first drawn frame has its words.
  // Once: start leaves it be (a typewriter may be revealing it by then).
  if (refreshOnStart && !key.empty() && LocalizationManager::instance) {
    updateLocalizedText();
    refreshOnStart = false;
  }
}

void LocalizedText::start() {
  text = game_object().get_component<eng::ui::Text>();
  if (refreshOnStart) updateLocalizedText();
}

void LocalizedText::updateLocalizedText() {
  if (!text) text = game_object().get_component<eng::ui::Text>();
  // Without a manager the label keeps the words the scene gave it.
  if (!text || !LocalizationManager::instance) return;
  text->set_text(LocalizationManager::instance->GetLocalizedValue(key));
}

void ShowLocalized(eng::ui::Text& label, std::string_view key) {
  eng::GameObject& o = label.game_object();
  auto* bound = o.get_component<LocalizedText>();
  if (!bound) {
    bound = &o.add_component<LocalizedText>();
    // The words are set here and now; a typewriter may be revealing them
    // by the time its first frame comes.
    bound->refreshOnStart = false;
  }
  bound->key = std::string(key);
  label.set_text(Localized(key));
}
