/*
 * Turns a screen's list of banner places into calls on the ad manager: a request per entry at
 * start, and the matching hide per entry when the component is destroyed. Both walks read the same
 * list and both switches name the same cases, so a new place needs its line in each of them.
 */
#include "game/ads/ScreenBanners.h"

#include "game/ads/AdManager.h"

void ScreenBanners::start() {
  admanager* ads = admanager::instance;
  if (!ads) return;
  // Set only once a manager was found; without it on_destroy hides nothing, even if a manager has
  // turned up since.
  requested_ = true;
  for (Banner b : banners) switch (b) {
      case Banner::BottomLeft:
        ads->reqBannerAdBottomLeft();
        break;
      case Banner::BottomRight:
        ads->reqBannerAdBottomRight();
        break;
      case Banner::BottomCentre:
        ads->reqBannerAdBottomCentre();
        break;
      case Banner::TopCentre:
        ads->reqBannerAdTopCentre();
        break;
      case Banner::TopLeft:
        ads->reqBannerAdTopLeft();
        break;
      case Banner::TopRight:
        ads->reqBannerAdTopRight();
        break;
      case Banner::Box:
        ads->ShowBoxBanner(boxIndex);
        break;
    }
}

void ScreenBanners::on_destroy() {
  admanager* ads = admanager::instance;
  if (!ads || !requested_) return;
  for (Banner b : banners) switch (b) {
      case Banner::BottomLeft:
        ads->hideBannerBottomLeft();
        break;
      case Banner::BottomRight:
        ads->hideBannerBottomRight();
        break;
      case Banner::BottomCentre:
        ads->hideBannerBottomCentre();
        break;
      case Banner::TopCentre:
        ads->hideBannerTopCentre();
        break;
      case Banner::TopLeft:
        ads->hideBannerTopLeft();
        break;
      case Banner::TopRight:
        ads->hideBannerTopRight();
        break;
      case Banner::Box:
        ads->HideBannerAdBox();
        break;
    }
}
