#include "game/ads/AdManager.h"

#include "engine/core/log.h"

admanager* admanager::instance = nullptr;
eng::Event<int, bool> admanager::RewardedVideoResult;

void admanager::awake() {
  instance = this;
}

void admanager::on_destroy() {
  if (instance == this) instance = nullptr;
}

void admanager::ShowGenericVideoAd() {
  ++genericVideoRequests;
  eng::log::info("ads: generic video requested");
}

void admanager::ShowRewardedVideAdGeneric(int i) {
  // No network yet: the video cannot be shown, and the caller hears so.
  eng::log::info("ads: rewarded video requested");
  RewardedVideoResult.raise(i, false);
}

void ShowGenericVideoAd() {
  if (admanager::instance) admanager::instance->ShowGenericVideoAd();
}
