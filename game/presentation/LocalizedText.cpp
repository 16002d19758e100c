#include "game/presentation/LocalizedText.h"

#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "game/presentation/LocalizationManager.h"

void LocalizedText::start() {
  text = game_object().get_component<eng::ui::Text>();
  updateLocalizedText();
}

void LocalizedText::updateLocalizedText() {
  if (!text) text = game_object().get_component<eng::ui::Text>();
  // Without a manager the label keeps the words the scene gave it.
  if (!text || !LocalizationManager::instance) return;
  text->set_text(LocalizationManager::instance->GetLocalizedValue(key));
}
