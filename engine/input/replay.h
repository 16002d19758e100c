// Replays: a run written down as the seed, the options it was started with
// and every frame of input the game loop consumed, so that it can be played
// again, frame for frame, to the same state hash. This is how a bug is
// reported: the replay file is the reproduction.
//
// The file is text, one record a line:
//
//   longshot-replay 1                  magic and version
//   seed 24301
//   option level 3                     the run's options, in any number
//   i 0 - 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
//   i 75 22 1 640 360 0 0 0 1 0 0 ...  a frame whose input differs from the
//                                      frame before (frames in between repeat it)
//   end 1210 9f0c2a1b33e4d5f6          frames run and the final state hash
//
// An input line is: frame, held keys ("-" or indices joined by commas),
// mouse buttons (a bit mask), mouse position x y, mouse motion x y, wheel,
// cursor lock, pad connected, pad buttons (a bit mask), the six pad axes,
// the finger count, then per finger its id, x, y and whether it was
// canceled. Floats are written in their shortest exact form, so they read
// back bit for bit.
//
// A run that dies before its end line still leaves every frame up to the
// last change (lines are flushed as written): such a replay plays the frames
// it holds and has no hash to compare with.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/input/scripted_input.h"

namespace eng {

struct Replay {
  static constexpr int kVersion = 1;

  struct Change {
    long long frame = 0;
    InputFrame input;
  };

  uint64_t seed = 0;
  std::vector<std::pair<std::string, std::string>> options;  // in file order
  std::vector<Change> changes;                               // strictly increasing frames
  // From the end line; none when the recorded run stopped before writing it.
  std::optional<long long> frames;
  std::optional<uint64_t> hash;

  // The last value given for `name`, or null.
  const std::string* option(std::string_view name) const;
  // Frames to play: the recorded count, else up to the last change.
  long long frames_to_play() const;
};

// Reads and checks a replay. A damaged one (wrong magic, a newer version, a
// malformed or out-of-range field, frames out of order, anything after the
// end) is refused: nullopt, and `why` says which line and what is wrong.
std::optional<Replay> parse_replay(std::string_view text, std::string* why);
std::optional<Replay> read_replay(const std::filesystem::path& file, std::string* why);

// One input line (without the newline), as the file holds it.
std::string format_input_line(long long frame, const InputFrame& input);

// Writes a replay while the run goes: the header at once, a line for every
// frame whose input changed, the end line at finish().
class ReplayWriter {
 public:
  // Null (and `why`) when the file cannot be created.
  static std::unique_ptr<ReplayWriter> create(
      const std::filesystem::path& file, uint64_t seed,
      const std::vector<std::pair<std::string, std::string>>& options, std::string* why);
  ~ReplayWriter();
  ReplayWriter(const ReplayWriter&) = delete;
  ReplayWriter& operator=(const ReplayWriter&) = delete;

  // Called once for every frame of input the game consumes, in order.
  void frame(const InputFrame& input);
  // False when any write failed (a full disk): the replay is incomplete.
  bool finish(uint64_t hash);
  long long frames() const { return frames_; }

 private:
  explicit ReplayWriter(std::FILE* out) : out_(out) {}
  void write(const std::string& line);

  std::FILE* out_;
  long long frames_ = 0;
  std::string last_;  // the last input, as written (without its frame)
  bool ok_ = true;
};

// Plays the input of a replay back, one recorded frame per poll. It is a
// ScriptedInput so that a scripted player brought back for the replay keeps
// its own bookkeeping as it did when recorded; what it scripts is dropped,
// the frames come from the file.
class ReplayInput : public ScriptedInput {
 public:
  explicit ReplayInput(std::vector<Replay::Change> changes) : changes_(std::move(changes)) {}
  void poll(InputFrame& frame) override;

 private:
  std::vector<Replay::Change> changes_;
  size_t next_ = 0;
  long long frame_ = 0;
  InputFrame current_;
};

}  // namespace eng
