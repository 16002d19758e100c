// The ad manager as the start-up screen builds it (the shipped ads.json,
// its house-ad screen and banners), on the stand-in networks: which network
// shows for each priority flag and readiness, the rewarded result for each
// way a video ends, reloading after every show, the banner places, the
// time scale after a reward, and an offline run.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "content/scenes/house_ads.h"
#include "content/settings/ad_settings.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/event_system.h"
#include "game/ads/AdManager.h"
#include "game/ads/HouseAdScreen.h"
#include "game/flow/PrefsKeys.h"
#include "support/engine_fixture.h"
#include "support/sdl_mouse.h"

namespace {

using Settings = content::settings::AdSettings;

struct Result {
  int code;
  bool watched;
};

class AdManager : public ::testing::Test {
 protected:
  AdManager() {
    settings = content::settings::read_ad_settings(content::settings::ad_settings_file());
    settings.latencySeconds = 1.0;
    engine.register_scene("Screen", [this](eng::Scene& s) {
      s.create("EventSystem").add_component<eng::ui::EventSystem>();
      content::build_ad_manager(s, settings);
    });
    results = admanager::RewardedVideoResult.subscribe([this](int code, bool watched) {
      heard.push_back({code, watched});
    });
  }
  ~AdManager() override { admanager::RewardedVideoResult.unsubscribe(results); }

  // The manager up, its networks started (Norva initialised) and every
  // first load answered at `fill`.
  admanager& Start(double fill) {
    // A fresh run's manager: the last one would outlive the load.
    if (admanager::instance) engine.destroy(admanager::instance->game_object());
    settings.fillRate = fill;
    engine.load_scene_now("Screen");
    Seconds(1.2);  // Norva's start
    Seconds(1.2);  // its first loads
    EXPECT_NE(admanager::instance, nullptr);
    return *admanager::instance;
  }
  kit::ads::AdWorld& World() { return *engine.find_service<kit::ads::AdWorld>(); }
  void Seconds(double s) { engine.run_frames(static_cast<int>(s * 60.0 + 0.5), test::kFrame); }

  // Loads only the named networks' ads of one kind, then leaves the rest
  // empty (every later load fails).
  void MakeReady(admanager& m, bool rewarded, bool admob, bool norva) {
    World().conditions.fill_rate = 1.0;
    if (admob) rewarded ? m.RequestRewardVideo() : m.RequestInterstital();
    if (norva) m.norva()->Load(rewarded ? m.rewardPlacement() : m.interPlacement(), &m);
    Seconds(1.2);
    World().conditions.fill_rate = 0.0;
  }

  // The network whose house ad is up, if any.
  std::optional<std::string> OnScreen(admanager& m) {
    if (!m.houseAds || !m.houseAds->presenting()) return std::nullopt;
    return m.houseAds->current().network;
  }

  eng::Engine engine;
  Settings settings;
  std::vector<Result> heard;
  eng::SubscriptionId results = 0;
};

TEST_F(AdManager, EachPriorityFlagAndReadinessShowsTheRightNetworkOrNothing) {
  // Interstitials try AdMob's flag first, rewarded videos Norva's.
  enum Flags { None, AdmobFirst, NorvaFirst, Both };
  struct Case {
    bool rewarded;
    Flags flags;
    bool admobReady, norvaReady;
    const char* shown;  // "" for nothing
  } cases[] = {
      {false, None, true, true, ""},
      {false, AdmobFirst, true, true, "AdMob"},
      {false, AdmobFirst, false, true, "Norva"},
      {false, AdmobFirst, false, false, ""},
      {false, NorvaFirst, true, true, "Norva"},
      {false, NorvaFirst, false, true, "Norva"},
      {false, NorvaFirst, true, false, "AdMob"},
      {false, NorvaFirst, false, false, ""},
      {false, Both, true, true, "AdMob"},
      {false, Both, false, true, "Norva"},
      {true, None, true, true, ""},
      {true, NorvaFirst, true, true, "Norva"},
      {true, NorvaFirst, true, false, "AdMob"},
      {true, NorvaFirst, false, false, ""},
      {true, AdmobFirst, true, true, "AdMob"},
      {true, AdmobFirst, false, true, "Norva"},
      {true, AdmobFirst, false, false, ""},
      {true, Both, true, true, "Norva"},
      {true, Both, true, false, "AdMob"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.rewarded ? "rewarded" : "interstitial") << " flags " << c.flags << " admob "
                 << c.admobReady << " norva " << c.norvaReady);
    settings.admobPriorityInterstitial = settings.admobPriorityRewarded =
        c.flags == AdmobFirst || c.flags == Both;
    settings.norvaPriorityInterstitial = settings.norvaPriorityRewarded =
        c.flags == NorvaFirst || c.flags == Both;
    admanager& m = Start(0.0);
    MakeReady(m, c.rewarded, c.admobReady, c.norvaReady);
    heard.clear();
    if (c.rewarded)
      m.ShowRewardedVideAdGeneric(3);
    else
      m.ShowGenericVideoAd();
    const std::string expected = c.shown;
    EXPECT_EQ(OnScreen(m).value_or(""), expected);
    if (c.rewarded && expected.empty()) {
      // Nothing to watch: the caller hears so at once, once.
      ASSERT_EQ(heard.size(), 1u);
      EXPECT_EQ(heard[0].code, 3);
      EXPECT_FALSE(heard[0].watched);
    } else {
      EXPECT_TRUE(heard.empty());
    }
    if (m.houseAds->presenting()) m.houseAds->Close();
  }
}

