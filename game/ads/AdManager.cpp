/*
 * Shows ads from two networks, AdMob and Norva, through one component that outlives scene loads,
 * and turns a rewarded request into a result event. awake() builds the shared AdWorld and both
 * networks on it, and start() hands over the settings and asks for the first ads. Later a show
 * call picks a network by the priority flags and falls back to the other. AdMob answers through
 * the lambdas subscribed on each ad object, Norva through the listener overrides, which keep the
 * two ready flags. rewardOpen_ joins the rewarded paths: it is set before a show, and the first
 * answer to reach EndRewarded() clears it.
 */
#include "game/ads/AdManager.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "game/ads/HouseAdScreen.h"
#include "game/flow/PrefsKeys.h"

using kit::admob::AdPosition;
using kit::admob::AdRequest;
namespace norva = kit::norva;

admanager* admanager::instance = nullptr;
eng::Event<int, bool> admanager::RewardedVideoResult;

// --- Start-up ---------------------------------------------------------------

void admanager::awake() {
  // A duplicate leaves before world_ is set, so its show methods stop at their null check. The
  // flag tells on_destroy() to leave the first manager's instance and surface alone.
  if (instance && instance != this) {
    duplicate_ = true;
    engine().destroy(game_object());
    return;
  }
  // Norva's answers carry only a placement name, and the listener methods compare it with these
  // two to tell interstitial from rewarded. They must be set before start() uses them.
  adIdInter = androidInterstialAdID;
  adIdReward = androidRewardedAdID;
  instance = this;
  engine().keep_across_loads(game_object());
  // Both networks are built on this one world, so the conditions and the surface set in start()
  // are common to them.
  world_ = &engine().add_service<kit::ads::AdWorld>(engine());
  mobileAds_ = std::make_unique<kit::admob::MobileAds>(*world_);
  norva_ = std::make_unique<norva::Advertisement>(*world_);
}

void admanager::start() {
  // The conditions, video lengths and surface go in before Initialization() and the first
  // requests, so that no ad is asked for under default settings.
  world_->conditions = network;
  world_->interstitial_seconds = interstitialSeconds;
  world_->rewarded_seconds = rewardedSeconds;
  world_->set_surface(houseAds.get());
  norva_->rewardedPlacements = {adIdReward};
  Initialization();
  RequestInterstital();
  RequestRewardVideo();
}

void admanager::Initialization() {
  // Set ahead of Initialize() and of the first requests in start(), so that those requests already
  // carry the child-directed tag.
  mobileAds_->SetRequestConfiguration({.tagForChildDirectedTreatment = true});
  mobileAds_->Initialize();  // its completion is of no interest
  // Passing this makes the manager the listener: Norva's first loads are not asked for here but in
  // OnInitializationComplete().
  norva_->Initialize(NorvaAdId, norvaTestMode, this);
}

void admanager::update() {
  retired_.clear();
}

void admanager::on_destroy() {
  if (duplicate_ || instance != this) return;
  instance = nullptr;
  // The surface is taken away only while it is still this manager's screen; one set by somebody
  // else stays.
  if (world_ && world_->surface() == houseAds.get()) world_->set_surface(nullptr);
  // The run is ending: a rewarded video still up is dropped unheard (its
  // listeners are going with the run).
  rewardOpen_ = false;
}

template <class T>
void admanager::Retire(std::unique_ptr<T>& ad) {
  if (!ad) return;
  ad->Destroy();
  // The move leaves the caller's pointer empty, ready for the new ad. The old object must live on
  // until update(), because OnAdClosed handlers get here through the request methods, and freeing
  // the ad would destroy the handler that is still running.
  retired_.push_back(std::move(ad));
}

// --- Loading ----------------------------------------------------------------

