// The start-up screen's wait and rate-us check, and the store links the
// menus open.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/open_url.h"
#include "engine/prefs/prefs_store.h"
#include "game/ads/StartUpRateUsHandler.h"
#include "game/ads/StoreLinks.h"
#include "game/flow/PrefsKeys.h"
#include "support/engine_fixture.h"

namespace {

// Runs the start-up handler in a small hand-built scene and checks its timed move to the next
// scene and its rating dialog, then checks store links on an engine of their own. The fixture only
// registers its scenes, so a test must load "StartUp" before it touches the object pointers. Each
// load builds the objects afresh and points the fixture at them.
class StartUp : public ::testing::Test {
 protected:
  StartUp() {
    engine.register_scene("StartUp", [this](eng::Scene& s) {
      loading = &s.create("Loading");
      // Starts hidden, so a test that finds it active knows the handler showed it.
      loading->set_active(false);
      dialog = &s.create("RateUs");
      dialog->set_active(false);
      auto& h = s.create("Handler").add_component<StartUpRateUsHandler>();
      h.loadingImage = loading;
      h.rateUsDialog = dialog;
      handler = &h;
    });
    // The handler's wait ends in a load of this scene, so it has to be registered under this name.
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
  // 1 + 80 + 12 = 93 frames, about 1.55 s, just past the wait.
  engine.run_frames(12, test::kFrame);
  EXPECT_EQ(engine.active_scene().name(), "Home");
}

TEST_F(StartUp, OffersTheRatingOnceMoreThanOneResultWasSeen) {
  for (int count : {0, 1, 2, 7}) {
    SCOPED_TRACE(count);
    engine.prefs().set_int(PrefsKeys::RateUsDialogCount, count);
    // Reloading gives each count a new, hidden dialog, so one shown for an earlier count cannot
    // leak into the next.
    engine.load_scene_now("StartUp");
    handler->manageRateUs();
    EXPECT_EQ(dialog->active_self(), count > 1);
  }
}

TEST(StoreLinksTest, OpensTheConfiguredPageAndSaysWhenThereIsNone) {
  eng::Engine engine;
  eng::LogCapture log(eng::LogLevel::Warning);
  EXPECT_FALSE(OpenStoreLink(engine, StoreLink::AppPage));  // no settings at all
  auto& links = engine.add_service<StoreLinks>();
  links.addresses = {"https://store.example.com/app", "https://store.example.com/maker", ""};
  EXPECT_TRUE(OpenStoreLink(engine, StoreLink::MakerPage));
  EXPECT_TRUE(OpenStoreLink(engine, StoreLink::AppPage));
  EXPECT_FALSE(OpenStoreLink(engine, StoreLink::PrivacyPolicy));
  EXPECT_TRUE(log.contains("no address for the privacy policy"));
  // Four opens were tried but only the two that returned true are recorded, in call order rather
  // than the order of the addresses.
  EXPECT_EQ(eng::url_opener(engine).requests(),
            (std::vector<std::string>{"https://store.example.com/maker",
                                      "https://store.example.com/app"}));
}

}  // namespace
