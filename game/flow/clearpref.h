// A button's handler that erases every stored key: progress, coins,
// unlocks, settings and the first-time flags. The game is a fresh install
// afterwards.
#pragma once

#include "engine/core/component.h"

class clearpref : public eng::Component {
 public:
  void clearallpraf();

  const eng::MethodTable* methods() const override;
};
