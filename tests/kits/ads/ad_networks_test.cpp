// The two ad networks' stand-ins: answers after the latency by fill rate
// and connection, one show per loaded ad, the rewarded callbacks by how the
// player left the video, banners on the surface, and Norva's
// initialise / load / show contract.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kits/ads/ad_world.h"
#include "kits/ads/admob.h"
#include "kits/ads/norva.h"
#include "support/engine_fixture.h"

namespace {

using kit::ads::AdOutcome;

// A screen that keeps what it is asked to show, and closes on request.
class FakeSurface : public kit::ads::AdSurface {
 public:
  bool present(const kit::ads::FullScreenAd& ad, std::function<void(AdOutcome)> closed) override {
    // The stored callback doubles as the "something is up" flag, so a second ad is refused until
    // Close has run. A refused ad is not recorded in shown and its callback is dropped.
    if (closed_) return false;
    shown.push_back(ad);
    closed_ = std::move(closed);
    return true;
  }
  bool presenting() const override { return static_cast<bool>(closed_); }
  void show_banner(int id, kit::ads::BannerSize size, kit::ads::BannerPlace place) override {
    banners[id] = {size, place};
  }
  void hide_banner(int id) override { banners.erase(id); }
  void Close(AdOutcome outcome) {
    // The callback leaves the member before it runs, so presenting() is already false inside it
    // and a handler may present another ad. The explicit nullptr is needed because a moved-from
    // std::function has no guaranteed state. An ad must be up: calling an empty function throws.
    auto c = std::move(closed_);
    closed_ = nullptr;
    c(outcome);
  }

  std::vector<kit::ads::FullScreenAd> shown;
  // Keyed by banner id, so showing the same id again replaces its entry and size() counts distinct
  // banners on the surface.
  std::map<int, std::pair<kit::ads::BannerSize, kit::ads::BannerPlace>> banners;

 private:
  std::function<void(AdOutcome)> closed_;
};

// Gives each test an engine with an AdWorld service wired to the fake surface. With a fill rate of
// 1.0, online and a latency of one second, a load is expected to succeed just after 1 s unless the
// test changes the conditions.
class AdNetworks : public test::EngineTest {
 protected:
  AdNetworks() : world(engine.add_service<kit::ads::AdWorld>(engine)) {
    world.set_surface(&surface);
    world.conditions = {.latency = 1.0, .fill_rate = 1.0, .online = true};
  }
  // Turns seconds into whole frames at 60 a second; the added 0.5 rounds to the nearest frame
  // instead of cutting off. For example 0.9 s is 54 frames, short of the 1 s latency, and 1.1 s is
  // 66 frames, just past it.
  void Seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

