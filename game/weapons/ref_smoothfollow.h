// Points the scene's smooth-follow camera at this object, once, before its
// first frame (the sniper's bullet carries one).
#pragma once

#include "engine/core/component.h"

class ref_smoothfollow : public eng::Component {
 protected:
  void start() override;
};
