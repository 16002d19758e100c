// Our stand-in for Google Mobile Ads (AdMob), in the shape of its SDK:
// interstitials, rewarded ads and banner views, each made for a unit id,
// loaded with an (empty) request and answering through its events. Loads go
// over the AdWorld (ad_world.h); a shown ad is drawn on its surface.
//
//   auto ad = std::make_unique<InterstitialAd>(world, unitId);
//   ad->OnAdLoaded.subscribe([] { ... });
//   ad->LoadAd(AdRequest{});
//   if (ad->IsLoaded()) ad->Show();      // once: a shown ad is used up
//
// Events, as the SDK raises them:
//   loaded / failed to load   the answer to LoadAd, after the latency
//   opening                   the ad is on screen
//   user earned reward        (rewarded) the video has played to its end
//   closed                    the player closed it, watched or not
//   failed to show            (rewarded) Show without a loaded ad, or the
//                             surface would not take it
// An object destroyed before its answer hears nothing.
#pragma once

#include <memory>
#include <string>

#include "engine/core/event.h"
#include "kits/ads/ad_world.h"

namespace kit::admob {

struct AdRequest {};

struct AdError {
  std::string message;
};

struct Reward {
  std::string type = "coins";
  double amount = 1.0;
};

struct RequestConfiguration {
  bool tagForChildDirectedTreatment = false;
};

using AdPosition = ads::BannerPlace;
using AdSize = ads::BannerSize;
inline constexpr AdSize kBanner = ads::kStandardBanner;
inline constexpr AdSize kMediumRectangle = ads::kMediumRectangle;

// The SDK as a whole: its settings and its start.
class MobileAds {
 public:
  explicit MobileAds(ads::AdWorld& world) : world_(world) {}
  void SetRequestConfiguration(RequestConfiguration config) { config_ = config; }
  const RequestConfiguration& GetRequestConfiguration() const { return config_; }
  // Starts the SDK; `done` after the latency (the game ignores it).
  void Initialize(std::function<void()> done = {});
  bool initialized() const { return initialized_; }

 private:
  ads::AdWorld& world_;
  RequestConfiguration config_;
  bool initialized_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// What interstitials and rewarded ads share: one load, one show.
class FullScreenAdBase {
 public:
  FullScreenAdBase(ads::AdWorld& world, std::string unit, ads::AdFormat format);
  virtual ~FullScreenAdBase() = default;
  FullScreenAdBase(const FullScreenAdBase&) = delete;
  FullScreenAdBase& operator=(const FullScreenAdBase&) = delete;

  eng::Event<> OnAdLoaded;
  eng::Event<const AdError&> OnAdFailedToLoad;
  eng::Event<> OnAdOpening;
  eng::Event<> OnAdClosed;

  const std::string& unit() const { return unit_; }
  void LoadAd(const AdRequest& request);
  bool IsLoaded() const { return loaded_; }
  bool IsShowing() const { return showing_; }
  // Drops the ad (and any answer on its way).
  void Destroy();

 protected:
  // False when it could not be put on screen.
  bool Present();
  virtual void OnPresentFailed(const AdError&) {}
  virtual void OnPlayedToEnd() {}

 private:
  ads::AdWorld& world_;
  std::string unit_;
  ads::AdFormat format_;
  bool loading_ = false, loaded_ = false, showing_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class InterstitialAd : public FullScreenAdBase {
 public:
  InterstitialAd(ads::AdWorld& world, std::string unit)
      : FullScreenAdBase(world, std::move(unit), ads::AdFormat::Interstitial) {}
  // Shows the loaded ad; without one, nothing happens.
  void Show() { Present(); }
};

class RewardedAd : public FullScreenAdBase {
 public:
  RewardedAd(ads::AdWorld& world, std::string unit)
      : FullScreenAdBase(world, std::move(unit), ads::AdFormat::Rewarded) {}

  eng::Event<const Reward&> OnUserEarnedReward;
  eng::Event<const AdError&> OnAdFailedToShow;

  // Shows the loaded ad; without one, failed to show.
  void Show() { Present(); }

 protected:
  void OnPresentFailed(const AdError& error) override { OnAdFailedToShow.raise(error); }
  void OnPlayedToEnd() override { OnUserEarnedReward.raise(Reward{}); }
};

// A banner at a fixed place: shown once loaded, until hidden.
class BannerView {
 public:
  BannerView(ads::AdWorld& world, std::string unit, AdSize size, AdPosition position);
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  eng::Event<> OnAdLoaded;
  eng::Event<const AdError&> OnAdFailedToLoad;

  void LoadAd(const AdRequest& request);
  void Hide();
  void Show();
  // Takes the banner away for good.
  void Destroy();

  const std::string& unit() const { return unit_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }
  bool IsLoaded() const { return loaded_; }
  // On screen now: loaded and not hidden.
  bool IsShown() const { return loaded_ && !hidden_ && !destroyed_; }

 private:
  void Sync();

  ads::AdWorld& world_;
  std::string unit_;
  AdSize size_;
  AdPosition position_;
  int id_;
  bool loaded_ = false, hidden_ = false, destroyed_ = false, drawn_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace kit::admob
