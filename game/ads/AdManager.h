// The ad manager: lives in the first scene and survives every load. The
// game asks it for ads at fixed moments; what it shows (and whether there is
// any network at all) is its own business, so callers never wait on it.
#pragma once

#include <string>

#include "engine/core/component.h"

class AdManager : public eng::Component {
 public:
  static AdManager* admanager;

  // A skippable video between screens (pause, going home).
  void ShowGenericVideoAd();

  // How many generic video ads have been asked for (the networks come later).
  int genericVideoRequests = 0;

 protected:
  void awake() override;
  void on_destroy() override;
};

// Asks the manager for its generic video ad when there is one.
void ShowGenericVideoAd();
