// The ad manager: lives in the first scene and survives every load. The
// game asks it for ads at fixed moments; what it shows (and whether there is
// any network at all) is its own business, so callers never wait on it.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"

class admanager : public eng::Component {
 public:
  static admanager* instance;

  // Every rewarded video asked for ends here exactly once: with the "Reward"
  // code it was asked with, and true only when it was watched to the end
  // (false: closed early, failed to show, or no network had one ready).
  // The wallet listens to this; the manager itself grants nothing.
  static eng::Event<int, bool> RewardedVideoResult;

  // A skippable video between screens (pause, going home).
  void ShowGenericVideoAd();
  // Stores `i` under "Reward", then shows a rewarded video.
  void ShowRewardedVideAdGeneric(int i);

  // How many generic video ads have been asked for (the networks come later).
  int genericVideoRequests = 0;

 protected:
  void awake() override;
  void on_destroy() override;
};

// Asks the manager for its generic video ad when there is one.
void ShowGenericVideoAd();
