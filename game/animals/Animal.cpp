#include "game/animals/Animal.h"

#include "game/flow/SafariController.h"

void Animal::awake() {
  kit::Animal::awake();
  on_death.add(this, &Animal::ReportDeath);
}

void Animal::ReportDeath() {
  if (SafariController::Instance) SafariController::Instance->animalDied(*this);
}
