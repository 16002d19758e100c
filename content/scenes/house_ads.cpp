/*
 * Builds the house ads' widgets once, while the scene is being set up, and hands pointers to them
 * to the screen component that sits on the same object as the manager. build_ad_manager first
 * makes the canvas, the manager and the screen, then a pair of banners for each place, then the
 * full-screen ad. The banners, the full-screen ad and its reward note are switched off as they are
 * finished, so building alone puts nothing in front of the player. The close button is the one
 * widget here that calls back, through a Ref to the screen.
 */
#include "content/scenes/house_ads.h"

#include "content/scenes/screen_pictures.h"
#include "content/scenes/screen_ui.h"
#include "content/settings/ad_settings.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/ads/AdManager.h"
#include "game/ads/HouseAdScreen.h"

namespace content {

namespace {

using eng::Color;
using eng::GameObject;
namespace ui = eng::ui;
using namespace screens;
using kit::ads::BannerPlace;

// Above every screen's canvases, the pause dialog's included.
constexpr int kHouseAdsOrder = 1000;

// A pale face under dark ink: the ink colours the banners' text and also tints their animal
// pictures.
const Color kBannerFace = Color::from_rgba8(246, 236, 210, 255);
const Color kBannerInk = Color::from_rgba8(40, 34, 24, 255);

// Fractions of the canvas with y upwards, so Top is {0.5, 1} and BottomLeft is {0, 0}. box() pins
// the banner's own matching point there, which keeps it inside the edge with a zero offset.
glm::vec2 AnchorOf(BannerPlace place) {
  switch (place) {
    case BannerPlace::Top:
      return {0.5f, 1.0f};
    case BannerPlace::Bottom:
      return {0.5f, 0.0f};
    case BannerPlace::TopLeft:
      return {0.0f, 1.0f};
    case BannerPlace::TopRight:
      return {1.0f, 1.0f};
    case BannerPlace::BottomLeft:
      return {0.0f, 0.0f};
    case BannerPlace::BottomRight:
      return {1.0f, 0.0f};
    case BannerPlace::Center:
      return {0.5f, 0.5f};
  }
  // Reached by a value outside the enumerators, such as an int cast too far in build_ad_manager's
  // loop. A new place without a case of its own would also land in the centre.
  return {0.5f, 0.5f};
}

// Suffix for the object names, so each place has its own, such as "BannerTop" beside
// "BoxBannerTop". The fallback matches AnchorOf's: centre.
const char* NameOf(BannerPlace place) {
  switch (place) {
    case BannerPlace::Top:
      return "Top";
    case BannerPlace::Bottom:
      return "Bottom";
    case BannerPlace::TopLeft:
      return "TopLeft";
    case BannerPlace::TopRight:
      return "TopRight";
    case BannerPlace::BottomLeft:
      return "BottomLeft";
    case BannerPlace::BottomRight:
      return "BottomRight";
    case BannerPlace::Center:
      return "Center";
  }
  return "Center";
}

// A small "Ad" mark in a banner's corner, as every network draws one.
void AdMark(GameObject& banner) {
  auto& mark = box(banner, "AdMark", {0.0f, 1.0f}, {4, -4}, {34, 20});
  mark.add_component<ui::Image>().color = Color::from_rgba8(214, 126, 36, 255);
  // Touches must pass through the banner to the screen beneath, so this and the banner's other
  // images are taken out of raycasts.
  mark.get_component<ui::Image>()->raycast_target = false;
  key_label(fill(mark, "Text"), "house_ad_mark", 14);
}

// The wide banner, laid out left to right from its left edge: the mark spans 4 to 38, the picture
// 42 to 86 and the text 92 to 312. Widening one means moving those after it. It comes back
// switched off.
GameObject& StandardBanner(GameObject& canvas, BannerPlace place) {
  const glm::vec2 size{kit::ads::kStandardBanner.width, kit::ads::kStandardBanner.height};
  auto& banner = box(canvas, std::string("Banner") + NameOf(place), AnchorOf(place), {0, 0}, size);
  rounded_panel(banner, size, kBannerFace).raycast_target = false;
  AdMark(banner);
  auto& picture = box(banner, "Picture", {0.0f, 0.5f}, {42, 0}, {44, 44});
  auto& img = picture.add_component<ui::Image>();
  // The engine pointer is dereferenced here, so the canvas's scene must already belong to an
  // engine.
  img.sprite = use_texture(*canvas.scene().engine(), "house_ad.giraffe",
                           animal_picture(AnimalName::Giraffe, 128));
  img.color = kBannerInk;
  img.raycast_target = false;
  key_label(box(banner, "Text", {0.0f, 0.5f}, {92, 0}, {220, 44}), "house_ad_banner", 18,
            ui::TextAnchor::MiddleLeft, kBannerInk);
  banner.set_active(false);
  return banner;
}

// The boxy banner stacks its parts: the picture takes 18 to 158 down from the top, the title 52 to
// 88 up from the bottom and the text 10 to 50. That needs a height of at least 158 + 88 = 246 to
// keep the picture off the title.
GameObject& BoxBanner(GameObject& canvas, BannerPlace place) {
  const glm::vec2 size{kit::ads::kMediumRectangle.width, kit::ads::kMediumRectangle.height};
  auto& banner =
      box(canvas, std::string("BoxBanner") + NameOf(place), AnchorOf(place), {0, 0}, size);
  rounded_panel(banner, size, kBannerFace).raycast_target = false;
  AdMark(banner);
  auto& picture = box(banner, "Picture", {0.5f, 1.0f}, {0, -18}, {140, 140});
  auto& img = picture.add_component<ui::Image>();
  img.sprite = use_texture(*canvas.scene().engine(), "house_ad.elephant",
                           animal_picture(AnimalName::Elephant, 256));
  img.color = kBannerInk;
  img.raycast_target = false;
  key_label(box(banner, "Title", {0.5f, 0.0f}, {0, 52}, {280, 36}), "house_ad_title", 22,
            ui::TextAnchor::MiddleCenter, kBannerInk);
  key_label(box(banner, "Text", {0.5f, 0.0f}, {0, 10}, {280, 40}), "house_ad_banner", 16,
            ui::TextAnchor::MiddleCenter, kBannerInk);
  banner.set_active(false);
  return banner;
}

}  // namespace

void build_ad_manager(eng::Scene& scene, const settings::AdSettings& adSettings) {
  // The manager's object is the house ads' canvas: the two live and die
  // together, and a second manager takes its whole screen with it.
  auto& object = make_canvas(scene, "AdManager", kHouseAdsOrder);
  auto& manager = object.add_component<admanager>();
  // The settings go onto the manager before the screen is made and linked to it.
  settings::apply_ad_settings(adSettings, manager);
  auto& screen = object.add_component<HouseAdScreen>();
  manager.houseAds = &screen;
  // The close button's callback keeps this Ref instead of a bare reference, as the screen may be
  // gone before the button is.
  eng::Ref<HouseAdScreen> s = &screen;

  for (int i = 0; i < HouseAdScreen::kPlaces; ++i) {
    // The loop index is the place's numeric value, so both arrays are indexed by BannerPlace, and
    // kPlaces has to agree with the enumerators that AnchorOf handles.
    screen.standardBanners[i] = &StandardBanner(object, static_cast<BannerPlace>(i));
    screen.boxBanners[i] = &BoxBanner(object, static_cast<BannerPlace>(i));
  }

  // The full-screen ad: it covers everything and takes every touch.
  auto& ad = fill(object, "HouseAd");
  ad.add_component<ui::Image>().color = Color::from_rgba8(10, 12, 10, 255);
  // The backdrop image keeps its raycast target, unlike the decorations on top of it, so it takes
  // part in stopping touches.
  ad.get_component<ui::RectTransform>()->modal = true;
  auto& tag = box(ad, "Network", {0.0f, 1.0f}, {24, -24}, {300, 52});
  rounded_panel(tag, {300, 52}, Color::from_rgba8(214, 126, 36, 255)).raycast_target = false;
  screen.networkText = &label(fill(tag, "Text", 6.0f), "", 24);
  auto& close = button(ad, "HouseAdClose", "house_ad_close", {1.0f, 1.0f}, {-24, -24}, {220, 72},
                       call(s, &HouseAdScreen::Close), 28);
  screen.closeButton = &close;

  // Measured from the middle of the ad, the poster spans -160 to 240. The countdown (-218 to
  // -174), the bar (-243 to -229) and the note (-312 to -256) follow beneath it without touching,
  // so a taller poster pushes them all down.
  auto& poster = box(ad, "Poster", {0.5f, 0.5f}, {0, 40}, {760, 400});
  gradient_backdrop(poster, Color::from_rgba8(46, 70, 104), Color::from_rgba8(176, 120, 52));
  poster.get_component<ui::Image>()->raycast_target = false;
  const std::pair<AnimalName, float> herd[] = {
      {AnimalName::Giraffe, -250.0f}, {AnimalName::Elephant, -40.0f}, {AnimalName::Lion, 230.0f}};
  for (auto [animal, x] : herd)
    standing_picture(poster, std::string(to_string(animal)), animal_picture(animal, 256), x, 20.0f,
                     200.0f, Color::from_rgba8(22, 18, 14, 240));
  key_label(box(poster, "Title", {0.5f, 1.0f}, {0, -24}, {720, 64}), "house_ad_title", 48,
            ui::TextAnchor::MiddleCenter, kGold);
  key_label(box(poster, "Text", {0.5f, 1.0f}, {0, -92}, {700, 80}), "house_ad_text", 26,
            ui::TextAnchor::MiddleCenter, Color::white);

  auto& countdown = box(ad, "Countdown", {0.5f, 0.5f}, {0, -196}, {700, 44});
  screen.countdownText = &label(countdown, "", 30, ui::TextAnchor::MiddleCenter, kMuted);
  auto& track = box(ad, "Progress", {0.5f, 0.5f}, {0, -236}, {520, 14});
  rounded_panel(track, {520, 14}, Color{1.0f, 1.0f, 1.0f, 0.15f}).raycast_target = false;
  auto& fillBar = fill(track, "Fill", 2.0f).add_component<ui::Image>();
  fillBar.color = kAccent;
  fillBar.type = ui::ImageType::Filled;
  fillBar.fill_method = ui::FillMethod::Horizontal;
  fillBar.raycast_target = false;
  // A Filled image shows the share of itself that its fill amount gives, so the bar starts empty.
  fillBar.set_fill_amount(0.0f);
  screen.progressBar = &fillBar;
  auto& note = box(ad, "RewardNote", {0.5f, 0.5f}, {0, -284}, {900, 56});
  key_label(note, "house_ad_reward_note", 24, ui::TextAnchor::MiddleCenter, kMuted);
  // Switched off apart from the ad itself: turning the ad on does not bring the note with it.
  note.set_active(false);
  screen.rewardNote = &note;
  // Has to end up off, since an active modal rect over the whole canvas would hold back touches
  // from the screens below.
  ad.set_active(false);
  screen.adScreen = &ad;
}

}  // namespace content
