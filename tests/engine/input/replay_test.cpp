// Replay files: what is written reads back bit for bit, playback repeats a
// frame until the next change, and a damaged file is refused with the line
// and the reason, never half read.
#include "engine/input/replay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace eng {
namespace {

// Puts a value in each part of the frame, choosing ones that careless text output would change:
// 0.1f and 1/3 have no exact binary form, 1e-7f vanishes at six fixed decimals, and -0.0f and the
// smallest denormal are easily flattened to plain zero.
InputFrame Busy() {
  InputFrame f;
  f.set_key(Key::W, true);
  f.set_key(Key::F12, true);
  f.mouse_buttons.set(2);
  f.mouse_position = {0.1f, 719.999f};
  f.mouse_delta = {-0.0f, std::numeric_limits<float>::denorm_min()};
  f.scroll_delta = -3.0f;
  f.cursor_locked = true;
  f.pad.connected = true;
  f.pad.buttons.set(11);
  f.pad.axes = {-1.0f, 1.0f / 3.0f, 0.0f, 0.5f, 0.0f, 1.0f};
  // The ids are 0 and 3, so an id that was mixed up with its place in the list would show, and
  // only the second finger is canceled.
  f.fingers = {{0, {12.5f, 7.25f}, false}, {3, {1e-7f, 1000.0f}, true}};
  return f;
}

// Compares the bytes because == calls -0.0f and 0.0f equal, which would let a lost sign pass.
bool SameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(Replay, WhatIsWrittenReadsBackBitForBit) {
  const InputFrame in = Busy();
  // The seed is the largest 64-bit value, too big for a signed integer and not exact in a double.
  // The option's value holds a space, so it has to run to the end of its line.
  const std::string text =
      "longshot-replay 1\nseed 18446744073709551615\noption scene Game Play\n" +
      format_input_line(4, in) + "\nend 9 00000000deadbeef\n";
  std::string why;
  auto replay = parse_replay(text, &why);
  ASSERT_TRUE(replay) << why;
  EXPECT_EQ(replay->seed, UINT64_MAX);
  ASSERT_NE(replay->option("scene"), nullptr);
  EXPECT_EQ(*replay->option("scene"), "Game Play");
  // The count comes from the end line; the only change is at frame 4, so the last input alone
  // would give 5.
  EXPECT_EQ(replay->frames, 9);
  EXPECT_EQ(replay->hash, 0xdeadbeefu);
  ASSERT_EQ(replay->changes.size(), 1u);
  const InputFrame& out = replay->changes[0].input;
  EXPECT_EQ(out.keys, in.keys);
  EXPECT_EQ(out.mouse_buttons, in.mouse_buttons);
  EXPECT_TRUE(SameBits(out.mouse_position.x, in.mouse_position.x));
  EXPECT_TRUE(SameBits(out.mouse_position.y, in.mouse_position.y));
  EXPECT_TRUE(SameBits(out.mouse_delta.x, in.mouse_delta.x));  // -0 stays -0
  EXPECT_TRUE(SameBits(out.mouse_delta.y, in.mouse_delta.y));
  EXPECT_EQ(out.scroll_delta, in.scroll_delta);
  EXPECT_EQ(out.cursor_locked, in.cursor_locked);
  EXPECT_EQ(out.pad.connected, in.pad.connected);
  EXPECT_EQ(out.pad.buttons, in.pad.buttons);
  for (size_t a = 0; a < kPadAxisCount; ++a) EXPECT_TRUE(SameBits(out.pad.axes[a], in.pad.axes[a]));
  // Must stop the test on a mismatch, since the loop below indexes both fingers.
  ASSERT_EQ(out.fingers.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(out.fingers[i].finger_id, in.fingers[i].finger_id);
    EXPECT_TRUE(SameBits(out.fingers[i].position.x, in.fingers[i].position.x));
    EXPECT_TRUE(SameBits(out.fingers[i].position.y, in.fingers[i].position.y));
    EXPECT_EQ(out.fingers[i].canceled, in.fingers[i].canceled);
  }
}

// The writer drops frames that repeat the one before; playback repeats
// them, so the game reads the same input on every frame, moving or still.
TEST(Replay, PlaybackFeedsTheSameFramesTheRecordingHeard) {
  // Frames 0 and 5 stay at the defaults. Frame 0 is still written, having no frame before it to
  // repeat, and frame 5 is written because the motion of frame 4 ends there.
  std::vector<InputFrame> heard(6);
  heard[1].set_key(Key::W, true);
  heard[2].set_key(Key::W, true);
  heard[3].mouse_delta = {2.0f, 0.0f};
  heard[4].mouse_delta = {2.0f, 0.0f};  // the same motion again: still a frame of motion
  const auto file =
      std::filesystem::temp_directory_path() /
      ("replay-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  auto writer = ReplayWriter::create(file, 7, {{"level", "3"}}, nullptr);
  ASSERT_TRUE(writer);
  for (auto& f : heard) writer->frame(f);
  ASSERT_TRUE(writer->finish(0x1234));
  std::string why;
  auto replay = read_replay(file, &why);
  // Removed before the assertion, so a failed read doesn't leave the file behind; the result and
  // the reason are already in memory.
  std::filesystem::remove(file);
  ASSERT_TRUE(replay) << why;
  EXPECT_EQ(replay->changes.size(), 4u);  // frames 0, 1, 3 and 5
  EXPECT_EQ(replay->frames_to_play(), 6);
  ReplayInput playback(replay->changes);
  playback.press(Key::Space);  // a scripted player's own press is not heard
  for (size_t i = 0; i < heard.size(); ++i) {
    // A fresh frame each time, so input left from the previous poll can't hide a frame that
    // playback failed to fill.
    InputFrame f;
    playback.poll(f);
    // Both sides are formatted as frame 0, so the lines differ only if the input does.
    EXPECT_EQ(format_input_line(0, f), format_input_line(0, heard[i])) << "frame " << i;
  }
}

TEST(Replay, AReplayWithoutItsEndPlaysTheFramesItHolds) {
  auto replay = parse_replay("longshot-replay 1\nseed 1\n" + format_input_line(0, {}) + "\n" +
                                 format_input_line(40, Busy()) + "\n",
                             nullptr);
  ASSERT_TRUE(replay);
  EXPECT_FALSE(replay->hash);
  // With no end line to give a count, the length is the last change's frame plus one: 40 + 1.
  EXPECT_EQ(replay->frames_to_play(), 41);
}

TEST(Replay, ADamagedFileIsRefusedWithTheLineAndTheReason) {
  const std::string head = "longshot-replay 1\nseed 5\n";
  const std::string ok = format_input_line(2, {});  // 19 fields, all zero
  auto with = [&](const std::string& line) { return head + line + "\n"; };
  // Indices count from the leading "i" at 0: 1 is the frame, 2 the keys, 3 the mouse buttons, 4 to
  // 7 the mouse position and motion, 8 the wheel, 9 the cursor lock, 11 the pad buttons, 12 to 17
  // the axes and 18 the finger count. The index isn't checked, so it must stay within 0 to 18.
  auto field = [&](int index, const std::string& value) {  // ok with one field changed
    std::vector<std::string> words;
    std::istringstream in(ok);
    for (std::string w; in >> w;) words.push_back(w);
    words[static_cast<size_t>(index)] = value;
    std::string line;
    for (auto& w : words) line += (line.empty() ? "" : " ") + w;
    return with(line);
  };
  struct Case {
    // The text is a std::string so that the NUL case, built with an explicit length of 10, keeps
    // the bytes after its NUL.
    std::string text, message;
  } cases[] = {
      {"", "line 0: empty"},
      {"PK\x03\x04 zipped\n", "line 1: not a replay file"},
      {"longshot-replay 2\nseed 5\n", "replay version 2"},
      {"longshot-replay 1\n", "no seed"},
      {head + "seed 6\n", "line 3: a second seed"},
      {"longshot-replay 1\nseed -5\n", "line 2: the seed"},
      {with("jump 3"), "line 3: unknown record 'jump'"},
      {with(std::string("i 2 - 0\0 0", 10)), "line 3: a NUL byte"},
      {with("i 2 -"), "too few fields"},
      {field(1, "x"), "not a frame number"},
      {field(2, "86"), "not a list of keys"},
      {field(2, "1,,2"), "not a list of keys"},
      {field(3, "8"), "mouse buttons"},
      {field(4, "nan"), "mouse coordinate"},
      {field(6, "inf"), "mouse coordinate"},
      {field(8, "1e5"), "the wheel"},
      {field(9, "2"), "cursor lock"},
      {field(11, "4096"), "pad buttons"},
      {field(12, "-1.5"), "pad axis"},
      {field(16, "-0.5"), "pad axis"},  // a trigger does not go below 0
      {field(18, "1"), "do not match their count"},
      {field(18, "99"), "finger count"},
      {with(ok + " 0 0"), "do not match their count"},
      {with(ok.substr(0, ok.size() - 1) + "1 -4 0 0 0"), "a finger is malformed"},
      {with(ok) + format_input_line(2, {}) + "\n", "line 4: frame 2 comes after frame 2"},
      {with(ok) + "end 2 ab\n", "comes before the last input"},
      {with(ok) + "end 9\n", "the end line"},
      {with(ok) + "end 9 xyz\n", "the end line"},
      {with(ok) + "end 9 ab\n" + ok + "\n", "line 5: more after the end line"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that a reason left by an earlier case can't satisfy this one.
    std::string why;
    EXPECT_FALSE(parse_replay(c.text, &why)) << c.text;
    // Looks for a fragment, so a case can pin the line number, the reason or both.
    EXPECT_NE(why.find(c.message), std::string::npos) << "'" << why << "' for: " << c.text;
  }
}

}  // namespace
}  // namespace eng
