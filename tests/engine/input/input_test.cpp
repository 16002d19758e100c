/*
 * Feeds scripted key, mouse, pad and touch events into the input system and checks what game code
 * would read on each frame. Events gather in the source until begin_frame polls it; comparing that
 * snapshot with the previous one gives the down and up edges, touch phases and mouse motion, and
 * moves the eased axes. Most tests therefore script first, call frame() and then read. Many use
 * tables whose rows continue from each other's state. The last test does the same through a whole
 * engine, with a component reading input in its update.
 */
#include "engine/input/input.h"

#include <gmock/gmock.h>

#include <functional>
#include <vector>

#include "engine/core/log.h"
#include "support/engine_fixture.h"

using eng::Key;
using eng::MouseButton;
using eng::PadAxis;
using eng::PadButton;
using eng::TouchPhase;

namespace {

constexpr float kDt = 1.0f / 60;

class InputTest : public ::testing::Test {
 protected:
  // Stands in for the engine's frame: scripted events are not seen by the reading calls until this
  // runs.
  void frame(float dt = kDt) { input.begin_frame(dt); }

  eng::Input input;
  // Must be declared after input, which it is taken from. Input owns its source, so tests that
  // install another source do not use this reference afterwards.
  eng::ScriptedInput& script = input.script();
};

// One row: run before, advance one frame, then compare the three states of the W key.
struct KeyEdge {
  const char* what;
  std::function<void(eng::ScriptedInput&)> before;
  bool held, down, up;
};

TEST_F(InputTest, KeyEdgesAcrossFrames) {
  auto none = [](eng::ScriptedInput&) {};
  // The rows share one Input and depend on their order: "still held" only makes sense after
  // "press". A tap reads as held for exactly one frame with the up edge on the next, and so does a
  // press and release made before the same frame, so short presses are not lost.
  const std::vector<KeyEdge> frames = {
      {"press", [](auto& s) { s.press(Key::W); }, true, true, false},
      {"still held", none, true, false, false},
      {"release", [](auto& s) { s.release(Key::W); }, false, false, true},
      {"still up", none, false, false, false},
      {"tap", [](auto& s) { s.tap(Key::W); }, true, true, false},
      {"after tap", none, false, false, true},
      {"press+release before one frame", [](auto& s) { s.press(Key::W), s.release(Key::W); }, true,
       true, false},
      {"after that", none, false, false, true},
      {"release an unheld key", [](auto& s) { s.release(Key::W); }, false, false, false},
  };
  for (const KeyEdge& f : frames) {
    SCOPED_TRACE(f.what);
    f.before(script);
    frame();
    EXPECT_EQ(input.key(Key::W), f.held);
    EXPECT_EQ(input.key_down(Key::W), f.down);
    EXPECT_EQ(input.key_up(Key::W), f.up);
    // Another key must stay untouched throughout.
    EXPECT_FALSE(input.key(Key::S));
  }
}

TEST_F(InputTest, MouseAndPadButtonsHaveEdgesAndCountAsAnyKey) {
  frame();
  EXPECT_FALSE(input.any_key_down());
  EXPECT_FALSE(input.pad_connected());

  script.press(MouseButton::Right);
  frame();
  EXPECT_TRUE(input.mouse_button_down(MouseButton::Right));
  EXPECT_FALSE(input.mouse_button(MouseButton::Left));
  EXPECT_TRUE(input.any_key_down());
  frame();
  EXPECT_TRUE(input.mouse_button(MouseButton::Right));
  // any_key_down reports the edge only, while any_key stays true for as long as the button is
  // held.
  EXPECT_FALSE(input.any_key_down());
  EXPECT_TRUE(input.any_key());

  script.release(MouseButton::Right);
  script.tap(PadButton::A);
  // Pad axes are clamped: 2 reads as 1 and -3 as -1.
  script.set_pad_axis(PadAxis::RightTrigger, 2.0f);
  script.set_pad_axis(PadAxis::LeftX, -3.0f);
  frame();
  EXPECT_TRUE(input.mouse_button_up(MouseButton::Right));
  // The test has not connected a pad explicitly; scripting pad input is enough to make one appear.
  EXPECT_TRUE(input.pad_connected());
  EXPECT_TRUE(input.pad_button_down(PadButton::A));
  EXPECT_TRUE(input.any_key_down());
  EXPECT_EQ(input.pad_axis(PadAxis::RightTrigger), 1.0f);
  EXPECT_EQ(input.pad_axis(PadAxis::LeftX), -1.0f);
  frame();
  EXPECT_TRUE(input.pad_button_up(PadButton::A));

  script.press(PadButton::Start);
  frame();
  // Unplugging counts as letting go: the held Start button gives an up edge and the axes return to
  // 0.
  script.set_pad_connected(false);
  frame();
  EXPECT_FALSE(input.pad_connected());
  EXPECT_TRUE(input.pad_button_up(PadButton::Start));
  EXPECT_EQ(input.pad_axis(PadAxis::LeftX), 0.0f);
}

// A source of a different kind from the script. It holds Escape on each poll and writes down the
// cursor lock requests it receives.
struct LockWatcher : eng::InputSource {
  void poll(eng::InputFrame& f) override { f.set_key(Key::Escape, true); }
  void request_cursor_lock(bool locked) override { requests.push_back(locked); }
  std::vector<bool> requests;
};

TEST_F(InputTest, SwappingSources) {
  script.press(Key::W);
  frame();

  // No source: everything lets go.
  input.set_source(nullptr);
  frame();
  // Nobody released W. The edge comes from comparing an empty frame with the one before it.
  EXPECT_TRUE(input.key_up(Key::W));
  EXPECT_FALSE(input.any_key());

  // script() replaces a source of another kind with a fresh script.
  auto watcher = std::make_unique<LockWatcher>();
  // Taken before the move, because input then owns the object. The pointer may be used only while
  // the watcher is still installed.
  LockWatcher* w = watcher.get();
  input.set_source(std::move(watcher));
  frame();
  EXPECT_TRUE(input.key_down(Key::Escape));
  EXPECT_EQ(input.source(), w);
  eng::ScriptedInput& fresh = input.script();
  EXPECT_EQ(input.source(), &fresh);
  // With a script already in place, script() returns the same one and keeps its state.
  EXPECT_EQ(&input.script(), &fresh);
  frame();
  // Edges carry across a change of source: Escape was down under the watcher and the fresh script
  // does not hold it.
  EXPECT_TRUE(input.key_up(Key::Escape));
  // W was pressed on the first script, and the new one does not inherit it.
  EXPECT_FALSE(input.key(Key::W));
}

TEST_F(InputTest, CursorLock) {
  input.set_cursor_locked(true);
  EXPECT_TRUE(input.cursor_locked());  // at once, not next frame
  frame();
  frame();
  EXPECT_TRUE(input.cursor_locked());

  script.drop_cursor_lock();
  // A lock lost on the source's side is noticed at the next frame, unlike a request from the game,
  // which shows at once.
  EXPECT_TRUE(input.cursor_locked());
  frame();
  EXPECT_FALSE(input.cursor_locked());
  // Losing the lock is not final: the game can ask for it again.
  input.set_cursor_locked(true);
  frame();
  EXPECT_TRUE(input.cursor_locked());

  // A source installed later is told what the game wants.
  auto watcher = std::make_unique<LockWatcher>();
  LockWatcher* w = watcher.get();
  input.set_source(std::move(watcher));
  input.set_cursor_locked(false);
  // The first request arrives on installation, since the game wanted the lock at that time; the
  // second is the change made afterwards.
  EXPECT_THAT(w->requests, ::testing::ElementsAre(true, false));
}

// A copy of a touch that can be compared as a whole. Equality on the floats is exact, which works
// here because the tests use whole pixel values.
struct TouchSeen {
  int id;
  TouchPhase phase;
  glm::vec2 position;
  glm::vec2 delta;
  bool operator==(const TouchSeen&) const = default;
};

// Keeps the order of touches(), so comparing the result also checks the order of the fingers.
std::vector<TouchSeen> seen(const eng::Input& in) {
  std::vector<TouchSeen> out;
  for (const eng::Touch& t : in.touches())
    out.push_back({t.finger_id, t.phase, t.position, t.delta});
  return out;
}

// Googletest finds this by name through the argument's namespace and uses it to print failed
// comparisons, so the name and parameters must stay as they are.
void PrintTo(const TouchSeen& t, std::ostream* os) {
  *os << "{id " << t.id << " phase " << static_cast<int>(t.phase) << " at " << t.position.x << ","
      << t.position.y << " delta " << t.delta.x << "," << t.delta.y << "}";
}

TEST_F(InputTest, TouchPhasesOverAFingersLife) {
  using V = std::vector<TouchSeen>;
  script.touch_down(7, {100, 50});
  frame();
  EXPECT_EQ(seen(input), (V{{7, TouchPhase::Began, {100, 50}, {0, 0}}}));
  frame();
  EXPECT_EQ(seen(input), (V{{7, TouchPhase::Stationary, {100, 50}, {0, 0}}}));
  script.touch_move(7, {130, 40});
  frame();
  // Delta is the motion since the previous frame: 130 - 100 = 30 and 40 - 50 = -10.
  EXPECT_EQ(seen(input), (V{{7, TouchPhase::Moved, {130, 40}, {30, -10}}}));
  frame();
  EXPECT_EQ(seen(input), (V{{7, TouchPhase::Stationary, {130, 40}, {0, 0}}}));
  script.touch_up(7);
  frame();
  // A lifted finger is reported for one more frame at its last position, and then leaves the list.
  EXPECT_EQ(seen(input), (V{{7, TouchPhase::Ended, {130, 40}, {0, 0}}}));
  frame();
  EXPECT_EQ(input.touch_count(), 0);
  // Reading past the end gives a touch with finger id -1, so callers can tell it from a real one.
  EXPECT_EQ(input.touch(0).finger_id, -1);

  // Down and up before one frame: still seen once.
  script.touch_down(2, {5, 5});
  script.touch_up(2);
  frame();
  EXPECT_EQ(seen(input), (V{{2, TouchPhase::Began, {5, 5}, {0, 0}}}));
  frame();
  // The release is put off by a frame so that Began and Ended are both seen.
  EXPECT_EQ(seen(input), (V{{2, TouchPhase::Ended, {5, 5}, {0, 0}}}));

  // Taken away by the system: Canceled once, then gone (no Ended).
  script.touch_down(4, {1, 1});
  frame();
  script.touch_cancel(4);
  frame();
  EXPECT_EQ(seen(input), (V{{4, TouchPhase::Canceled, {1, 1}, {0, 0}}}));
  frame();
  EXPECT_EQ(input.touch_count(), 0);
}

TEST_F(InputTest, TwoFingersKeepTheOrderTheyWentDownIn) {
  using V = std::vector<TouchSeen>;
  script.touch_down(3, {10, 10});
  frame();
  script.touch_down(1, {200, 20});
  script.touch_move(3, {12, 10});
  frame();
  // Finger 3 comes first because it went down first; sorting by id would put finger 1 ahead.
  EXPECT_EQ(seen(input), (V{{3, TouchPhase::Moved, {12, 10}, {2, 0}},
                            {1, TouchPhase::Began, {200, 20}, {0, 0}}}));
  EXPECT_EQ(input.touch(1).finger_id, 1);

  script.touch_up(3);
  script.touch_move(1, {210, 20});
  frame();
  // In its last frame the lifted finger still holds its place, so touch 1 becomes touch 0 only on
  // the next frame.
  EXPECT_EQ(seen(input), (V{{3, TouchPhase::Ended, {12, 10}, {0, 0}},
                            {1, TouchPhase::Moved, {210, 20}, {10, 0}}}));

  // A new finger goes after the one still down, even with a lower id.
  script.touch_down(0, {50, 60});
  frame();
  EXPECT_EQ(seen(input), (V{{1, TouchPhase::Stationary, {210, 20}, {0, 0}},
                            {0, TouchPhase::Began, {50, 60}, {0, 0}}}));
  // Fingers do not drive the mouse axes.
  EXPECT_EQ(input.axis("Mouse X"), 0.0f);
  EXPECT_EQ(input.axis("Mouse Y"), 0.0f);
}

// One row: hold these keys, run this many frames of length dt, then compare the eased and the raw
// value.
struct AxisStep {
  std::vector<Key> held;
  int frames;
  float dt;
  float axis, raw;
};

// Each row starts from the value the previous one left. D for 1 + 9 frames gives 10 x 0.05 = 0.5,
// and 20 more stop at 1. Going from 0.5 straight to A drops to 0 and then moves one step, to
// -0.05. With both A and D held the target is 0, so -0.2 rises to -0.15. A frame of 1/30 s moves
// 0.1, and one of zero length moves nothing.
TEST_F(InputTest, HorizontalEasesTowardTheKeysAndFallsBack) {
  // 3 per second is 0.05 a frame at 60 fps.
  const std::vector<AxisStep> steps = {
      {{Key::D}, 1, kDt, 0.05f, 1},
      {{Key::D}, 9, kDt, 0.5f, 1},
      {{Key::D}, 20, kDt, 1.0f, 1},  // stops at 1
      {{}, 1, kDt, 0.95f, 0},
      {{}, 9, kDt, 0.5f, 0},
      {{Key::A}, 1, kDt, -0.05f, -1},  // reversing jumps through 0 first
      {{Key::A}, 3, kDt, -0.2f, -1},
      {{Key::A, Key::D}, 1, kDt, -0.15f, 0},  // opposite keys cancel
      {{}, 10, kDt, 0.0f, 0},                 // settles at 0, no overshoot
      {{Key::Left}, 2, kDt, -0.1f, -1},
      {{Key::Right}, 1, kDt, 0.05f, 1},
      {{Key::Right}, 1, 1.0f / 30, 0.15f, 1},  // a longer frame moves further
      {{Key::Right}, 1, 0.0f, 0.15f, 1},
  };
  // Releases all four horizontal keys before pressing the row's own, so nothing is left over from
  // the row before. A key that stays in use is released and pressed again ahead of the same frame
  // and still counts as held.
  auto hold = [&](const std::vector<Key>& keys) {
    for (Key k : {Key::A, Key::D, Key::Left, Key::Right}) script.release(k);
    for (Key k : keys) script.press(k);
  };
  int row = 0;
  for (const AxisStep& s : steps) {
    SCOPED_TRACE(::testing::Message() << "row " << row++);
    hold(s.held);
    // The keys are set once and then stay held over all the frames of the row.
    for (int i = 0; i < s.frames; ++i) frame(s.dt);
    // The eased value is a sum of many small float steps, hence the tolerance; the raw value is
    // exact.
    EXPECT_NEAR(input.axis("Horizontal"), s.axis, 1e-4f);
    EXPECT_EQ(input.axis_raw("Horizontal"), s.raw);
    EXPECT_EQ(input.axis("Vertical"), 0.0f);
  }
}

struct RawCase {
  const char* what;
  std::vector<Key> held;
  float stick_x, stick_y;
  float horizontal, vertical;
};

TEST_F(InputTest, RawAxesFromKeysAndStick) {
  const std::vector<RawCase> cases = {
      {"W", {Key::W}, 0, 0, 0, 1},
      {"S", {Key::S}, 0, 0, 0, -1},
      {"W and S cancel", {Key::W, Key::S}, 0, 0, 0, 0},
      {"arrows", {Key::Down, Key::Right}, 0, 0, 1, -1},
      {"stick inside the dead zone", {}, 0.15f, -0.1f, 0, 0},
      {"stick past the dead zone", {}, 0.6f, -1.0f, (0.6f - 0.19f) / 0.81f, -1},
      {"a held key beats the stick", {Key::A}, 0.9f, 0, -1, 0},
  };
  for (const RawCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new Input for each case, so keys and stick positions do not carry over between rows.
    eng::Input in;
    eng::ScriptedInput& s = in.script();
    for (Key k : c.held) s.press(k);
    s.set_pad_axis(PadAxis::LeftX, c.stick_x);
    s.set_pad_axis(PadAxis::LeftY, c.stick_y);
    in.begin_frame(kDt);
    // Beyond the dead zone the stick is rescaled to begin at 0: a tilt of 0.6 gives (0.6 - 0.19) /
    // 0.81, about 0.51, and full tilt still reaches 1. Both 0.15 and -0.1 fall inside the zone and
    // read 0.
    EXPECT_NEAR(in.axis_raw("Horizontal"), c.horizontal, 1e-5f);
    EXPECT_NEAR(in.axis_raw("Vertical"), c.vertical, 1e-5f);
  }

  // The stick is not eased: full tilt reads 1 on its first frame.
  script.set_pad_axis(PadAxis::LeftY, 1.0f);
  frame();
  // A key would need 20 frames at 0.05 each to get here.
  EXPECT_EQ(input.axis("Vertical"), 1.0f);
  script.set_pad_axis(PadAxis::LeftY, 0.0f);
  frame();
  // Letting go of the stick is not eased either.
  EXPECT_EQ(input.axis("Vertical"), 0.0f);
}

TEST_F(InputTest, MouseAxesAreThisFramesMotion) {
  script.move_mouse({20, -5});
  script.move_mouse({10, -15});  // adds up until the frame
  script.scroll(1);
  frame();
  // The moves add up to (30, -20) and the axis reports a tenth of that, while the wheel is passed
  // on unscaled.
  EXPECT_FLOAT_EQ(input.axis("Mouse X"), 3.0f);
  EXPECT_FLOAT_EQ(input.axis("Mouse Y"), -2.0f);
  EXPECT_FLOAT_EQ(input.axis_raw("Mouse X"), 3.0f);
  EXPECT_EQ(input.axis("Mouse ScrollWheel"), 1.0f);
  EXPECT_EQ(input.mouse_position(), glm::vec2(30, -20));

  script.set_mouse_position({400, 300});  // a warp is not motion
  script.scroll(-2);
  frame();
  // Setting the position changes where the pointer is without adding to the motion that the axes
  // report.
  EXPECT_EQ(input.axis("Mouse X"), 0.0f);
  EXPECT_EQ(input.axis("Mouse ScrollWheel"), -2.0f);
  EXPECT_EQ(input.mouse_position(), glm::vec2(400, 300));
  frame();
  // Wheel movement lasts for one frame, while the position stays until it is changed.
  EXPECT_EQ(input.axis("Mouse ScrollWheel"), 0.0f);
  EXPECT_EQ(input.mouse_position(), glm::vec2(400, 300));
}

TEST_F(InputTest, UnknownAxisReadsZeroAndWarnsOncePerName) {
  eng::LogCapture log;
  script.press(Key::Space);
  frame();
  EXPECT_EQ(input.axis("Fire1"), 0.0f);
  EXPECT_EQ(input.axis("Fire1"), 0.0f);
  EXPECT_EQ(input.axis_raw("Fire1"), 0.0f);
  EXPECT_EQ(input.axis_raw("horizontal"), 0.0f);  // names are case-sensitive
  input.axis("Horizontal");
  input.axis("Mouse ScrollWheel");
  // One for "Fire1", although it was read three times and through both calls, and one for
  // "horizontal". The known names read in between add none.
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 2);
  EXPECT_TRUE(log.contains("Fire1", eng::LogLevel::Warning));
  EXPECT_TRUE(log.contains("horizontal", eng::LogLevel::Warning));
}

// A component that reads input the way game code does.
struct Steer : eng::Component {
  std::vector<bool> jumps;
  std::vector<float> turns;

 protected:
  void update() override {
    jumps.push_back(engine().input().key_down(Key::Space));
    turns.push_back(engine().input().axis("Horizontal"));
  }
};

class InputInEngine : public test::EngineTest {};

TEST_F(InputInEngine, ComponentsSeeWhatWasScriptedBeforeTheFrame) {
  Steer& steer = make("Driver").add_component<Steer>();
  // Scripted before the first step, because the engine takes its input snapshot ahead of the
  // components' updates.
  engine.input().script().tap(Key::Space);
  engine.input().script().press(Key::D);
  engine.step(test::kFrame);
  engine.step(test::kFrame);
  engine.step(test::kFrame);
  // The tap's down edge belongs to the first frame only.
  EXPECT_THAT(steer.jumps, ::testing::ElementsAre(true, false, false));
  ASSERT_EQ(steer.turns.size(), 3u);
  EXPECT_NEAR(steer.turns[0], 0.05f, 1e-4f);
  // D stays held, so three frames of 0.05 have added up by the third entry.
  EXPECT_NEAR(steer.turns[2], 0.15f, 1e-4f);
}

}  // namespace