// Each network and kind, watched or closed early, through the close
// button as a player presses it: the rewarded result, "Reward", and the
// network loading a fresh ad of that kind after the show.
TEST_F(AdManager, AShownAdEndsByItsCloseButtonPaysOnlyWhenWatchedAndIsLoadedAgain) {
  struct Case {
    bool rewarded;
    bool admob;
    bool watched;
  };
  std::vector<Case> cases;
  for (bool rewarded : {false, true})
    for (bool admob : {true, false})
      for (bool watched : {false, true}) cases.push_back({rewarded, admob, watched});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.rewarded ? "rewarded" : "interstitial") << " on "
                 << (c.admob ? "AdMob" : "Norva") << (c.watched ? " watched" : " closed early"));
    settings.admobPriorityInterstitial = c.admob;
    settings.norvaPriorityInterstitial = !c.admob;
    settings.admobPriorityRewarded = c.admob;
    settings.norvaPriorityRewarded = !c.admob;
    admanager& m = Start(1.0);
    test::SdlMouse mouse{engine};
    heard.clear();
    engine.prefs().set_int(PrefsKeys::Reward, 0);
    if (c.rewarded)
      m.ShowRewardedVideAdGeneric(4);
    else
      m.ShowGenericVideoAd();
    ASSERT_EQ(OnScreen(m).value_or(""), c.admob ? "AdMob" : "Norva");
    if (c.rewarded) EXPECT_EQ(engine.prefs().get_int(PrefsKeys::Reward), 4);
    Seconds(c.watched ? m.houseAds->current().seconds + 0.1 : 1.0);
    mouse.click("HouseAdClose");
    EXPECT_FALSE(m.houseAds->presenting());
    if (c.rewarded) {
      ASSERT_EQ(heard.size(), 1u);
      EXPECT_EQ(heard[0].code, 4);
      EXPECT_EQ(heard[0].watched, c.watched);
      EXPECT_EQ(engine.prefs().get_int(PrefsKeys::Reward), c.watched ? 0 : 4);
    } else {
      EXPECT_TRUE(heard.empty());  // an interstitial pays nothing, watched or not
    }
    Seconds(1.2);
    const bool reloaded = c.admob
                              ? (c.rewarded ? m.rewardedAd->IsLoaded() : m.interstitial->IsLoaded())
                              : (c.rewarded ? m.NorvaRewardedReadyNow() : m.NorvaInterReadyNow());
    EXPECT_TRUE(reloaded);
  }
}

TEST_F(AdManager, OneFullScreenAdAtATime) {
  settings.admobPriorityInterstitial = true;
  settings.norvaPriorityRewarded = true;
  admanager& m = Start(1.0);
  m.ShowGenericVideoAd();
  ASSERT_EQ(OnScreen(m).value_or(""), "AdMob");
  m.ShowGenericVideoAd();  // a second pause under the first ad
  engine.prefs().set_int(PrefsKeys::Reward, 2);
  m.ShowRewardedVideAdGeneric(5);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].code, 5);
  EXPECT_FALSE(heard[0].watched);
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::Reward), 2);
  m.houseAds->Close();
  EXPECT_FALSE(m.houseAds->presenting());  // nothing queued behind it
}