  kit::ads::AdWorld& world;
  FakeSurface surface;
};

TEST_F(AdNetworks, ALoadIsAnsweredAfterTheLatencyByFillRateAndConnection) {
  struct Case {
    double fill;
    bool online;
    bool loaded;
  } cases[] = {{1.0, true, true}, {0.0, true, false}, {1.0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fill " << c.fill << " online " << c.online);
    world.conditions.fill_rate = c.fill;
    world.conditions.online = c.online;
    kit::admob::InterstitialAd ad(world, "unit");
    int loaded = 0, failed = 0;
    ad.OnAdLoaded.subscribe([&] { ++loaded; });
    ad.OnAdFailedToLoad.subscribe([&](const kit::admob::AdError&) { ++failed; });
    ad.LoadAd({});
    Seconds(0.9);  // real time: a paused game does not hold it up
    // Slowed this far, the next 0.2 s add only 0.000002 s of scaled time to the 0.9 s already
    // gone. That would not reach the 1 s latency, so the answer checked below has to come from
    // unscaled time.
    engine.time().set_time_scale(0.00001f);
    EXPECT_EQ(loaded + failed, 0);
    Seconds(0.2);
    // Put back inside the loop because the cases share one engine, and the next case starts at
    // normal speed.
    engine.time().set_time_scale(1.0f);
    EXPECT_EQ(loaded, c.loaded ? 1 : 0);
    EXPECT_EQ(failed, c.loaded ? 0 : 1);
    EXPECT_EQ(ad.IsLoaded(), c.loaded);
  }
}

TEST_F(AdNetworks, AFillRateBetweenFillsSomeLoadsAndTheSameRunFillsTheSameOnes) {
  auto run = [&] {
    // Both runs start from a newly built world, so the pattern can repeat only if the choice of
    // fills depends on nothing carried over from the earlier run.
    kit::ads::AdWorld fresh(engine);
    fresh.conditions = {.latency = 0.0, .fill_rate = 0.5, .online = true};
    std::string pattern;
    // The ads have to stay alive until pump(), as a destroyed ad gets no answer. Declared after
    // the world, they are also destroyed before it.
    std::vector<std::unique_ptr<kit::admob::InterstitialAd>> ads;
    for (int i = 0; i < 40; ++i) {
      ads.push_back(std::make_unique<kit::admob::InterstitialAd>(fresh, "unit"));
      ads.back()->LoadAd({});
    }
    // With zero latency the 40 answers are due at once, so one pump by hand delivers them without
    // running frames.
    fresh.pump();
    for (auto& ad : ads) pattern += ad->IsLoaded() ? '1' : '0';
    return pattern;
  };
  const std::string first = run();
  EXPECT_EQ(first, run());
  const auto filled = std::count(first.begin(), first.end(), '1');
  // At a rate of 0.5, 40 loads should fill about 20, with a standard deviation near 3.2. The
  // accepted range, 9 to 31, is wide enough for an ordinary random sequence yet still rules out a
  // rate treated as all or nothing.
  EXPECT_GT(filled, 8);
  EXPECT_LT(filled, 32);
}

TEST_F(AdNetworks, AnAdThatIsGoneBeforeItsAnswerHearsNothing) {
  auto ad = std::make_unique<kit::admob::RewardedAd>(world, "unit");
  bool heard = false;
  ad->OnAdLoaded.subscribe([&] { heard = true; });
  ad->LoadAd({});
  ad.reset();
  Seconds(2);
  EXPECT_FALSE(heard);
  // Silence alone would not show that the request was dropped; the world's queue must be empty
  // too.
  EXPECT_EQ(world.pending(), 0u);
}

// The rewarded ad's events for each way the player leaves it.
TEST_F(AdNetworks, ARewardedAdPaysOnlyWhenPlayedToItsEndAndIsUsedUpByItsShow) {
  for (AdOutcome outcome : {AdOutcome::Completed, AdOutcome::Skipped}) {
    SCOPED_TRACE(outcome == AdOutcome::Completed ? "completed" : "skipped");
    kit::admob::RewardedAd ad(world, "reward-unit");
    std::vector<std::string> events;
    ad.OnAdOpening.subscribe([&] { events.push_back("opening"); });
    ad.OnUserEarnedReward.subscribe([&](const kit::admob::Reward&) { events.push_back("earned"); });
    ad.OnAdClosed.subscribe([&] { events.push_back("closed"); });
    ad.OnAdFailedToShow.subscribe([&](const kit::admob::AdError&) { events.push_back("failed"); });
    ad.Show();  // not loaded yet
    ad.LoadAd({});
    Seconds(1.1);
    ASSERT_TRUE(ad.IsLoaded());
    ad.Show();
    // The ad is spent as soon as the surface accepts it, not when the player closes it.
    EXPECT_FALSE(ad.IsLoaded());
    ASSERT_EQ(surface.shown.size(), 1u);
    EXPECT_EQ(surface.shown[0].format, kit::ads::AdFormat::Rewarded);
    EXPECT_EQ(surface.shown[0].unit, "reward-unit");
    surface.Close(outcome);
    ad.Show();  // used up
    // The first "failed" is the show before loading, the last one the show after use. A completed
    // video gives failed, opening, earned, closed, failed; a skipped one gives the same without
    // "earned", so the reward comes before the close.
    std::vector<std::string> expected{"failed", "opening"};
    if (outcome == AdOutcome::Completed) expected.push_back("earned");
    expected.insert(expected.end(), {"closed", "failed"});
    EXPECT_EQ(events, expected);
    // The surface outlives the loop's ad, so its record is emptied to keep the count of one true
    // for the next outcome.
    surface.shown.clear();
  }
}

TEST_F(AdNetworks, AShowTheSurfaceRefusesFailsAndKeepsTheAdLoaded) {
  kit::admob::InterstitialAd first(world, "a"), second(world, "b");
  first.LoadAd({});
  second.LoadAd({});
  Seconds(1.1);
  first.Show();
  int opened = 0;
  second.OnAdOpening.subscribe([&] { ++opened; });
  second.Show();  // the first is still up
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(second.IsLoaded());
  // With no surface attached, a show must still end in exactly one failure event.
  world.set_surface(nullptr);
  kit::admob::RewardedAd rewarded(world, "r");
  rewarded.LoadAd({});
  Seconds(1.1);
  int failed = 0;
  rewarded.OnAdFailedToShow.subscribe([&](const kit::admob::AdError&) { ++failed; });
  rewarded.Show();
  EXPECT_EQ(failed, 1);
}

TEST_F(AdNetworks, ABannerIsOnTheSurfaceFromItsLoadUntilHiddenOrGone) {
  auto banner = std::make_unique<kit::admob::BannerView>(
      world, "unit", kit::admob::kMediumRectangle, kit::admob::AdPosition::BottomRight);
  banner->LoadAd({});
  EXPECT_TRUE(surface.banners.empty());
  Seconds(1.1);
  ASSERT_EQ(surface.banners.size(), 1u);
  // The banner was built with the admob names for size and position; the surface must receive the
  // matching kit::ads values.
  EXPECT_EQ(surface.banners.begin()->second.first, kit::ads::kMediumRectangle);
  EXPECT_EQ(surface.banners.begin()->second.second, kit::ads::BannerPlace::BottomRight);
  banner->Hide();
  EXPECT_TRUE(surface.banners.empty());
  // Hiding keeps the loaded banner, so it comes back at once, without another LoadAd or any frames
  // in between.
  banner->Show();
  EXPECT_EQ(surface.banners.size(), 1u);
  banner.reset();
  EXPECT_TRUE(surface.banners.empty());
  // Gone before its answer: never drawn.
  banner = std::make_unique<kit::admob::BannerView>(world, "unit", kit::admob::kBanner,
                                                    kit::admob::AdPosition::Top);
  banner->LoadAd({});
  banner.reset();
  Seconds(1.1);
  EXPECT_TRUE(surface.banners.empty());
}

// Norva's listener, keeping every call as a line.
class Listener : public kit::norva::InitializationListener,
                 public kit::norva::LoadListener,
                 public kit::norva::ShowListener {
 public:
  void OnInitializationComplete() override {
    calls.push_back("init");
    // Runs inside the initialisation callback, after "init" is recorded, so a load started here
    // comes later in the list. Tests that leave reload empty skip it.
    if (reload) reload();
  }
  void OnInitializationFailed(kit::norva::InitializationError e, const std::string&) override {
    calls.push_back("init failed " + std::string(kit::norva::to_string(e)));
  }
  void OnAdsAdLoaded(const std::string& p) override { calls.push_back("loaded " + p); }
  void OnAdsFailedToLoad(const std::string& p, kit::norva::LoadError e,
                         const std::string&) override {
    calls.push_back("load failed " + p + " " + std::string(kit::norva::to_string(e)));
  }
  void OnAdsShowFailure(const std::string& p, kit::norva::ShowError e,
                        const std::string&) override {
    calls.push_back("show failed " + p + " " + std::string(kit::norva::to_string(e)));
  }
  void OnAdsShowStart(const std::string& p) override { calls.push_back("start " + p); }
  void OnAdsShowClick(const std::string& p) override { calls.push_back("click " + p); }
  void OnAdsShowComplete(const std::string& p, kit::norva::ShowCompletionState s) override {
    calls.push_back(std::string("complete ") + p +
                    (s == kit::norva::ShowCompletionState::COMPLETED ? " COMPLETED" : " SKIPPED"));
  }
  std::vector<std::string> calls;
  std::function<void()> reload;  // on initialisation, as the game does
};

TEST_F(AdNetworks, NorvaInitialisesOnlineWithAGameIdAndLoadsOnlyOnceInitialised) {
  struct Case {
    const char* gameId;
    bool online;
    const char* answer;
  } cases[] = {{"5000000", true, "init"},
               {"", true, "init failed INVALID_ARGUMENT"},
               {"5000000", false, "init failed INTERNAL_ERROR"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    world.conditions.online = c.online;
    kit::norva::Advertisement norva(world);
    Listener l;
    l.reload = [&] { norva.Load("Inter", &l); };
    norva.Initialize(c.gameId, true, &l);
    norva.Load("Inter", &l);  // too early
    Seconds(1.1);
    const bool up = std::string(c.answer) == "init";
    EXPECT_EQ(norva.isInitialized(), up);
    // The early load has failed by now, but the one started from the "init" callback at about 1 s
    // is not due until about 2 s, so there are two calls. A failed initialisation does not run
    // reload, which is why the placement stays unready in those cases.
    ASSERT_EQ(l.calls.size(), 2u);
    EXPECT_EQ(l.calls[0], c.answer);
    EXPECT_EQ(l.calls[1], "load failed Inter INITIALIZE_FAILED");
    // The load asked for on initialisation is not held up by the early one.
    Seconds(1.1);
    EXPECT_EQ(norva.isReady("Inter"), up);
  }
}

TEST_F(AdNetworks, NorvaShowsAReadyPlacementOnceAndTellsHowItEnded) {
  kit::norva::Advertisement norva(world);
  // The listed placements are shown as rewarded videos; "Inter" is not listed and reaches the
  // surface as an interstitial.
  norva.rewardedPlacements = {"Reward"};
  Listener l;
  norva.Initialize("5000000", false, &l);
  Seconds(1.1);
  norva.Show("Reward", &l);  // not loaded
  norva.Load("Reward", &l);
  norva.Load("Inter", &l);
  Seconds(1.1);
  EXPECT_TRUE(norva.isReady("Reward"));
  norva.Show("Reward", &l);
  EXPECT_FALSE(norva.isReady("Reward"));
  norva.Show("Inter", &l);  // one video at a time
  ASSERT_EQ(surface.shown.size(), 1u);
  EXPECT_EQ(surface.shown[0].format, kit::ads::AdFormat::Rewarded);
  surface.Close(AdOutcome::Skipped);
  // The refusal while "Reward" was up did not use up this placement's load, so it can be shown now
  // without loading again.
  norva.Show("Inter", &l);
  EXPECT_EQ(surface.shown.back().format, kit::ads::AdFormat::Interstitial);
  surface.Close(AdOutcome::Completed);
  const std::vector<std::string> expected{"init",
                                          "show failed Reward NOT_READY",
                                          "loaded Reward",
                                          "loaded Inter",
                                          "start Reward",
                                          "show failed Inter ALREADY_SHOWING",
                                          "complete Reward SKIPPED",
                                          "start Inter",
                                          "complete Inter COMPLETED"};
  EXPECT_EQ(l.calls, expected);
  norva.SetBannerPosition(kit::norva::BannerPosition::CENTER);
  EXPECT_EQ(norva.bannerPosition(), kit::norva::BannerPosition::CENTER);
}

}  // namespace
