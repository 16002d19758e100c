// The weapon selection's scene singleton: a marker other screens can look
// for ("is the weapon screen loaded?"); it carries nothing else.
#pragma once

#include "engine/core/component.h"

class haveWeapon : public eng::Component {
 public:
  static haveWeapon* Instance;

 protected:
  void awake() override;
  void on_destroy() override;
};
