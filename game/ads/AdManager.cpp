/*
 * Publishes the live manager through a static pointer, which the free function uses to count ad
 * requests.
 */
#include "game/ads/AdManager.h"

#include "engine/core/log.h"

AdManager* AdManager::admanager = nullptr;

void AdManager::awake() { admanager = this; }

void AdManager::on_destroy() {
  // A manager that woke later keeps its place.
  if (admanager == this) admanager = nullptr;
}

void AdManager::ShowGenericVideoAd() {
  ++genericVideoRequests;
  eng::log::info("ads: generic video requested");
}

void ShowGenericVideoAd() {
  if (AdManager::admanager) AdManager::admanager->ShowGenericVideoAd();
}
