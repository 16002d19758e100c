/*
 * Fills the quest panel from the selected level of SafariController. The call at level start hides
 * all rows, then shows and places those of the level's targets; later calls only rewrite numbers.
 * totalAnimals must be set before the first call, because kills are worked out as total minus
 * remaining.
 */
#include "game/flow/QuestManager.h"

#include <string>

#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/flow/SafariController.h"

namespace {

void SetChildText(eng::GameObject& row, int index, std::string text) {
  eng::GameObject* child = row.child(index);
  if (!child) return;
  auto* label = child->get_component<eng::ui::Text>();
  if (!label) label = child->get_component_in_children<eng::ui::Text>(true);
  if (label) label->set_text(std::move(text));
}

}  // namespace

QuestManager* QuestManager::Instance = nullptr;

void QuestManager::awake() {
  Instance = this;
}

void QuestManager::on_destroy() {
  // A newer manager that has already taken Instance keeps it.
  if (Instance == this) Instance = nullptr;
}

void QuestManager::setQuestInCanvas(bool isCallFromStart) {
  SafariController* safari = SafariController::Instance;
  if (!safari || !safari->selectedLevelInfo) return;
  const LevelInfo& level = *safari->selectedLevelInfo;
  if (isCallFromStart) {
    for (auto& row : animalQuestObjects)
      if (row.questObject) row.questObject->set_active(false);
    if (questBackground) questBackground->game_object().set_active(false);
    if (level.animalsToKill.empty()) return;
    if (questBackground) questBackground->game_object().set_active(true);
  }
  // Starts at -1 so that the first target gets row 0; later calls leave it there, as
  // setQuestObject returns before using it.
  int rowCounter = -1;
  for (const AnimalsToKill& target : level.animalsToKill) {
    eng::GameObject* row = getQuestObject(target.animalType);
    if (isCallFromStart) {
      if (target.totalAnimals > 0 && row) row->set_active(true);
      rowCounter += 1;
    }
    setQuestObject(row, target.totalAnimals, target.countOfAnimalsToKill, rowCounter,
                   isCallFromStart);
  }
}

eng::GameObject* QuestManager::getQuestObject(AnimalName animalType) const {
  for (const auto& row : animalQuestObjects)
    if (row.animalType == animalType) return row.questObject.get();
  return nullptr;
}

void QuestManager::setQuestObject(eng::GameObject* questObj, int totalAnimals,
                                  int countOfAnimalsToKill, int countOfAnimalType,
                                  bool isCallFromStart) {
  // Kills beyond the target make the remaining count negative; the row then keeps its last full
  // count.
  if (!questObj || countOfAnimalsToKill < 0) return;
  // With 5 in total and 2 remaining, the row reads "3" and "/ 5".
  SetChildText(*questObj, 0, std::to_string(totalAnimals - countOfAnimalsToKill));
  SetChildText(*questObj, 1, "/ " + std::to_string(totalAnimals));
  if (!isCallFromStart) return;
  // Row 0 sits at -60 with a background height of 80; row 2 sits at -140 with 180.
  if (auto* rt = questObj->get_component<eng::ui::RectTransform>())
    rt->anchored_position.y = -40.0f * static_cast<float>(countOfAnimalType) - 60.0f;
  if (questBackground)
    questBackground->size_delta.y = 50.0f * static_cast<float>(countOfAnimalType) + 80.0f;
}
