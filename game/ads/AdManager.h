// The ad manager: the one place that talks to the two ad networks, AdMob
// (banners, interstitials, rewarded videos) and Norva (interstitials,
// rewarded videos, a banner position). It is made on the start-up screen
// and survives every scene load; a second one, made when that screen is
// loaded again, destroys its own object at once.
//
// Which network goes first is set per build by four priority flags (the
// settings in content/settings/ads.json). When the preferred network has
// nothing ready the other one is tried and the preferred one is asked to
// load again; with neither flag of a kind set that kind of ad is never
// shown. Nothing a caller does waits on a network: every show returns at
// once, and offline every ad simply fails (logged) while the game goes on.
//
// A shown ad is our own house-ad screen (HouseAdScreen) on top of
// everything, with its countdown and close button; banners are drawn at
// their places by the same screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "kits/ads/ad_world.h"
#include "kits/ads/admob.h"
#include "kits/ads/norva.h"

class HouseAdScreen;

enum class BannerBoxPos {
  bottomleft = 0,
  bottomRight = 1,
  TopLeft = 2,
  TopRight = 3,
  Center = 4,
  Top = 5,
  Bottom = 6,
  CenterLeft = 7,
  CenterRight = 8
};

class admanager : public eng::Component,
                  public kit::norva::InitializationListener,
                  public kit::norva::LoadListener,
                  public kit::norva::ShowListener {
 public:
  static admanager* instance;

  // Every rewarded video asked for ends here exactly once: with the "Reward"
  // code it was asked with, and true only when it was watched to the end
  // (false: closed early, failed to show, no priority flag set, or no
  // network had one ready). The wallet listens to this; the manager itself
  // grants nothing. (A video still up when the game ends is dropped.)
  static eng::Event<int, bool> RewardedVideoResult;

  // --- Settings of the build (set on the scene object) ------------------
  bool AdmobPriorityInter = false;     // AdMob first for interstitials
  bool NorvaPriorityInter = false;     // Norva first (only when the AdMob flag is clear)
  bool AdmobPriorityRewarded = false;  // AdMob first (only when the Norva flag is clear)
  bool NorvaPriorityRewarded = false;  // Norva first for rewarded videos

  std::string AppID = "ca-app-pub-3940256099942544/3419835294";  // not used by the code
  std::string bannerAdId1 = "ca-app-pub-3940256099942544/6300978111";
  std::string bannerAdId2 = "ca-app-pub-3940256099942544/6300978111";
  std::string bannerAdId3 = "ca-app-pub-3940256099942544/6300978111";
  std::string bannerAdId4 = "ca-app-pub-3940256099942544/6300978111";
  std::string bannerAdId5 = "ca-app-pub-3940256099942544/6300978111";
  std::string InterstitialAdID = "ca-app-pub-3940256099942544/1033173712";
  std::string rewarded_Ad_ID = "ca-app-pub-3940256099942544/5224354917";

  std::string NorvaAdId;  // the Norva game id
  std::string androidInterstialAdID, androidRewardedAdID;
  std::string iOSInterstialAdID, iOSRewardedAdID;  // not used by this build
  bool norvaTestMode = false;

  BannerBoxPos boxbannerpos = BannerBoxPos::bottomleft;

  // How the stand-in networks answer this run (latency, fill rate, online)
  // and how long their videos play; given to the networks at start.
  kit::ads::NetworkConditions network;
  double interstitialSeconds = 5.0;
  double rewardedSeconds = 15.0;

  // The screen the networks draw on (a component of this object's tree).
  eng::Ref<HouseAdScreen> houseAds;

  // --- The networks' objects (empty when none) ----------------------------
  std::unique_ptr<kit::admob::BannerView> bannerAdBottomLeft, bannerAdBottomRight, bannerAdTopLeft,
      bannerAdTopCentre, bannerAdBottomCentre, bannerAdTopRight, BannerAdBox;
  std::unique_ptr<kit::admob::InterstitialAd> interstitial;
  std::unique_ptr<kit::admob::RewardedAd> rewardedAd;

  // --- Operations ----------------------------------------------------------
  // An interstitial by priority (on pausing, on going home, between
  // screens). Never a second one over one already on screen.
  void ShowGenericVideoAd();
  // Stores `i` under "Reward", then a rewarded video by priority; ends in
  // one RewardedVideoResult (above).
  void ShowRewardedVideAdGeneric(int i);

  void reqBannerAdBottomLeft();
  void reqBannerAdBottomRight();
  void reqBannerAdBottomCentre();
  void reqBannerAdTopCentre();
  void reqBannerAdTopLeft();
  void reqBannerAdTopRight();
  void hideBannerBottomLeft();
  void hideBannerBottomRight();
  void hideBannerBottomCentre();
  void hideBannerTopCentre();
  void hideBannerTopLeft();
  void hideBannerTopRight();
  // Places the box banner by `i` (0 to 7; any other keeps its place), then
  // requests it.
  void ShowBoxBanner(int i);
  void ReqBannerAdBox();
  void HideBannerAdBox();
  // Starts waiting for Norva to set its banner position (centre).
  void ShowNorvaBannerAd();

  void RequestInterstital();
  void RequestRewardVideo();
  void ShowAdmobInterstitialAd();
  void ShowNorvaInterstitial();
  void ShowAdmobRewarded();
  void ShowNorvaRewardedVideo();

  // A rewarded video was watched: resumes a game stopped at time scale 0
  // (not the pause's 0.00001), clears "Reward" and tells the listeners.
  void OnRewardedFinished();

  // The Norva network (null before awake).
  kit::norva::Advertisement* norva() const { return norva_.get(); }
  kit::admob::MobileAds* mobileAds() const { return mobileAds_.get(); }
  bool NorvaInterReadyNow() const { return NorvaInterReady; }
  bool NorvaRewardedReadyNow() const { return NorvaRewardedReady; }
  const std::string& interPlacement() const { return adIdInter; }
  const std::string& rewardPlacement() const { return adIdReward; }
  // A rewarded video asked for has not had its result yet.
  bool rewardedInProgress() const { return rewardOpen_; }

  // --- Norva's listener ------------------------------------------------------
  void OnInitializationComplete() override;
  void OnInitializationFailed(kit::norva::InitializationError error,
                              const std::string& message) override;
  void OnAdsAdLoaded(const std::string& placement) override;
  void OnAdsFailedToLoad(const std::string& placement, kit::norva::LoadError error,
                         const std::string& message) override;
  void OnAdsShowFailure(const std::string& placement, kit::norva::ShowError error,
                        const std::string& message) override;
  void OnAdsShowStart(const std::string& placement) override;
  void OnAdsShowClick(const std::string& placement) override;
  void OnAdsShowComplete(const std::string& placement,
                         kit::norva::ShowCompletionState state) override;

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void on_destroy() override;

 private:
  void Initialization();
  eng::Routine WaitForNorvaBanner();
  // Replaces the banner at a place with a fresh one, loading.
  void RequestBanner(std::unique_ptr<kit::admob::BannerView>& place, const std::string& unit,
                     kit::admob::AdSize size, kit::admob::AdPosition position);
  void HideBanner(std::unique_ptr<kit::admob::BannerView>& place);
  // A full-screen ad is on screen now (from either network).
  bool FullScreenAdUp() const;
  // Ends the rewarded video in progress (once) with its result.
  void EndRewarded(bool watched);
  template <class T>
  void Retire(std::unique_ptr<T>& ad);

  kit::ads::AdWorld* world_ = nullptr;
  std::unique_ptr<kit::admob::MobileAds> mobileAds_;
  std::unique_ptr<kit::norva::Advertisement> norva_;
  std::string adIdInter, adIdReward;
  bool norvaRewarded = false;
  bool NorvaRewardedReady = false, NorvaInterReady = false;
  bool duplicate_ = false;
  // The rewarded video in progress: its code, and whether it has ended.
  bool rewardOpen_ = false;
  int rewardCode_ = 0;
  // Ads replaced while one of their own events was being raised: freed on
  // the next frame, not under the event.
  std::vector<std::unique_ptr<kit::admob::FullScreenAdBase>> retired_;
};

// Asks the manager for its generic video ad when there is one.
void ShowGenericVideoAd();
