#include "game/vehicles/CarSelectionScript.h"

LevelsMode CarSelectionScript::levelsMode = LevelsMode::Career;

// Placeholder: the carousel is being written.
void CarSelectionScript::SelectNext() {}
void CarSelectionScript::SelectPrev() {}
void CarSelectionScript::PlayBtn() {}
void CarSelectionScript::Back_Btn() {}
void CarSelectionScript::Goes_Free_Mode() {
  levelsMode = LevelsMode::Free;
}
void CarSelectionScript::Goes_Career_Mode() {
  levelsMode = LevelsMode::Career;
}
void CarSelectionScript::Goes_Butten() {}
void CarSelectionScript::colorPickButton() {}
void CarSelectionScript::Click_Sound() {}
const eng::MethodTable* CarSelectionScript::methods() const {
  return nullptr;
}
void CarSelectionScript::start() {}
void CarSelectionScript::setDriver() {}
eng::Routine CarSelectionScript::delayLoadLEvel() {
  co_return;
}
