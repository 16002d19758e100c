// Our stand-in for the Norva ad network, in the shape of its SDK: one
// Advertisement object initialised with the game id, which loads and shows
// placements (interstitial and rewarded videos by placement id) and answers
// through listeners. Loads go over the AdWorld (ad_world.h); a shown video
// is drawn on its surface.
//
//   norva.Initialize(gameId, testMode, &listener);   // complete / failed
//   norva.Load(placement, &listener);                // loaded / failed
//   norva.Show(placement, &listener);                // start ... complete,
//                                                    // or show failure
//
// A placement is ready once loaded and used up by its show. Loading before
// the network has initialised fails; showing a placement that is not ready
// fails at once. The listeners must outlive the Advertisement (the game's
// ad manager owns its Advertisement and is its listener).
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "kits/ads/ad_world.h"

namespace kit::norva {

enum class InitializationError { INTERNAL_ERROR, INVALID_ARGUMENT };
enum class LoadError { INITIALIZE_FAILED, INTERNAL_ERROR, INVALID_ARGUMENT, NO_FILL };
enum class ShowError { NOT_INITIALIZED, NOT_READY, NO_CONNECTION, ALREADY_SHOWING, INTERNAL_ERROR };
enum class ShowCompletionState { SKIPPED, COMPLETED, UNKNOWN };
enum class BannerPosition {
  TOP_LEFT,
  TOP_CENTER,
  TOP_RIGHT,
  BOTTOM_LEFT,
  BOTTOM_CENTER,
  BOTTOM_RIGHT,
  CENTER
};

std::string_view to_string(InitializationError e);
std::string_view to_string(LoadError e);
std::string_view to_string(ShowError e);

class InitializationListener {
 public:
  virtual ~InitializationListener() = default;
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(InitializationError error, const std::string& message) = 0;
};

class LoadListener {
 public:
  virtual ~LoadListener() = default;
  virtual void OnAdsAdLoaded(const std::string& placement) = 0;
  virtual void OnAdsFailedToLoad(const std::string& placement, LoadError error,
                                 const std::string& message) = 0;
};

class ShowListener {
 public:
  virtual ~ShowListener() = default;
  virtual void OnAdsShowFailure(const std::string& placement, ShowError error,
                                const std::string& message) = 0;
  virtual void OnAdsShowStart(const std::string& placement) = 0;
  virtual void OnAdsShowClick(const std::string& placement) = 0;
  virtual void OnAdsShowComplete(const std::string& placement, ShowCompletionState state) = 0;
};

class Advertisement {
 public:
  explicit Advertisement(ads::AdWorld& world) : world_(world) {}
  Advertisement(const Advertisement&) = delete;
  Advertisement& operator=(const Advertisement&) = delete;

  // Reaches the network after the latency: complete, or failed offline or
  // for an empty game id.
  void Initialize(const std::string& gameId, bool testMode, InitializationListener* listener);
  bool isInitialized() const { return initialized_; }
  bool isTestMode() const { return testMode_; }

  void Load(const std::string& placement, LoadListener* listener);
  bool isReady(const std::string& placement) const { return ready_.count(placement) > 0; }
  // Shows a ready placement (used up by it); the listener hears of its
  // start and, once the player closes it, its completion state.
  void Show(const std::string& placement, ShowListener* listener);
  bool isShowing() const { return showing_; }

  void SetBannerPosition(BannerPosition position) { bannerPosition_ = position; }
  BannerPosition bannerPosition() const { return bannerPosition_; }

  // The placement ids that play as rewarded videos (a longer countdown,
  // and the surface says a reward waits at its end).
  std::set<std::string> rewardedPlacements;

 private:
  ads::AdWorld& world_;
  bool initialized_ = false, initializing_ = false, testMode_ = false, showing_ = false;
  std::set<std::string> ready_, loading_;
  BannerPosition bannerPosition_ = BannerPosition::BOTTOM_CENTER;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace kit::norva