void admanager::RequestInterstital() {
  Retire(interstitial);
  interstitial = std::make_unique<kit::admob::InterstitialAd>(*world_, InterstitialAdID);
  interstitial->OnAdLoaded.subscribe([] { eng::log::info("Ad Loaded"); });
  interstitial->OnAdFailedToLoad.subscribe(
      [](const kit::admob::AdError&) { eng::log::info("couldn`t load ad"); });
  interstitial->OnAdOpening.subscribe([] { eng::log::info("HandleAdOpened event received"); });
  // Closing one interstitial requests the next, which keeps the cycle going. A failed load is not
  // retried here; a later show that finds nothing loaded asks again.
  interstitial->OnAdClosed.subscribe([this] {
    eng::log::info("Ad Closed");
    RequestInterstital();
  });
  // Loading comes after the subscriptions, so an answer cannot arrive before there is a handler
  // for it.
  interstitial->LoadAd(AdRequest{});
}

void admanager::RequestRewardVideo() {
  Retire(rewardedAd);
  rewardedAd = std::make_unique<kit::admob::RewardedAd>(*world_, rewarded_Ad_ID);
  rewardedAd->OnAdLoaded.subscribe([] { eng::log::info("Video Loaded"); });
  // Runs after a watched video too. If the reward was earned first, EndRewarded(true) has already
  // cleared rewardOpen_, and the false below is ignored.
  rewardedAd->OnAdClosed.subscribe([this] {
    eng::log::info("Video Closed");
    // Closed before its reward: the player hears that nothing was earned.
    EndRewarded(false);
    RequestRewardVideo();
  });
  rewardedAd->OnAdOpening.subscribe([] { eng::log::info("Video Loading"); });
  rewardedAd->OnAdFailedToLoad.subscribe(
      [](const kit::admob::AdError&) { eng::log::info("Video not loaded"); });
  rewardedAd->OnUserEarnedReward.subscribe([this](const kit::admob::Reward&) {
    eng::log::info("i got the reward from admob");
    OnRewardedFinished();
  });
  rewardedAd->OnAdFailedToShow.subscribe([this](const kit::admob::AdError&) {
    eng::log::info("Video Loading failed");
    EndRewarded(false);
  });
  rewardedAd->LoadAd(AdRequest{});
}

// --- Interstitials ------------------------------------------------------------

bool admanager::FullScreenAdUp() const {
  // interstitial and rewardedAd are null until start() has requested them, hence the pointer
  // tests. The rewarded path also calls this after a show, to learn whether anything really went
  // up.
  return (houseAds && houseAds->presenting()) || (interstitial && interstitial->IsShowing()) ||
         (rewardedAd && rewardedAd->IsShowing()) || (norva_ && norva_->isShowing());
}

void admanager::ShowGenericVideoAd() {
  if (!world_) return;
  // One at a time: a pause or a way home never stacks a second ad.
  if (FullScreenAdUp()) {
    eng::log::info("ads: an ad is already on screen");
    return;
  }
  // With both interstitial flags set AdMob wins; for rewarded videos the order of the tests is the
  // other way round and Norva wins.
  if (AdmobPriorityInter) {
    if (interstitial && interstitial->IsLoaded()) {
      ShowAdmobInterstitialAd();
    } else {
      // Norva fills in for this request while AdMob loads for a later one. If Norva is not ready
      // either, this call only asks it to load, and nothing is shown this time.
      ShowNorvaInterstitial();
      RequestInterstital();
    }
  } else if (NorvaPriorityInter) {
    if (NorvaInterReady) {
      ShowNorvaInterstitial();
    } else {
      // Shows a loaded AdMob ad or else requests one, so when neither network is ready both have
      // been asked to load.
      ShowAdmobInterstitialAd();
      norva_->Load(adIdInter, this);
    }
  }
}

void admanager::ShowAdmobInterstitialAd() {
  if (interstitial && interstitial->IsLoaded())
    interstitial->Show();
  else
    RequestInterstital();
}

void admanager::ShowNorvaInterstitial() {
  eng::log::error("ShowNorvaInterstitial");
  if (NorvaInterReady) {
    // OnAdsShowComplete() pays out whenever this flag is set, so it must be cleared here, or an
    // interstitial watched to the end could count as a rewarded video.
    norvaRewarded = false;
    norva_->Show(adIdInter, this);
  } else {
    norva_->Load(adIdInter, this);
    eng::log::info("Interstitial ad not ready at the moment! Please try again later!");
  }
}

