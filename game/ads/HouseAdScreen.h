// The screen the ad networks draw on: our own house ads, over everything.
//
// A full-screen ad (an interstitial or a rewarded video) covers the whole
// screen and takes every touch while it is up. Its countdown runs in real
// time, so it plays out while the game is paused; the close button is
// there from the start, because no ad may hold a player up. Closed after
// the countdown an ad counts as watched to the end; closed before, as
// skipped, and a rewarded video skipped pays nothing. The ad screen never
// touches the time scale: a pause under it is still a pause when it
// closes.
//
// Banners are panels at their places (the corners, the middles of the top
// and bottom edges, the centre), a standard one or a medium rectangle,
// drawn under the full-screen ad. The scene builds the widgets (see
// content/scenes/house_ads.cpp) and links them here.
//
// Its canvas (on the same object) is fitted to the screen's shape by the
// rule every screen's canvases follow, but by the screen itself, every
// frame: it outlives the screens whose ScreenResolutionHandler would fit
// it, and each of those would take the last screen's fitting for its own.
#pragma once

#include <array>
#include <functional>
#include <map>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "kits/ads/ad_world.h"

namespace eng::ui {
class Button;
class Image;
class Text;
}  // namespace eng::ui

class HouseAdScreen : public eng::Component, public kit::ads::AdSurface {
 public:
  static constexpr int kPlaces = 7;  // kit::ads::BannerPlace

  // The full-screen ad and its parts.
  eng::Ref<eng::GameObject> adScreen;
  eng::Ref<eng::ui::Text> networkText;    // "Ad · AdMob"
  eng::Ref<eng::ui::Text> countdownText;  // "Reward in 12 s", "Ends in 3 s"
  eng::Ref<eng::ui::Image> progressBar;   // a filled image, 0 to 1 over the video
  eng::Ref<eng::GameObject> rewardNote;   // shown for rewarded videos only
  eng::Ref<eng::ui::Button> closeButton;
  // One banner panel per place, for each size (hidden until shown).
  std::array<eng::Ref<eng::GameObject>, kPlaces> standardBanners;
  std::array<eng::Ref<eng::GameObject>, kPlaces> boxBanners;

  // AdSurface.
  bool present(const kit::ads::FullScreenAd& ad,
               std::function<void(kit::ads::AdOutcome)> closed) override;
  bool presenting() const override { return static_cast<bool>(closed_); }
  void show_banner(int id, kit::ads::BannerSize size, kit::ads::BannerPlace place) override;
  void hide_banner(int id) override;

  // The close button: ends the ad on screen, watched or skipped.
  void Close();

  // What is up now, for tests and the scripted player.
  const kit::ads::FullScreenAd& current() const { return ad_; }
  double remaining() const;
  // The banner panel shown for `id`, or null.
  eng::GameObject* banner(int id) const;
  std::vector<eng::GameObject*> shownBanners() const;

  // The canvas's width-or-height match on screens of 3:2 and narrower.
  float ownMatch = 0.0f;

 protected:
  void update() override;
  void late_update() override;
  void on_destroy() override;

 private:
  void Refresh();

  kit::ads::FullScreenAd ad_;
  std::function<void(kit::ads::AdOutcome)> closed_;
  double startedAt_ = 0.0;
  int shownSeconds_ = -1;
  std::map<int, eng::Ref<eng::GameObject>> banners_;
};
