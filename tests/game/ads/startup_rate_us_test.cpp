// The start-up screen's wait and rate-us check, and the store links the
// menus open.
#include <gtest/gtest.h>

#include "content/scenes/build_list.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/open_url.h"
#include "engine/prefs/prefs_store.h"
#include "game/ads/StartUpRateUsHandler.h"
#include "game/ads/StoreLinks.h"
#include "game/flow/PrefsKeys.h"
#include "support/engine_fixture.h"
#include "support/sdl_mouse.h"

namespace {

// Builds two tiny scenes by hand, so the handler is tested with nothing around it but the two
// objects it switches on.
class StartUp : public ::testing::Test {
 protected:
  // The scene builder fills the fixture's pointers when "StartUp" is loaded, so they are null
  // before the first load and replaced by each later one. Both objects start inactive, so a test
  // that finds one active knows it was switched on after the build.
  StartUp() {
    engine.register_scene("StartUp", [this](eng::Scene& s) {
      loading = &s.create("Loading");
      loading->set_active(false);
      dialog = &s.create("RateUs");
      dialog->set_active(false);
      auto& h = s.create("Handler").add_component<StartUpRateUsHandler>();
      h.loadingImage = loading;
      h.rateUsDialog = dialog;
      handler = &h;
    });
    engine.register_scene("Home", [](eng::Scene& s) { s.create("Menu"); });
  }

  eng::Engine engine;
  eng::GameObject* loading = nullptr;
  eng::GameObject* dialog = nullptr;
  StartUpRateUsHandler* handler = nullptr;
};

TEST_F(StartUp, ShowsTheLoadingPictureThenLoadsHomeAfterOneAndAHalfSeconds) {
  engine.load_scene_now("StartUp");
  engine.run_frames(1, test::kFrame);
  EXPECT_TRUE(loading->active_self());
  engine.run_frames(80, test::kFrame);  // 1.35 s
  EXPECT_EQ(engine.active_scene().name(), "StartUp");
  // 1 + 80 + 12 = 93 frames, or 1.55 s: just past the 1.5 s wait, where the check above stood just
  // short of it.
  engine.run_frames(12, test::kFrame);
  EXPECT_EQ(engine.active_scene().name(), "Home");
}

TEST_F(StartUp, OffersTheRatingOnceMoreThanOneResultWasSeen) {
  for (int count : {0, 1, 2, 7}) {
    SCOPED_TRACE(count);
    engine.prefs().set_int(PrefsKeys::RateUsDialogCount, count);
    // Loading again in each pass builds a new, inactive dialog, so an earlier pass can't affect
    // this one.
    engine.load_scene_now("StartUp");
    handler->manageRateUs();
    EXPECT_EQ(dialog->active_self(), count > 1);
  }
}

// The shipped start-up screen, clicked with the mouse.
class StartUpScreen : public ::testing::Test {
 protected:
  StartUpScreen() { content::register_build_scenes(engine); }

  // The count is stored before the load, so it is in place when the screen first runs. A failed
  // ASSERT here leaves only Open, not the test that called it.
  void Open(int resultsSeen) {
    engine.prefs().set_int(PrefsKeys::RateUsDialogCount, resultsSeen);
    ASSERT_TRUE(engine.load_scene_now("StartUp"));
    engine.run_frames(1, test::kFrame);
  }
  // Adding 0.5 before the cast rounds to the nearest whole frame: 1.6 s gives 96 frames, 0.1 s
  // gives 6.
  void Seconds(double s) { engine.run_frames(static_cast<int>(s * 60.0 + 0.5), test::kFrame); }
  bool Shown(const char* name) const { return engine.find(name) != nullptr; }

  eng::Engine engine;
  // Declared after the engine because it is initialised from it; members are built in this order
  // and destroyed in reverse.
  test::SdlMouse mouse{engine};
};

TEST_F(StartUpScreen, AsksForARatingOnceMoreThanOneResultWasSeenAndWaitsForTheAnswer) {
  for (int seen : {0, 1}) {
    SCOPED_TRACE(seen);
    Open(seen);
    EXPECT_FALSE(Shown("RateUsDialog"));
    Seconds(1.6);
    EXPECT_EQ(engine.active_scene().name(), "Home");
  }
  Open(2);
  EXPECT_TRUE(Shown("RateUsDialog"));
  Seconds(5.0);  // the loading picture's time is long gone: the question is still open
  EXPECT_EQ(engine.active_scene().name(), "StartUp");
  EXPECT_TRUE(Shown("RateUsDialog"));
}

TEST_F(StartUpScreen, NoGoesOnHomeAndYesOpensTheStorePageFirst) {
  Open(2);
  mouse.click("No");
  Seconds(1.6);
  EXPECT_EQ(engine.active_scene().name(), "Home");
  // Checks that the key is absent, not that it is 0: a "No" stores no answer at all.
  EXPECT_FALSE(engine.prefs().has_key(PrefsKeys::rate));
  EXPECT_TRUE(eng::url_opener(engine).requests().empty());

  Open(5);
  // Outlasts the 1.5 s wait with the question still open, so the few frames after the click are
  // enough to reach Home.
  Seconds(2.0);
  mouse.click("Yes");
  Seconds(0.1);  // the wait is over already
  EXPECT_EQ(engine.active_scene().name(), "Home");
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::rate), 1);
  const auto* links = engine.find_service<StoreLinks>();
  ASSERT_NE(links, nullptr);
  // Compares the whole list, so a second request would fail too; the "No" round on this same
  // engine added none.
  EXPECT_EQ(eng::url_opener(engine).requests(), std::vector<std::string>{links->addresses.appPage});
}

TEST(StoreLinksTest, OpensTheConfiguredPageAndSaysWhenThereIsNone) {
  eng::Engine engine;
  eng::LogCapture log(eng::LogLevel::Warning);
  EXPECT_FALSE(OpenStoreLink(engine, StoreLink::AppPage));  // no settings at all
  auto& links = engine.add_service<StoreLinks>();
  // The addresses go in the order app page, maker page, privacy policy; the last is left empty to
  // stand for a page that isn't configured.
  links.addresses = {"https://store.example.com/app", "https://store.example.com/maker", ""};
  EXPECT_TRUE(OpenStoreLink(engine, StoreLink::MakerPage));
  EXPECT_TRUE(OpenStoreLink(engine, StoreLink::AppPage));
  EXPECT_FALSE(OpenStoreLink(engine, StoreLink::PrivacyPolicy));
  EXPECT_TRUE(log.contains("no address for the privacy policy"));
  // Requests are kept in call order, maker first, and the two refused calls leave no entry.
  EXPECT_EQ(eng::url_opener(engine).requests(),
            (std::vector<std::string>{"https://store.example.com/maker",
                                      "https://store.example.com/app"}));
}

}  // namespace
