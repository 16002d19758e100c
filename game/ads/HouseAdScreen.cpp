/*
 * Draws the networks' ads: one full-screen ad at a time with a countdown, and banners as panels
 * switched on and off. closed_ holds the network's callback and also serves as the sign that an ad
 * is up: present() sets it, update() counts down while it is set, and Close() empties it and
 * reports the outcome. Time is unscaled, so a paused game does not hold up the countdown. Banners
 * are kept apart from this, in a map from banner id to panel.
 */
#include "game/ads/HouseAdScreen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/presentation/LocalizationManager.h"
#include "game/presentation/LocalizedText.h"
#include "game/presentation/ScreenResolutionHandler.h"

namespace {

// The text of `key` with its "{0}" made `n`.
std::string WithNumber(std::string_view key, int n) {
  // Only the first "{0}" is replaced; a text without one is returned as it is.
  std::string text = Localized(key);
  if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, std::to_string(n));
  return text;
}

// The labels under `o` in the player's language (the screen lives across
// scenes, each with its own manager).
void Relabel(eng::GameObject& o) {
  if (auto* t = o.get_component<LocalizedText>()) t->updateLocalizedText();
  for (eng::GameObject* child : o.children()) Relabel(*child);
}

}  // namespace

bool HouseAdScreen::present(const kit::ads::FullScreenAd& ad,
                            std::function<void(kit::ads::AdOutcome)> closed) {
  // Refuses while another ad is up, so the first ad's callback is never overwritten, and refuses
  // when there is no screen or nobody to tell.
  if (closed_ || !adScreen || !closed) return false;
  ad_ = ad;
  closed_ = std::move(closed);
  startedAt_ = engine().time().unscaled_time();
  // No real countdown value is -1, so the Refresh() below always writes the text, even for an ad
  // of zero seconds.
  shownSeconds_ = -1;
  adScreen->set_active(true);
  if (rewardNote) rewardNote->set_active(ad.format == kit::ads::AdFormat::Rewarded);
  Relabel(*adScreen);
  if (networkText) networkText->set_text(Localized("house_ad_tag") + " · " + ad.network);
  Refresh();
  eng::log::info("ads: house ad up ({} {} for {:.0f} s)", ad.network,
                 ad.format == kit::ads::AdFormat::Rewarded ? "rewarded video" : "interstitial",
                 ad.seconds);
  return true;
}

double HouseAdScreen::remaining() const {
  if (!closed_) return 0.0;
  // A 15 second ad 4.2 seconds in has 10.8 left; past its end the result stays at 0 rather than
  // going negative.
  return std::max(0.0, ad_.seconds - (engine().time().unscaled_time() - startedAt_));
}

void HouseAdScreen::update() {
  if (closed_) Refresh();
}

void HouseAdScreen::late_update() {
  auto* scaler = game_object().get_component<eng::ui::CanvasScaler>();
  if (!scaler) return;
  glm::vec2 screen(0.0f);
  if (auto* renderer = engine().find_service<eng::Renderer>())
    screen = glm::vec2(renderer->frame_size());
  else if (auto* events = engine().find_object_of_type<eng::ui::EventSystem>(true))
    screen = events->screen_size;
  // Without a known size the scaler keeps its last value; this also avoids dividing by zero below.
  if (screen.x <= 0.0f || screen.y <= 0.0f) return;
  scaler->match_width_or_height =
      ScreenResolutionHandler::MatchFor(screen.x / screen.y).value_or(ownMatch);
}

void HouseAdScreen::Refresh() {
  const double left = remaining();
  // With 10.8 of 15 seconds left the bar stands at 0.28. An ad of no length shows a full bar
  // instead of dividing by zero.
  if (progressBar)
    progressBar->set_fill_amount(ad_.seconds > 0.0 ? static_cast<float>(1.0 - left / ad_.seconds)
                                                   : 1.0f);
  // Rounded up, so 0.3 seconds left still reads 1, and the finished text appears only when
  // remaining() is 0, the same moment from which Close() reports Completed.
  const int seconds = static_cast<int>(std::ceil(left));
  if (seconds == shownSeconds_ || !countdownText) return;
  shownSeconds_ = seconds;
  const bool rewarded = ad_.format == kit::ads::AdFormat::Rewarded;
  if (seconds > 0)
    countdownText->set_text(
        WithNumber(rewarded ? "house_ad_reward_in" : "house_ad_ends_in", seconds));
  else
    countdownText->set_text(Localized(rewarded ? "house_ad_reward_earned" : "house_ad_finished"));
}

void HouseAdScreen::Close() {
  if (!closed_) return;
  // Must be worked out while closed_ is still set: remaining() returns 0 without it, and an early
  // close would count as Completed.
  const auto outcome =
      remaining() <= 0.0 ? kit::ads::AdOutcome::Completed : kit::ads::AdOutcome::Skipped;
  eng::log::info("ads: house ad closed ({})",
                 outcome == kit::ads::AdOutcome::Completed ? "watched to the end" : "early");
  // Cleared first: what the network does on hearing it may show the next.
  auto closed = std::move(closed_);
  // A moved-from std::function is not sure to be empty, and present() and update() both test it.
  closed_ = nullptr;
  // Hidden before the callback runs; the other way round, an ad presented from the callback would
  // be switched off again.
  if (adScreen) adScreen->set_active(false);
  closed(outcome);
}

void HouseAdScreen::show_banner(int id, kit::ads::BannerSize size, kit::ads::BannerPlace place) {
  const auto index = static_cast<size_t>(place);
  if (index >= kPlaces) return;
  const auto& panels = size == kit::ads::kMediumRectangle ? boxBanners : standardBanners;
  eng::GameObject* panel = panels[index].get();
  if (!panel) return;
  // One panel per place and size: a newer banner there takes it over.
  for (auto it = banners_.begin(); it != banners_.end();)
    it = it->second.get() == panel ? banners_.erase(it) : std::next(it);
  // If banner 2 takes the panel of banner 1, the entry for 1 is gone by now, so a late
  // hide_banner(1) cannot switch off the panel that 2 is using.
  banners_[id] = panel;
  panel->set_active(true);
  Relabel(*panel);
}

void HouseAdScreen::hide_banner(int id) {
  auto it = banners_.find(id);
  if (it == banners_.end()) return;
  // The panel may be gone already; the entry is removed either way.
  if (it->second) it->second->set_active(false);
  banners_.erase(it);
}

eng::GameObject* HouseAdScreen::banner(int id) const {
  auto it = banners_.find(id);
  return it == banners_.end() ? nullptr : it->second.get();
}

std::vector<eng::GameObject*> HouseAdScreen::shownBanners() const {
  std::vector<eng::GameObject*> out;
  for (auto& [id, panel] : banners_)
    if (panel && panel->active_self()) out.push_back(panel.get());
  return out;
}

void HouseAdScreen::on_destroy() {
  // An ad on screen when the game ends is simply gone: nobody is told.
  closed_ = nullptr;
}
