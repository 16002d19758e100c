// Route checkpoints, guarded areas and the first-time indicator: who counts
// as the player for each, and what they leave in the store.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/prefs/prefs_store.h"
#include "game/animals/Rendom_NevMesh.h"
#include "game/animals/SimpleNavMove.h"
#include "game/flow/GameController.h"
#include "game/flow/LevelTriggers.h"
#include "game/flow/PrefsKeys.h"
#include "support/engine_fixture.h"

namespace {

// Built on the shared engine fixture; a test adds the trigger component it needs and calls its
// handlers by hand.
class LevelTriggers : public test::EngineTest {
 protected:
  LevelTriggers() {
    // Registered so that a load of this name finds a scene; its only content is one object.
    engine.register_scene("LevelComplet", [](eng::Scene& s) { s.create("Results"); });
    fail = &make("FailDialogue");
    // Starts hidden, so finding it active later proves that the route end was accepted.
    fail->set_active(false);
    game = &make("Flow").add_component<GameController>();
    game->FailDialogue = fail;
  }
  // A body that can walk into a zone: a collider on an object of that name and tag.
  eng::Collider& Body(const std::string& name, const std::string& tag = "Untagged") {
    // The tests pass this collider straight to the trigger handlers, so no physics step is
    // involved and the result hangs on the object's name and tag.
    auto& o = make(name);
    o.set_tag(tag);
    return o.add_component<eng::BoxCollider>();
  }

  eng::LogCapture log{eng::LogLevel::Info};
  GameController* game = nullptr;
  eng::GameObject* fail = nullptr;
};

TEST_F(LevelTriggers, OnlyTheFirstPersonPlayerEndsTheRoute) {
  auto& end = make("RouteEnd").add_component<CheckPointManager>();
  end.is_Way_End = true;
  frames(1);
  end.on_trigger_enter(Body("Jeep", "Vehicle"));
  // Tagged as a player but named differently: the dialogue stays hidden, so the tag alone does not
  // end the route.
  end.on_trigger_enter(Body("ThirdPersonController (Player)", "Player"));
  EXPECT_FALSE(fail->active_self());
  end.on_trigger_enter(Body("FPS Player", "Player"));
  EXPECT_TRUE(fail->active_self());
  EXPECT_TRUE(GameController::Level_End);
}

TEST_F(LevelTriggers, ACheckpointSetsItsAnimalsWalkingAfterItsDelay) {
  auto& zone = make("Checkpoint");
  auto& cp = zone.add_component<CheckPointManager>();
  cp.is_Start_Move_Childs = true;
  cp.Run_Delay_Time = 2.0f;
  auto& zebra = make("Zebra");
  zebra.set_parent(&zone);
  auto& animator = zebra.add_component<eng::Animator>();
  animator.set_bool("idle", true);
  auto& walker = zebra.add_component<SimpleNavMove>();
  walker.set_enabled(false);
  auto& rock = make("Rock");  // no animator: left alone
  rock.set_parent(&zone);
  frames(1);
  cp.on_trigger_enter(Body("FPS Player"));
  // The entering body is untagged, so its name is enough here. If a frame is a sixtieth of a
  // second, 110 frames are about 1.83 s, short of the 2 s delay, and 15 more make about 2.08 s,
  // just past it.
  frames(110);
  EXPECT_FALSE(walker.enabled());
  frames(15);
  EXPECT_TRUE(walker.enabled());
  EXPECT_TRUE(animator.get_bool("walk"));
  EXPECT_FALSE(animator.get_bool("idle"));
}

TEST_F(LevelTriggers, AnAreaTellsItsAnimalWhenThePlayerOrAVehicleIsInside) {
  auto& area = make("Area").add_component<AreaBoundary>();
  auto& roamer = make("Lion").add_component<Rendom_NevMesh>();
  area.Object_ = &roamer;
  auto& deer = Body("Deer", "Flesh");
  // The deer's tag is logged although it does not count, so the log line by itself does not mean
  // that the flag changed.
  area.on_trigger_enter(deer);
  EXPECT_FALSE(roamer.movement);
  EXPECT_TRUE(log.contains("collided-Flesh--"));
  auto& jeep = Body("Jeep", "Vehicle");
  area.on_trigger_enter(jeep);
  EXPECT_TRUE(roamer.movement);
  // The exit handler filters too: a deer leaving while the jeep is still inside must not switch
  // the flag off.
  area.on_trigger_exit(deer);
  EXPECT_TRUE(roamer.movement);
  area.on_trigger_exit(jeep);
  EXPECT_FALSE(roamer.movement);
  EXPECT_TRUE(log.contains("exit---"));
}

TEST_F(LevelTriggers, TheIndicatorShowsOnceEver) {
  auto& indicator = make("Indicator");
  indicator.set_active(false);
  auto& zone = make("FirstZone");
  auto& first = zone.add_component<InitialTrigger>();
  first.Indicator = &indicator;
  frames(1);
  // The zebra has to come first, because the player's entry switches the zone off.
  first.on_trigger_enter(Body("Zebra", "Animal"));  // not the player
  EXPECT_TRUE(zone.active_self());
  first.on_trigger_enter(Body("FPS Player"));
  EXPECT_TRUE(indicator.active_self());
  EXPECT_FALSE(zone.active_self());
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::indication_), 1);

  // The next level: a zone that knows the indicator was shown hides itself.
  auto& again = make("SecondZone");
  // The 1 stored in the first half is what makes this zone hide; nothing has entered it.
  again.add_component<InitialTrigger>().Indicator = &indicator;
  frames(2);
  EXPECT_FALSE(again.active_self());
}

}  // namespace
