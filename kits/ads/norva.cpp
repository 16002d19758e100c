/*
 * Starts the network, loads ads by placement and shows them one at a time, reporting to the
 * listener given with each call, which may be null. A placement moves from `loading_` to `ready_`
 * when its request is filled, and leaves `ready_` once the surface accepts the video. Initialize
 * must have succeeded before Load is called, since a later start does not rescue an earlier load.
 * Start and load results arrive after the world's latency, while Show reports a refusal before it
 * returns.
 */
#include "kits/ads/norva.h"

namespace kit::norva {

std::string_view to_string(InitializationError e) {
  switch (e) {
    case InitializationError::INTERNAL_ERROR:
      return "INTERNAL_ERROR";
    case InitializationError::INVALID_ARGUMENT:
      return "INVALID_ARGUMENT";
  }
  // Reached only by a value that matches no enumerator.
  return "UNKNOWN";
}

std::string_view to_string(LoadError e) {
  switch (e) {
    case LoadError::INITIALIZE_FAILED:
      return "INITIALIZE_FAILED";
    case LoadError::INTERNAL_ERROR:
      return "INTERNAL_ERROR";
    case LoadError::INVALID_ARGUMENT:
      return "INVALID_ARGUMENT";
    case LoadError::NO_FILL:
      return "NO_FILL";
  }
  return "UNKNOWN";
}

std::string_view to_string(ShowError e) {
  switch (e) {
    case ShowError::NOT_INITIALIZED:
      return "NOT_INITIALIZED";
    case ShowError::NOT_READY:
      return "NOT_READY";
    case ShowError::NO_CONNECTION:
      return "NO_CONNECTION";
    case ShowError::ALREADY_SHOWING:
      return "ALREADY_SHOWING";
    case ShowError::INTERNAL_ERROR:
      return "INTERNAL_ERROR";
  }
  return "UNKNOWN";
}

void Advertisement::Initialize(const std::string& gameId, bool testMode,
                               InitializationListener* listener) {
  // A repeated call is dropped and its listener hears nothing. A failed start leaves both flags
  // false, so it can be tried again.
  if (initialized_ || initializing_) return;
  initializing_ = true;
  testMode_ = testMode;
  // The listener is held as a plain pointer until the answer, so it must live that long.
  world_.reach(alive_, [this, gameId, listener](bool online) {
    initializing_ = false;
    // Tested before the connection, so an empty id gives INVALID_ARGUMENT even offline.
    if (gameId.empty()) {
      if (listener)
        listener->OnInitializationFailed(InitializationError::INVALID_ARGUMENT, "No game id.");
      return;
    }
    if (!online) {
      if (listener)
        listener->OnInitializationFailed(InitializationError::INTERNAL_ERROR,
                                         "The network cannot be reached.");
      return;
    }
    initialized_ = true;
    if (listener) listener->OnInitializationComplete();
  });
}

void Advertisement::Load(const std::string& placement, LoadListener* listener) {
  if (ready_.count(placement) || loading_.count(placement)) return;  // already there or on its way
  // Asked before the network had started: refused, however it goes on,
  // and no bar to the load asked for once it has.
  const bool initialized = initialized_;
  if (initialized) loading_.insert(placement);
  world_.request(alive_, [this, placement, listener, initialized](bool filled) {
    loading_.erase(placement);
    // The first matching cause wins, and NO_FILL is what remains. The fill was drawn at the
    // request but the connection is read now: with a latency of 3 s, a load asked for online at 10
    // s and filled still fails with INTERNAL_ERROR if the network is offline at 13 s.
    LoadError error = LoadError::NO_FILL;
    std::string message = "No fill for this placement.";
    if (!initialized) {
      error = LoadError::INITIALIZE_FAILED, message = "Norva is not initialised.";
    } else if (placement.empty()) {
      error = LoadError::INVALID_ARGUMENT, message = "No placement id.";
    } else if (!world_.conditions.online) {
      error = LoadError::INTERNAL_ERROR, message = "The network cannot be reached.";
    } else if (filled) {
      // Recorded before the listener is told, so it can call Show from inside the callback.
      ready_.insert(placement);
      if (listener) listener->OnAdsAdLoaded(placement);
      return;
    }
    if (listener) listener->OnAdsFailedToLoad(placement, error, message);
  });
}

void Advertisement::Show(const std::string& placement, ShowListener* listener) {
  auto fail = [&](ShowError error, const char* message) {
    if (listener) listener->OnAdsShowFailure(placement, error, message);
  };
  if (!initialized_) return fail(ShowError::NOT_INITIALIZED, "Norva is not initialised.");
  // One flag covers all placements, and it is tested before readiness: a second placement gets
  // ALREADY_SHOWING whether or not it has loaded.
  if (showing_) return fail(ShowError::ALREADY_SHOWING, "Another video is showing.");
  if (!ready_.count(placement)) return fail(ShowError::NOT_READY, "The placement is not ready.");
  ads::AdSurface* surface = world_.surface();
  const bool rewarded = rewardedPlacements.count(placement) > 0;
  ads::FullScreenAd ad{"Norva", placement,
                       rewarded ? ads::AdFormat::Rewarded : ads::AdFormat::Interstitial,
                       rewarded ? world_.rewarded_seconds : world_.interstitial_seconds};
  std::weak_ptr<void> alive = alive_;
  if (!surface || !surface->present(ad, [this, alive, placement, listener](ads::AdOutcome outcome) {
        if (alive.expired()) return;
        // Cleared first, so the listener can show another ready placement from its completion
        // call.
        showing_ = false;
        if (listener)
          listener->OnAdsShowComplete(placement, outcome == ads::AdOutcome::Completed
                                                     ? ShowCompletionState::COMPLETED
                                                     : ShowCompletionState::SKIPPED);
      }))
    return fail(ShowError::INTERNAL_ERROR, "Nothing to show the video on.");
  // Only an accepted video uses up the load; after a refusal by the surface the placement stays
  // ready for another Show.
  ready_.erase(placement);
  showing_ = true;
  if (listener) listener->OnAdsShowStart(placement);
}

}  // namespace kit::norva