// --- Rewarded videos ------------------------------------------------------------

void admanager::ShowRewardedVideAdGeneric(int i) {
  // Without a world no network could ever answer, so the refusal is raised at once and the caller
  // is not left waiting.
  if (!world_) {
    RewardedVideoResult.raise(i, false);
    return;
  }
  // One at a time: a second ask while a video plays is refused, and the
  // first keeps its code.
  if (rewardOpen_ || FullScreenAdUp()) {
    // If code 3 is asked for while code 2 is playing, listeners get (3, false) now, and
    // rewardCode_ stays 2 for the video on screen.
    eng::log::info("ads: a video is already on screen");
    RewardedVideoResult.raise(i, false);
    return;
  }
  engine().prefs().set_int(PrefsKeys::Reward, i);
  // Must be set before any show: a failure reported during the show call reaches EndRewarded(),
  // which drops results while this is false. The check at the end is then harmless, as the request
  // is already closed.
  rewardOpen_ = true;
  rewardCode_ = i;
  if (NorvaPriorityRewarded) {
    if (NorvaRewardedReady) {
      ShowNorvaRewardedVideo();
    } else {
      ShowAdmobRewarded();
      norva_->Load(adIdReward, this);
    }
  } else if (AdmobPriorityRewarded) {
    if (rewardedAd && rewardedAd->IsLoaded()) {
      ShowAdmobRewarded();
    } else {
      ShowNorvaRewardedVideo();
      RequestRewardVideo();
    }
  }
  // Nothing went on screen: the caller hears so now rather than never.
  if (!FullScreenAdUp()) EndRewarded(false);
}

void admanager::ShowNorvaRewardedVideo() {
  eng::log::error("ShowNorvaRewardedVideo");
  if (NorvaRewardedReady) {
    // Marks the coming completion as one that earns a reward; OnAdsShowComplete() reads it and
    // clears it.
    norvaRewarded = true;
    norva_->Show(adIdReward, this);
  } else {
    norva_->Load(adIdReward, this);
    eng::log::info("Rewarded video is not ready at the moment! Please try again later!");
  }
}

void admanager::ShowAdmobRewarded() {
  eng::log::error("ShowNorvaRewardedVideo");
  if (rewardedAd && rewardedAd->IsLoaded()) {
    rewardedAd->Show();
  } else {
    // Replaces the ad object with a freshly loading one. Nothing is on screen, so
    // ShowRewardedVideAdGeneric() then reports false.
    RequestRewardVideo();
    eng::log::info("Rewarded Video ad not loaded");
  }
}

void admanager::OnRewardedFinished() {
  auto& time = engine().time();
  // Exactly 0 only: the pause (0.00001) stays a pause.
  if (time.time_scale() == 0.0f) time.set_time_scale(1.0f);
  // The stored code is used only for the log line and is cleared once read. Listeners get
  // rewardCode_ instead, so a code outside 1 to 5 is logged but still reported as watched.
  const int code = engine().prefs().get_int(PrefsKeys::Reward);
  engine().prefs().set_int(PrefsKeys::Reward, 0);
  // Codes 1 to 5 are the game's; what they grant is the listeners' business.
  if (code < 1 || code > 5) eng::log::info("ads: reward code {} finished", code);
  EndRewarded(true);
}

void admanager::EndRewarded(bool watched) {
  if (!rewardOpen_) return;
  // Cleared before raising, so a second answer for the same video is ignored and a listener that
  // asks for another video is not refused by this flag.
  rewardOpen_ = false;
  RewardedVideoResult.raise(rewardCode_, watched);
}

// --- Banners --------------------------------------------------------------------

void admanager::RequestBanner(std::unique_ptr<kit::admob::BannerView>& place,
                              const std::string& unit, kit::admob::AdSize size,
                              AdPosition position) {
  // The old banner goes first, even when there is no world to make a new one.
  HideBanner(place);
  if (!world_) return;
  place = std::make_unique<kit::admob::BannerView>(*world_, unit, size, position);
  place->OnAdLoaded.subscribe([] { eng::log::info("Ad Loaded"); });
  place->OnAdFailedToLoad.subscribe(
      [](const kit::admob::AdError&) { eng::log::info("couldn`t load ad"); });
  place->LoadAd(AdRequest{});
}