TEST_F(AdManager, AWatchedVideoResumesOnlyATimeScaleOfExactlyZero) {
  settings.norvaPriorityRewarded = true;
  struct Case {
    float before, after;
  } cases[] = {{0.0f, 1.0f}, {0.00001f, 0.00001f}, {0.3f, 0.3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    admanager& m = Start(1.0);
    m.ShowRewardedVideAdGeneric(1);
    ASSERT_TRUE(OnScreen(m));
    engine.time().set_time_scale(c.before);
    Seconds(m.houseAds->current().seconds + 0.1);  // real time: it plays out while paused
    m.houseAds->Close();
    EXPECT_EQ(engine.time().time_scale(), c.after);
    engine.time().set_time_scale(1.0f);
  }
}

TEST_F(AdManager, TheBoxBannerGoesWhereItsIndexSaysAndAnIndexOutOfRangeKeepsItsPlace) {
  admanager& m = Start(1.0);
  using P = kit::admob::AdPosition;
  struct Case {
    int index;
    BannerBoxPos pos;
    P drawn;
  } cases[] = {
      {3, BannerBoxPos::Bottom, P::Bottom},           {8, BannerBoxPos::Bottom, P::Bottom},
      {0, BannerBoxPos::CenterLeft, P::BottomLeft},   {-1, BannerBoxPos::CenterLeft, P::BottomLeft},
      {1, BannerBoxPos::CenterRight, P::BottomRight}, {2, BannerBoxPos::Top, P::Top},
      {6, BannerBoxPos::TopLeft, P::TopLeft},         {7, BannerBoxPos::TopRight, P::TopRight}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const kit::admob::BannerView* before = m.BannerAdBox.get();
    m.ShowBoxBanner(c.index);
    EXPECT_EQ(m.boxbannerpos, c.pos);
    ASSERT_NE(m.BannerAdBox, nullptr);
    EXPECT_NE(m.BannerAdBox.get(), before);  // requested again, even in place
    EXPECT_EQ(m.BannerAdBox->position(), c.drawn);
    Seconds(1.2);
    const auto shown = m.houseAds->shownBanners();
    ASSERT_EQ(shown.size(), 1u);  // the old box went with its request
    EXPECT_EQ(shown[0], m.houseAds->boxBanners[static_cast<size_t>(c.drawn)].get());
  }
  m.HideBannerAdBox();
  EXPECT_EQ(m.BannerAdBox, nullptr);
  EXPECT_TRUE(m.houseAds->shownBanners().empty());
}

TEST_F(AdManager, ABannerRequestedTwiceIsThereOnceAndHidingItForgetsIt) {
  admanager& m = Start(1.0);
  m.reqBannerAdBottomLeft();
  Seconds(0.5);
  m.reqBannerAdBottomLeft();  // the first still loading
  Seconds(1.2);
  m.reqBannerAdBottomLeft();  // the second shown
  Seconds(1.2);
  auto shown = m.houseAds->shownBanners();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->name(), "BannerBottomLeft");
  m.reqBannerAdTopRight();
  Seconds(1.2);
  EXPECT_EQ(m.houseAds->shownBanners().size(), 2u);
  m.hideBannerBottomLeft();
  m.hideBannerTopRight();
  EXPECT_EQ(m.bannerAdBottomLeft, nullptr);
  EXPECT_TRUE(m.houseAds->shownBanners().empty());
}

TEST_F(AdManager, OfflineEveryAdFailsSoftly) {
  settings.offline = true;
  settings.admobPriorityInterstitial = settings.norvaPriorityRewarded = true;
  admanager& m = Start(1.0);
  EXPECT_FALSE(m.norva()->isInitialized());
  m.ShowGenericVideoAd();
  m.ShowRewardedVideAdGeneric(2);
  m.reqBannerAdBottomCentre();
  m.ShowNorvaBannerAd();
  Seconds(3);
  EXPECT_FALSE(OnScreen(m));
  EXPECT_TRUE(m.houseAds->shownBanners().empty());
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_FALSE(heard[0].watched);
  // Back online, the next asks find ads again, Norva's banner its place.
  World().conditions.online = true;
  m.norva()->Initialize(m.NorvaAdId, true, &m);
  m.RequestInterstital();
  Seconds(1.6);  // the banner's wait looks every half second
  EXPECT_EQ(m.norva()->bannerPosition(), kit::norva::BannerPosition::CENTER);
  m.ShowGenericVideoAd();
  EXPECT_TRUE(OnScreen(m));
}

}  // namespace
