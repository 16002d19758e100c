// The start-up screen: shows the loading picture, then moves on to "Home"
// after 1.5 s. Once the player has seen more than one level result it also
// asks for a rating as the screen starts; the menu then waits for the
// answer (a question that vanished under the player's finger would be
// worse than none). Yes stores "rate" and opens the store page, No just
// closes the question.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class StartUpRateUsHandler : public eng::Component {
 public:
  eng::Ref<eng::GameObject> rateUsDialog;
  eng::Ref<eng::GameObject> loadingImage;
  bool closerateus = false;  // set per scene; nothing reads it

  // Delay before "Home" loads, in seconds of game time.
  float delay = 1.5f;

  // Shows rateUsDialog when "RateUsDialogCount" is above 1.
  void manageRateUs();
  // The dialog's answers.
  void RateUsYes_OnClickListener();
  void RateUsNo_OnClickListener();

  const eng::MethodTable* methods() const override;

 protected:
  void start() override;

 private:
  bool Asking() const { return rateUsDialog && rateUsDialog->active_self(); }
  eng::Routine Splash(float seconds);
};
