/*
 * Passes ad loads to the AdWorld and turns its delayed answers into flags and events. A
 * full-screen ad goes from loading to loaded to showing, and a successful show uses up the load,
 * so the next show needs another LoadAd. A banner instead works out after each change whether it
 * should be visible and tells the surface only the differences. The callbacks capture `this`, so
 * they depend on `alive_`: once that token is gone they do nothing.
 */
#include "kits/ads/admob.h"

namespace kit::admob {

void MobileAds::Initialize(std::function<void()> done) {
  // The online flag is ignored, so the start counts as done even offline.
  world_.reach(alive_, [this, done = std::move(done)](bool) {
    initialized_ = true;
    if (done) done();
  });
}

FullScreenAdBase::FullScreenAdBase(ads::AdWorld& world, std::string unit, ads::AdFormat format)
    : world_(world), unit_(std::move(unit)), format_(format) {}

void FullScreenAdBase::LoadAd(const AdRequest&) {
  if (loading_ || loaded_ || !alive_) return;  // one ad per object
  loading_ = true;
  world_.request(alive_, [this](bool filled) {
    // Cleared before the events go out, so a failure handler can call LoadAd again at once.
    loading_ = false;
    if (!filled) {
      OnAdFailedToLoad.raise(AdError{world_.conditions.online ? "No fill." : "Network error."});
      return;
    }
    loaded_ = true;
    OnAdLoaded.raise();
  });
}

void FullScreenAdBase::Destroy() {
  alive_.reset();
  loaded_ = loading_ = false;
}

bool FullScreenAdBase::Present() {
  ads::AdSurface* surface = world_.surface();
  if (!loaded_ || showing_) {
    OnPresentFailed(AdError{showing_ ? "The ad is already showing." : "The ad is not loaded."});
    return false;
  }
  ads::FullScreenAd ad{
      "AdMob", unit_, format_,
      format_ == ads::AdFormat::Rewarded ? world_.rewarded_seconds : world_.interstitial_seconds};
  std::weak_ptr<void> alive = alive_;
  if (!surface || !surface->present(ad, [this, alive](ads::AdOutcome outcome) {
        if (alive.expired()) return;
        showing_ = false;
        // The reward goes out before OnAdClosed, so a close handler can already count on it.
        if (outcome == ads::AdOutcome::Completed) OnPlayedToEnd();
        OnAdClosed.raise();
      })) {
    OnPresentFailed(AdError{"Nothing to show the ad on."});
    return false;
  }
  // Used up: a shown ad is never shown again.
  loaded_ = false;
  showing_ = true;
  OnAdOpening.raise();
  return true;
}

BannerView::BannerView(ads::AdWorld& world, std::string unit, AdSize size, AdPosition position)
    : world_(world),
      unit_(std::move(unit)),
      size_(size),
      position_(position),
      id_(world.next_banner_id()) {}

BannerView::~BannerView() {
  Destroy();
}

void BannerView::LoadAd(const AdRequest&) {
  if (destroyed_) return;
  world_.request(alive_, [this](bool filled) {
    if (!filled) {
      OnAdFailedToLoad.raise(AdError{world_.conditions.online ? "No fill." : "Network error."});
      return;
    }
    loaded_ = true;
    Sync();
    OnAdLoaded.raise();
  });
}

void BannerView::Hide() {
  hidden_ = true;
  Sync();
}

void BannerView::Show() {
  hidden_ = false;
  Sync();
}

void BannerView::Destroy() {
  destroyed_ = true;
  alive_.reset();
  Sync();
}

void BannerView::Sync() {
  bool want = IsShown();
  // After Hide during a load both are false, so the answer draws nothing and a later Show does.
  if (want == drawn_) return;
  ads::AdSurface* surface = world_.surface();
  if (!surface) {
    drawn_ = false;
    return;
  }
  if (want)
    surface->show_banner(id_, size_, position_);
  else
    surface->hide_banner(id_);
  drawn_ = want;
}

}  // namespace kit::admob