void admanager::HideBanner(std::unique_ptr<kit::admob::BannerView>& place) {
  if (!place) return;
  place->Hide();
  // Freed at once, unlike the full-screen ads: the banner handlers only log and never replace
  // their own object.
  place.reset();
}

void admanager::reqBannerAdBottomLeft() {
  RequestBanner(bannerAdBottomLeft, bannerAdId1, kit::admob::kBanner, AdPosition::BottomLeft);
}
// This place shares bannerAdId2 with bottom centre and top centre, but each has its own pointer,
// so the three can be requested and hidden separately.
void admanager::reqBannerAdBottomRight() {
  RequestBanner(bannerAdBottomRight, bannerAdId2, kit::admob::kBanner, AdPosition::BottomRight);
}
void admanager::reqBannerAdBottomCentre() {
  RequestBanner(bannerAdBottomCentre, bannerAdId2, kit::admob::kBanner, AdPosition::Bottom);
}
void admanager::reqBannerAdTopCentre() {
  RequestBanner(bannerAdTopCentre, bannerAdId2, kit::admob::kBanner, AdPosition::Top);
}
void admanager::reqBannerAdTopLeft() {
  RequestBanner(bannerAdTopLeft, bannerAdId3, kit::admob::kBanner, AdPosition::TopLeft);
}
void admanager::reqBannerAdTopRight() {
  RequestBanner(bannerAdTopRight, bannerAdId4, kit::admob::kBanner, AdPosition::TopRight);
}
void admanager::hideBannerBottomLeft() {
  HideBanner(bannerAdBottomLeft);
}
void admanager::hideBannerBottomRight() {
  HideBanner(bannerAdBottomRight);
}
void admanager::hideBannerBottomCentre() {
  HideBanner(bannerAdBottomCentre);
}
void admanager::hideBannerTopCentre() {
  HideBanner(bannerAdTopCentre);
}
void admanager::hideBannerTopLeft() {
  HideBanner(bannerAdTopLeft);
}
void admanager::hideBannerTopRight() {
  HideBanner(bannerAdTopRight);
}

void admanager::ShowBoxBanner(int i) {
  // The index does not follow the enum's values, so it cannot simply be cast. For example 2 means
  // Top here, while the enum value 2 is TopLeft. Center has no index and is reached only by
  // setting boxbannerpos.
  static constexpr BannerBoxPos kByIndex[] = {BannerBoxPos::CenterLeft, BannerBoxPos::CenterRight,
                                              BannerBoxPos::Top,        BannerBoxPos::Bottom,
                                              BannerBoxPos::bottomleft, BannerBoxPos::bottomRight,
                                              BannerBoxPos::TopLeft,    BannerBoxPos::TopRight};
  if (i >= 0 && i < 8) boxbannerpos = kByIndex[i];
  ReqBannerAdBox();
}

void admanager::ReqBannerAdBox() {
  AdPosition position = AdPosition::BottomLeft;
  switch (boxbannerpos) {
    // The two side positions share the bottom corners: ShowBoxBanner(0) picks CenterLeft, which
    // ends up at BottomLeft.
    case BannerBoxPos::bottomleft:
    case BannerBoxPos::CenterLeft:
      position = AdPosition::BottomLeft;
      break;
    case BannerBoxPos::bottomRight:
    case BannerBoxPos::CenterRight:
      position = AdPosition::BottomRight;
      break;
    case BannerBoxPos::TopLeft:
      position = AdPosition::TopLeft;
      break;
    case BannerBoxPos::TopRight:
      position = AdPosition::TopRight;
      break;
    case BannerBoxPos::Center:
      position = AdPosition::Center;
      break;
    case BannerBoxPos::Top:
      position = AdPosition::Top;
      break;
    case BannerBoxPos::Bottom:
      position = AdPosition::Bottom;
      break;
  }
  RequestBanner(BannerAdBox, bannerAdId5, kit::admob::kMediumRectangle, position);
}

