// The start-up screen: shows the loading picture, then moves on to "Home"
// after 1.5 s. It can also offer the rate-us dialog once the player has seen
// more than one level result.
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

  const eng::MethodTable* methods() const override;

 protected:
  void start() override;

 private:
  eng::Routine Splash(float seconds);
};
