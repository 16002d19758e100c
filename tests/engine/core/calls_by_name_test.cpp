// Delayed calls, messages and routines by method name.
#include <gmock/gmock.h>

#include "support/engine_fixture.h"

using ::testing::ElementsAre;

namespace {

// Records each call with its argument, so tests can check what ran and in which order. A method
// can be called by name only through its entry in the table below.
struct Controller : eng::Component {
  std::vector<std::string> calls;
  void LevelFailed() { calls.push_back("LevelFailed"); }
  void showDrivingHelp() { calls.push_back("showDrivingHelp"); }
  void setIk(bool on) { calls.push_back(on ? "setIk(true)" : "setIk(false)"); }
  void damage(float amount) { calls.push_back("damage " + std::to_string(static_cast<int>(amount))); }

  const eng::MethodTable* methods() const override {
    // Static, so the returned pointer stays valid and all instances share one table.
    static const eng::MethodTable table{
        {"LevelFailed", &Controller::LevelFailed},
        {"showDrivingHelp", &Controller::showDrivingHelp},
        {"setIk", &Controller::setIk},
        {"damage", &Controller::damage},
    };
    return &table;
  }
};

// Inherits the base table and adds one.
struct Engine2 : Controller {
  void StartEngine() { calls.push_back("StartEngine"); }
  const eng::MethodTable* methods() const override {
    // The qualified call skips virtual dispatch. A plain methods() would re-enter this function
    // while its own static table is still being built.
    static const eng::MethodTable table{{{"StartEngine", &Engine2::StartEngine}}, Controller::methods()};
    return &table;
  }
};

class CallsByName : public test::EngineTest {
 protected:
  Controller& c = make("GameController").add_component<Controller>();
};

TEST_F(CallsByName, InvokeAfterADelayInGameTimeAndCancelByName) {
  c.invoke("showDrivingHelp", 1.0);
  c.invoke("LevelFailed", 0.5);
  EXPECT_TRUE(c.is_invoking("showDrivingHelp"));
  // At 60 frames a second this is about 0.52 s: past the 0.5 s call, short of the 1 s one.
  frames(31);
  EXPECT_THAT(c.calls, ElementsAre("LevelFailed"));
  c.cancel_invoke("showDrivingHelp");
  EXPECT_FALSE(c.is_invoking("showDrivingHelp"));
  // Now about 1.52 s in, so the cancelled call would have run by this point.
  frames(60);
  EXPECT_THAT(c.calls, ElementsAre("LevelFailed"));
}

TEST_F(CallsByName, InvokeSlowsWithTheTimeScaleAndRunsWhileDisabled) {
  c.invoke("LevelFailed", 1.0);
  engine.time().set_time_scale(0.5f);
  c.set_enabled(false);
  frames(100);  // 0.83 s of game time
  EXPECT_TRUE(c.calls.empty());
  // 130 frames at half speed make about 1.08 s of game time, just past the delay.
  frames(30);
  EXPECT_THAT(c.calls, ElementsAre("LevelFailed"));
}

TEST_F(CallsByName, AMissingNameIsALoggedNoOp) {
  eng::LogCapture log;
  c.invoke("showColorHelp", 2.0);
  EXPECT_FALSE(c.is_invoking("showColorHelp"));
  // Three seconds, well beyond the 2 s delay, to show that nothing was queued.
  frames(180);
  EXPECT_TRUE(c.calls.empty());
  EXPECT_TRUE(log.contains("showColorHelp", eng::LogLevel::Warning));
}

TEST_F(CallsByName, InvokesDieWithTheirComponent) {
  c.invoke("LevelFailed", 0.1);
  engine.destroy(c.game_object());
  // The delay of 0.1 s runs out within these 30 frames. The component is gone by then, so c must
  // not be used again.
  frames(30);  // nothing to call, nothing crashes
  SUCCEED();
}

TEST_F(CallsByName, SendMessageReachesEveryTakerOnTheObject) {
  auto& jeep = make("Jeep");
  auto& a = jeep.add_component<Engine2>();
  auto& b = jeep.add_component<Controller>();
  // The result counts the components that took the message. Only Engine2 lists this name, while
  // LevelFailed also reaches it through the chained base table, hence 2.
  EXPECT_EQ(jeep.send_message("StartEngine"), 1);
  EXPECT_EQ(jeep.send_message("LevelFailed"), 2);
  EXPECT_EQ(jeep.send_message("setIk", false), 2);
  EXPECT_EQ(jeep.send_message("damage", 20), 2);  // an int fits a float parameter
  EXPECT_THAT(a.calls, ElementsAre("StartEngine", "LevelFailed", "setIk(false)", "damage 20"));
  EXPECT_THAT(b.calls, ElementsAre("LevelFailed", "setIk(false)", "damage 20"));
}

TEST_F(CallsByName, SendMessageMismatchesAndMissesAreLogged) {
  eng::LogCapture log;
  EXPECT_EQ(c.game_object().send_message("setIk", std::string("yes")), 0);
  EXPECT_TRUE(log.contains("takes bool", eng::LogLevel::Warning));
  EXPECT_EQ(c.game_object().send_message("Die"), 0);
  EXPECT_TRUE(log.contains("no receiver", eng::LogLevel::Warning));
  // Drops the two warnings provoked above, so the zero count below covers only the optional
  // message.
  log.clear();
  EXPECT_EQ(c.game_object().send_message("Die", {}, eng::MessageOptions::DontRequireReceiver), 0);
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 0);
  EXPECT_TRUE(c.calls.empty());
}

TEST_F(CallsByName, NoMessagesToInactiveObjects) {
  c.game_object().set_active(false);
  // Controller does list this method, so the 0 comes from the object being inactive and not from
  // an unknown name.
  EXPECT_EQ(c.game_object().send_message("LevelFailed", {}, eng::MessageOptions::DontRequireReceiver), 0);
  EXPECT_TRUE(c.calls.empty());
}

}  // namespace