void admanager::HideBannerAdBox() {
  HideBanner(BannerAdBox);
}

void admanager::ShowNorvaBannerAd() {
  start_routine(WaitForNorvaBanner());
}

eng::Routine admanager::WaitForNorvaBanner() {
  // Real time: a paused game still gets its banner placed.
  while (!norva_ || !norva_->isInitialized()) co_await eng::wait_realtime(0.5);
  // Only the position is set here; no banner is loaded or shown.
  norva_->SetBannerPosition(norva::BannerPosition::CENTER);
}

// --- Norva's answers ---------------------------------------------------------------

void admanager::OnInitializationComplete() {
  eng::log::info("Norva Ads initialization Completed");
  norva_->Load(adIdInter, this);
  norva_->Load(adIdReward, this);
}

void admanager::OnInitializationFailed(norva::InitializationError error,
                                       const std::string& message) {
  eng::log::info("Norva Ads initialization Failed with an error : {} {}", norva::to_string(error),
                 message);
}

void admanager::OnAdsAdLoaded(const std::string& placement) {
  eng::log::info("Norva Ads loaded {}", placement);
  // These flags are what the show methods test, so a placement counts as ready only after this
  // answer, not when Load() is called.
  if (placement == adIdReward)
    NorvaRewardedReady = true;
  else if (placement == adIdInter)
    NorvaInterReady = true;
}

void admanager::OnAdsFailedToLoad(const std::string& placement, norva::LoadError error,
                                  const std::string& message) {
  eng::log::info("Norva Ads loading failed {} {} {}", placement, norva::to_string(error), message);
  // No retry here: Load() is called again when a later show finds the flag clear.
  if (placement == adIdReward)
    NorvaRewardedReady = false;
  else if (placement == adIdInter)
    NorvaInterReady = false;
}

void admanager::OnAdsShowFailure(const std::string& placement, norva::ShowError error,
                                 const std::string& message) {
  eng::log::info("Norva Ads show failed {} {} {}", placement, norva::to_string(error), message);
  // Only a rewarded request has a caller waiting for a result; a failed interstitial is just
  // logged.
  if (placement == adIdReward) {
    norvaRewarded = false;
    EndRewarded(false);
  }
}

void admanager::OnAdsShowStart(const std::string& placement) {
  eng::log::info("Norva Ads show start {}", placement);
}

void admanager::OnAdsShowClick(const std::string& placement) {
  eng::log::info("Norva Ads show Clicked {}", placement);
}

void admanager::OnAdsShowComplete(const std::string& placement, norva::ShowCompletionState state) {
  // The state decides the reward and the placement below decides the reload, so a skipped ad is
  // replaced just like a finished one.
  if (state == norva::ShowCompletionState::SKIPPED) {
    eng::log::info("The {} did not finish due to skip.", placement);
  } else if (state == norva::ShowCompletionState::UNKNOWN) {
    eng::log::info("The {} did not finish due to an Unknown error.", placement);
  } else if (norvaRewarded) {
    eng::log::info("i got the reward from norva");
    norvaRewarded = false;
    OnRewardedFinished();
  }
  if (placement == adIdInter) {
    // Cleared before Load(), so that an answer given during that call would not be overwritten.
    NorvaInterReady = false;
    norva_->Load(adIdInter, this);
    eng::log::info("Norva Interstitial Request kerna");
  } else if (placement == adIdReward) {
    // Skipped or broken off: nothing was earned.
    EndRewarded(false);
    NorvaRewardedReady = false;
    norva_->Load(adIdReward, this);
    eng::log::info("Norva rewarded Request kerna");
  }
}

// --- The free function ---------------------------------------------------------------

void ShowGenericVideoAd() {
  // The instance is null before the first awake() and after on_destroy(); the request is then
  // dropped.
  if (admanager::instance) admanager::instance->ShowGenericVideoAd();
}
