/*
 * Checks how routines, coroutines owned by a component, are started, suspended, resumed and ended.
 * Runner's routines and its late update append to one journal, so the order of its entries shows
 * when each piece ran within a frame. Starting a routine runs it at once up to its first wait;
 * after that it moves on only as frames() steps the engine. Tests therefore count frames, at 60 to
 * the second unless a step length is given, and then compare the journal, the tick count or the
 * scheduler's running count.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <stdexcept>

#include "support/engine_fixture.h"

using ::testing::ElementsAre;

namespace {

// A component whose routines write what they do to a journal.
struct Runner : eng::Component {
  std::vector<std::string> journal;
  int ticks = 0;

  eng::Routine after_seconds(double s) {
    journal.push_back("begin");
    co_await eng::wait_seconds(s);
    journal.push_back("end");
  }
  eng::Routine after_realtime(double s) {
    co_await eng::wait_realtime(s);
    journal.push_back("real");
  }
  // Counts before it waits, so starting it adds one tick at once and n further frames bring the
  // total to n + 1.
  eng::Routine ticking() {
    for (;;) {
      ++ticks;
      co_await eng::next_frame();
    }
  }
  eng::Routine inner() {
    journal.push_back("inner.begin");
    co_await eng::wait_seconds(0.1);
    journal.push_back("inner.end");
  }
  eng::Routine outer() {
    journal.push_back("outer.begin");
    // Awaiting the routine object starts inner() on the spot and holds this one until inner() has
    // finished.
    co_await inner();
    journal.push_back("outer.end");
  }
  eng::Routine throws() {
    // The wait comes first so that the exception escapes while the scheduler is resuming the
    // routine, not during the call that starts it.
    co_await eng::next_frame();
    throw std::runtime_error("boom");
  }
  eng::Routine reload() {
    co_await eng::wait_seconds(1);
    journal.push_back("reloaded");
  }
  eng::Routine frame_edges() {
    co_await eng::wait_end_of_frame();
    journal.push_back("end-of-frame");
    co_await eng::wait_physics_step();
    journal.push_back("physics");
  }
  // Off by default, so late-update entries appear only in the journals of tests that check order
  // within a frame.
  bool record_late = false;
  void late_update() override {
    if (record_late) journal.push_back("late");
  }

  // Maps the names that start_routine and stop_routine accept as strings to member functions. The
  // table is a static local, so the returned pointer stays valid after the call and all Runners
  // share one table.
  const eng::MethodTable* methods() const override {
    static const eng::MethodTable table{{"reload", &Runner::reload}, {"outer", &Runner::outer}};
    return &table;
  }
};

class Routines : public test::EngineTest {
 protected:
  Runner& runner = make("runner").add_component<Runner>();
};

TEST_F(Routines, RunToFirstWaitAtOnceAndWaitGameTime) {
  runner.start_routine(runner.after_seconds(0.5));
  EXPECT_THAT(runner.journal, ElementsAre("begin"));
  frames(29);  // 0.483 s
  EXPECT_THAT(runner.journal, ElementsAre("begin"));
  frames(1);  // 0.5 s
  EXPECT_THAT(runner.journal, ElementsAre("begin", "end"));
}

// A named routine that starts an inner one hands the inner one its name;
// the slot list may grow just then, which must not pull the name from under
// it (the sanitizer build catches a read of the old list).
TEST_F(Routines, InnerRoutinesTakeTheNameWhileTheListGrows) {
  for (int i = 0; i < 40; ++i) runner.start_routine("outer");
  frames(7);  // 0.117 s: every inner wait of 0.1 s is over
  EXPECT_EQ(std::count(runner.journal.begin(), runner.journal.end(), "outer.end"), 40);
  // All forty have ended by now, so the three started next are the only ones the second stop can
  // act on.
  runner.stop_routine("outer");
  for (int i = 0; i < 3; ++i) runner.start_routine("outer");
  runner.stop_routine("outer");  // the inner ones go with their outer ones
  // Runs past the 0.1 s wait again: an inner routine that outlived its outer one would raise the
  // count from 40 to as much as 43.
  frames(7);
  EXPECT_EQ(std::count(runner.journal.begin(), runner.journal.end(), "inner.end"), 40);
}

TEST_F(Routines, GameTimeWaitsFollowTheTimeScaleAndRealTimeWaitsDoNot) {
  runner.start_routine(runner.after_seconds(1.0));
  runner.start_routine(runner.after_realtime(1.0));
  engine.time().set_time_scale(0.00001f);  // paused
  // 70 frames are 1.17 s of real time but only about 0.00001 s of game time, so just the real-time
  // wait is over.
  frames(70);
  EXPECT_THAT(runner.journal, ElementsAre("begin", "real"));
  engine.time().set_time_scale(1.0f);
  frames(61);
  EXPECT_THAT(runner.journal, ElementsAre("begin", "real", "end"));
}

TEST_F(Routines, StopByHandleNameAndAll) {
  auto tick = runner.start_routine(runner.ticking());
  frames(3);
  EXPECT_EQ(runner.ticks, 4);  // the first run, then once a frame
  runner.stop_routine(tick);
  EXPECT_FALSE(runner.is_running(tick));
  frames(3);
  EXPECT_EQ(runner.ticks, 4);
  runner.stop_routine(tick);  // stale handle: harmless

  auto named = runner.start_routine("reload");
  EXPECT_TRUE(runner.is_running(named));
  runner.stop_routine("reload");
  EXPECT_FALSE(runner.is_running(named));

  runner.start_routine(runner.ticking());
  runner.start_routine("reload");
  runner.stop_all_routines();
  // Two seconds, well past the one second reload waits, so a surviving reload would have written
  // to the journal.
  frames(120);
  // The fifth tick came from the second ticking() running to its first wait inside start_routine;
  // no frame added a sixth.
  EXPECT_EQ(runner.ticks, 5);
  EXPECT_TRUE(runner.journal.empty()) << "the stopped reload never finished";
}

TEST_F(Routines, DeactivationAndDestructionEndRoutinesForGoodDisablingDoesNot) {
  runner.start_routine(runner.ticking());
  runner.set_enabled(false);
  frames(2);
  EXPECT_EQ(runner.ticks, 3) << "a disabled component's routines keep running";

  runner.game_object().set_active(false);
  // Reactivating does not revive the routine: the count stays at 3 over the next two frames.
  runner.game_object().set_active(true);
  frames(2);
  EXPECT_EQ(runner.ticks, 3) << "deactivation ends them";

  runner.start_routine(runner.ticking());
  engine.destroy(runner.game_object());
  frames(2);
  EXPECT_EQ(engine.scheduler().running_count(), 0u);
}

TEST_F(Routines, CannotStartOnAnInactiveObject) {
  eng::LogCapture log;
  runner.game_object().set_active(false);
  EXPECT_FALSE(runner.start_routine(runner.ticking()));
  // Calling ticking() only creates the coroutine; its body does not run until a start succeeds, so
  // no tick is counted.
  EXPECT_EQ(runner.ticks, 0);
  EXPECT_TRUE(log.contains("inactive", eng::LogLevel::Warning));
}

TEST_F(Routines, AwaitingARoutineRunsItToItsEnd) {
  auto h = runner.start_routine(runner.outer());
  EXPECT_THAT(runner.journal, ElementsAre("outer.begin", "inner.begin"));
  runner.record_late = true;
  frames(7);
  // Due on the sixth frame (0.1 s), before that frame's late update.
  EXPECT_THAT(runner.journal,
              ElementsAre("outer.begin", "inner.begin", "late", "late", "late", "late", "late",
                          "inner.end", "outer.end", "late", "late"));
  EXPECT_FALSE(runner.is_running(h));
}

TEST_F(Routines, StoppingTheOuterRoutineStopsTheInnerOne) {
  auto h = runner.start_routine(runner.outer());
  // An awaited routine counts as running in its own right, so outer and inner make two.
  EXPECT_EQ(engine.scheduler().running_count(), 2u);
  runner.stop_routine(h);
  EXPECT_EQ(engine.scheduler().running_count(), 0u);
  frames(10);
  EXPECT_EQ(std::count(runner.journal.begin(), runner.journal.end(), "inner.end"), 0);
}

TEST_F(Routines, WaitForAnotherStartedRoutine) {
  auto reload = runner.start_routine("reload");
  // Captures nothing and takes what it needs as parameters, because parameters are kept in the
  // coroutine's own frame while captures stay in the lambda object.
  auto waiter = [](Runner& r, eng::RoutineHandle other) -> eng::Routine {
    co_await eng::wait_for(other);
    r.journal.push_back("after reload");
  };
  runner.start_routine(waiter(runner, reload));
  // 60 frames are exactly the one second reload waits, so the waiter has to resume in the same
  // frame that reload ends.
  frames(60);
  EXPECT_THAT(runner.journal, ElementsAre("reloaded", "after reload"));
}

TEST_F(Routines, WaitUntilAConditionThatStartsOtherRoutines) {
  int checks = 0;
  // The reference to checks lives in this lambda object, not in the coroutine's frame, so gate has
  // to outlive the suspended routine.
  auto gate = [&](Runner& r) -> eng::Routine {
    co_await eng::wait_until([&] {
      // Starting routines from inside the check must be safe.
      for (int i = 0; i < 50; ++i) r.start_routine(r.after_seconds(10));
      // The condition is tested once a frame, starting with the first frame after the start and
      // not at the start itself, so it turns true on the third frame.
      return ++checks == 3;
    });
    r.journal.push_back("open");
  };
  runner.start_routine(gate(runner));
  frames(2);
  EXPECT_EQ(std::count(runner.journal.begin(), runner.journal.end(), "open"), 0);
  frames(1);
  EXPECT_EQ(checks, 3);
  EXPECT_EQ(std::count(runner.journal.begin(), runner.journal.end(), "open"), 1);
}

TEST_F(Routines, AThrowingRoutineEndsAndIsLogged) {
  eng::LogCapture log;
  runner.start_routine(runner.throws());
  frames(2);
  EXPECT_EQ(engine.scheduler().running_count(), 0u);
  EXPECT_TRUE(log.contains("boom", eng::LogLevel::Error));
}

TEST_F(Routines, EndOfFrameAfterLateUpdateAndPhysicsStepWait) {
  runner.record_late = true;
  runner.start_routine(runner.frame_edges());
  // The end-of-frame wait resumes after late update. The physics wait then begins and carries over
  // into the next frame.
  frames(1, 0.01);  // no physics step due in this frame
  EXPECT_THAT(runner.journal, ElementsAre("late", "end-of-frame"));
  frames(1, 0.01);  // one step due now
  // The two frames add up to 0.02 s, which makes a step due; it runs before that frame's late
  // update, so "physics" precedes the second "late".
  EXPECT_THAT(runner.journal, ElementsAre("late", "end-of-frame", "physics", "late"));
}

TEST_F(Routines, UnknownRoutineNameIsLoggedAndIgnored) {
  eng::LogCapture log;
  EXPECT_FALSE(runner.start_routine("nope"));
  EXPECT_TRUE(log.contains("nope", eng::LogLevel::Warning));
}

}  // namespace
