// What the two ad networks' stand-ins share: the network they talk over and
// the screen they show their ads on.
//
// No ad SDK can run here, so AdMob (admob.h) and Norva (norva.h) are our own
// stand-ins with the shapes of their SDKs. Both send their requests through
// one AdWorld, a service of the engine, which answers each after `latency`
// seconds of real time (ads load while the game is paused, as on a phone),
// filled with chance `fill_rate` and never while offline. Answers come on
// the frame they are due, after the frame's late update, in the order they
// were asked for; the draws come from a source of the world's own, so the
// game's random sequence is the same with or without ads.
//
// A shown ad is drawn on the AdSurface the game hands the world (the house
// ad screen of the ad manager): full-screen ads play for a few seconds and
// end when the player closes them, watched to the end or not; banners sit
// at their places until hidden. Without a surface nothing can be shown.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/random.h"

namespace kit::ads {

struct NetworkConditions {
  double latency = 3.0;    // seconds of real time from a request to its answer
  double fill_rate = 0.5;  // chance that a load finds an ad, 0 to 1
  bool online = true;      // offline, every load and initialisation fails
};

enum class AdFormat { Interstitial, Rewarded };

// A full-screen ad as the surface shows it.
struct FullScreenAd {
  std::string network;  // "AdMob" or "Norva"
  std::string unit;     // the unit id or placement it was loaded for
  AdFormat format = AdFormat::Interstitial;
  double seconds = 5.0;  // how long the video plays (real time)
};

// How the player left a full-screen ad.
enum class AdOutcome {
  Completed,  // closed after it had played to its end
  Skipped,    // closed before its end
};

// Banner sizes in layout units of the 1280x720 screen layout (AdMob's
// standard banner and medium rectangle).
struct BannerSize {
  float width = 320.0f;
  float height = 50.0f;
  bool operator==(const BannerSize&) const = default;
};
inline constexpr BannerSize kStandardBanner{320.0f, 50.0f};
inline constexpr BannerSize kMediumRectangle{300.0f, 250.0f};

// Where a banner sits on the screen.
enum class BannerPlace { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// The screen the networks draw on.
class AdSurface {
 public:
  virtual ~AdSurface() = default;
  // Shows `ad` over everything; `closed` is called once, when the player
  // closes it. False (and `closed` is never called) when it cannot be
  // shown, e.g. while another full-screen ad is up.
  virtual bool present(const FullScreenAd& ad, std::function<void(AdOutcome)> closed) = 0;
  virtual bool presenting() const = 0;
  // Banner `id` (the world's numbering) shown at `place`, or taken away.
  virtual void show_banner(int id, BannerSize size, BannerPlace place) = 0;
  virtual void hide_banner(int id) = 0;
};

class AdWorld : public eng::Service {
 public:
  explicit AdWorld(eng::Engine& engine);
  ~AdWorld() override;

  NetworkConditions conditions;
  // How long full-screen ads play, by format (real seconds).
  double interstitial_seconds = 5.0;
  double rewarded_seconds = 15.0;

  void set_surface(AdSurface* surface) { surface_ = surface; }
  AdSurface* surface() const { return surface_; }

  // Calls `answer(filled)` after the latency: filled is false offline or
  // when the fill draw misses. The answer is dropped if `alive` has expired
  // by then (the ad object that asked is gone).
  void request(std::weak_ptr<void> alive, std::function<void(bool filled)> answer);
  // The same without a fill draw: `answer(online)` (initialisation).
  void reach(std::weak_ptr<void> alive, std::function<void(bool online)> answer);
  // Runs `fn` after `seconds` of real time, unless `alive` has expired.
  void later(double seconds, std::weak_ptr<void> alive, std::function<void()> fn);

  // A fresh banner number.
  int next_banner_id() { return ++banner_ids_; }

  // Requests still waiting for their answer.
  size_t pending() const { return pending_.size(); }

  // Runs every answer that is due (the engine calls it every frame).
  void pump();

 private:
  struct Pending {
    double due;
    uint64_t order;
    std::weak_ptr<void> alive;
    std::function<void()> fn;
  };

  eng::Engine& engine_;
  eng::Random random_;
  AdSurface* surface_ = nullptr;
  std::vector<Pending> pending_;
  uint64_t order_ = 0;
  int banner_ids_ = 0;
};

}  // namespace kit::ads
