/*
 * Registers small scenes, loads them by name or index, and checks when the switch happens and what
 * survives it. A normal load is queued and takes effect at the end of the frame, load_scene_now
 * acts at once, and a background load finishes on a later frame. Each builder makes one named root
 * object, so finding that object shows which scene is live. Kept objects move to a persistent
 * scene and live on.
 */
#include <gmock/gmock.h>

#include "support/engine_fixture.h"

using ::testing::ElementsAre;

namespace {

struct Survivor : eng::Component {
  // Static because the count must be readable after the instances are gone. It is shared between
  // tests, so reset it before use.
  static inline int destroyed = 0;
  void on_destroy() override { ++destroyed; }
};

class Scenes : public ::testing::Test {
 protected:
  Scenes() {
    for (const char* name : {"Splash", "Home", "LevelSelection2", "GamePlay"}) {
      // The loop variable is captured by value: the builder runs long after the loop has ended.
      // The pointer itself refers to a string literal and stays valid.
      engine.register_scene(name, [this, name](eng::Scene& s) {
        s.create(std::string(name) + " root");
        built.push_back(name);
      });
    }
  }
  eng::Engine engine;
  // Filled in by the builders, so it shows when a scene was really built, not when the load was
  // requested.
  std::vector<std::string> built;
};

TEST_F(Scenes, BuildOrderIsTheIndex) {
  EXPECT_EQ(engine.scene_count(), 4);
  EXPECT_EQ(engine.scene_index("GamePlay"), 3);
  EXPECT_EQ(engine.scene_name(1), "Home");
  EXPECT_EQ(engine.scene_index("Nope"), -1);
  // An index out of range gives an empty name, as an unknown name gives -1.
  EXPECT_EQ(engine.scene_name(9), "");
}

TEST_F(Scenes, LoadByNameOrIndexAtTheEndOfTheFrame) {
  eng::LogCapture log(eng::LogLevel::Info);
  EXPECT_TRUE(engine.load_scene("Home"));
  // A true result only means that the load was accepted; the builder has not run yet.
  EXPECT_TRUE(built.empty());
  engine.step(test::kFrame);
  EXPECT_THAT(built, ElementsAre("Home"));
  EXPECT_EQ(engine.active_scene().name(), "Home");
  EXPECT_NE(engine.find("Home root"), nullptr);
  EXPECT_TRUE(log.contains("scene loaded: Home", eng::LogLevel::Info));

  EXPECT_TRUE(engine.load_scene(3));
  engine.step(test::kFrame);
  EXPECT_EQ(engine.active_scene().name(), "GamePlay");
  EXPECT_EQ(engine.active_scene().build_index(), 3);
  EXPECT_EQ(engine.find("Home root"), nullptr) << "the old scene is gone";
}

TEST_F(Scenes, UnknownScenesAreLoggedAndChangeNothing) {
  eng::LogCapture log;
  engine.load_scene_now("Home");
  EXPECT_FALSE(engine.load_scene("MainMenu"));
  EXPECT_FALSE(engine.load_scene(42));
  // A refused background load still returns a handle, already done, so code waiting on it does not
  // wait forever.
  EXPECT_TRUE(engine.load_scene_async(-1)->is_done());
  engine.step(test::kFrame);
  EXPECT_EQ(engine.active_scene().name(), "Home");
  // One error for each refused request: the unknown name, index 42 and index -1.
  EXPECT_EQ(log.count(eng::LogLevel::Error), 3);
}

TEST_F(Scenes, BackgroundLoadIsReadyOnALaterFrame) {
  engine.load_scene_now("Home");
  auto load = engine.load_scene_async(2);
  EXPECT_FALSE(load->is_done());
  engine.step(test::kFrame);
  // One frame is not enough; the scene becomes active in the second.
  EXPECT_FALSE(load->is_done());
  EXPECT_EQ(engine.active_scene().name(), "Home");
  engine.step(test::kFrame);
  EXPECT_TRUE(load->is_done());
  EXPECT_EQ(engine.active_scene().name(), "LevelSelection2");

  // Held back until allowed.
  auto held = engine.load_scene_async("GamePlay");
  held->activation_allowed = false;
  // More frames than the unheld load needed, so it is the flag that holds this one back.
  engine.run_frames(5, test::kFrame);
  EXPECT_FALSE(held->is_done());
  held->activation_allowed = true;
  engine.run_frames(2, test::kFrame);
  EXPECT_TRUE(held->is_done());
  EXPECT_EQ(engine.active_scene().name(), "GamePlay");
}

TEST_F(Scenes, AKeptObjectSurvivesEveryLoadAndOthersAreDestroyed) {
  engine.load_scene_now("Splash");
  Survivor::destroyed = 0;
  auto& ads = engine.create("admanager");
  engine.create("child", &ads);
  ads.add_component<Survivor>();
  engine.create("banner").add_component<Survivor>();
  // Keeps the object together with its child.
  engine.keep_across_loads(ads);

  engine.load_scene_now("Home");
  engine.load_scene_now("GamePlay");
  // The banner dies in the first load. The kept object goes through both without its destroy hook
  // running.
  EXPECT_EQ(Survivor::destroyed, 1);  // only the banner
  ASSERT_NE(engine.find("admanager"), nullptr);
  EXPECT_EQ(engine.find("admanager")->child_count(), 1);
  EXPECT_NE(engine.find_object_of_type<Survivor>(), nullptr);
}

// Keeps itself across loads from its awake, as a singleton manager does.
struct KeepsItself : eng::Component {
  void awake() override { engine().keep_across_loads(game_object()); }
};
struct Woken : eng::Component {
  bool woke = false;
  void awake() override { woke = true; }
};

TEST_F(Scenes, AnObjectLeavingTheSceneDuringTheLoadDoesNotHideTheNext) {
  // The order matters: admanager leaves the scene's object list while the load is still waking it.
  // A walk by position would then step over menu, which moves up into the freed place.
  engine.register_scene("Boot", [](eng::Scene& s) {
    s.create("admanager").add_component<KeepsItself>();
    s.create("menu").add_component<Woken>();
  });
  engine.load_scene_now("Boot");
  auto* menu = engine.find("menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->get_component<Woken>()->woke);
  EXPECT_EQ(&engine.find("admanager")->scene(), &engine.persistent_scene());
}

}  // namespace
