/*
 * Reads, writes and plays back recorded input as a line-based text file. A file holds a version
 * line, a seed, options, one "i" line for each frame whose input differs from the frame before,
 * and an end line with the frame count and state hash. ReplayWriter produces these lines as the
 * game runs, parse_replay() checks them strictly and collects the changes, and ReplayInput hands
 * them back frame by frame. format_input_line() and parse_input() must agree on the order of
 * fields.
 */
#include "engine/input/replay.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace eng {

namespace {

constexpr std::string_view kMagic = "longshot-replay";
// Far beyond any real run (a day at 60 frames a second is 5.2 million
// frames): a larger count is damage, not a recording.
constexpr long long kMaxFrames = 1LL << 40;
constexpr size_t kMaxFingers = 16;
constexpr float kMaxCoordinate = 1e6f;  // pixels
constexpr float kMaxScroll = 1e4f;      // notches in a frame
// Checked before reading, since read_replay() loads the whole file into memory.
constexpr uintmax_t kMaxFileBytes = 1ull << 30;

// The words are views into the line, not copies, and runs of spaces count as one. parse_replay()
// relies on this when it uses a word's address to find its offset in the line.
std::vector<std::string_view> split(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

template <class T>
bool parse_number(std::string_view word, T& out, int base = 10) {
  const char* end = word.data() + word.size();
  std::from_chars_result r;
  if constexpr (std::is_floating_point_v<T>)
    r = std::from_chars(word.data(), end, out);
  else
    r = std::from_chars(word.data(), end, out, base);
  // The whole word must be used up, so "12x" is refused rather than read as 12.
  return r.ec == std::errc() && r.ptr == end && !word.empty();
}

// Reads the words of an input line after "i"; an empty string when fine.
std::string parse_input(const std::vector<std::string_view>& w, Replay::Change& c) {
  constexpr size_t kFixed = 18;  // "i", frame, keys and 15 numbers before the fingers
  // The extra word is the finger count. With at least 19 words present, each w[k++] up to and
  // including that count is in range.
  if (w.size() < kFixed + 1) return "too few fields for an input line";
  size_t k = 1;
  if (!parse_number(w[k++], c.frame) || c.frame < 0 || c.frame >= kMaxFrames)
    return "the frame is not a frame number";
  InputFrame& in = c.input;
  // A lone "-" stands for no keys held, so the field is never blank and the word count stays
  // fixed.
  if (std::string_view keys = w[k++]; keys != "-") {
    size_t i = 0;
    // The <= makes a trailing comma an error: "3," leaves i at 2, equal to the size, and the empty
    // piece fails to parse. For "3,17", i goes 0, 2, 5 and the loop ends.
    while (i <= keys.size()) {
      size_t j = keys.find(',', i);
      if (j == std::string_view::npos) j = keys.size();
      unsigned key = 0;
      // The range is checked before set(), which throws for a bit past the end.
      if (!parse_number(keys.substr(i, j - i), key) || key >= kKeyCount)
        return fmt::format("'{}' is not a list of keys", keys);
      in.keys.set(key);
      i = j + 1;
    }
  }
  unsigned mouse = 0;
  // Three buttons make a bit mask from 0 to 7.
  if (!parse_number(w[k++], mouse) || mouse >= (1u << kMouseButtonCount))
    return "the mouse buttons are out of range";
  in.mouse_buttons = mouse;
  // Position x and y, motion x and y, then the wheel, which meets its own tighter limit below.
  float f[5];
  for (float& v : f)
    if (!parse_number(w[k++], v) || !std::isfinite(v) || std::abs(v) > kMaxCoordinate)
      return "a mouse coordinate is not a finite number of pixels";
  in.mouse_position = {f[0], f[1]};
  in.mouse_delta = {f[2], f[3]};
  if (std::abs(f[4]) > kMaxScroll) return "the wheel moved too far";
  in.scroll_delta = f[4];
  int lock = 0, pad = 0;
  unsigned buttons = 0;
  if (!parse_number(w[k++], lock) || (lock != 0 && lock != 1))
    return "the cursor lock is not 0 or 1";
  if (!parse_number(w[k++], pad) || (pad != 0 && pad != 1)) return "the pad is not 0 or 1";
  if (!parse_number(w[k++], buttons) || buttons >= (1u << kPadButtonCount))
    return "the pad buttons are out of range";
  in.cursor_locked = lock == 1;
  in.pad.connected = pad == 1;
  in.pad.buttons = buttons;
  for (size_t a = 0; a < kPadAxisCount; ++a) {
    float v = 0.0f;
    const bool trigger = a >= static_cast<size_t>(PadAxis::LeftTrigger);
    // The negated comparisons also refuse NaN, which would pass a plain check for being too small
    // or too large.
    if (!parse_number(w[k++], v) || !(v >= (trigger ? 0.0f : -1.0f)) || !(v <= 1.0f))
      return "a pad axis is out of range";
    in.pad.axes[a] = v;
  }
  size_t fingers = 0;
  if (!parse_number(w[k++], fingers) || fingers > kMaxFingers)
    return "the finger count is out of range";
  // k is 19 here, so two fingers need exactly 19 + 8 = 27 words. This check keeps the reads in the
  // loop below within range.
  if (w.size() != k + 4 * fingers) return "the fingers do not match their count";
  for (size_t i = 0; i < fingers; ++i) {
    FingerReport r{};
    int canceled = 0;
    // The || runs left to right and stops at the first failure, so k steps through id, x, y and
    // canceled in the order they were written.
    if (!parse_number(w[k++], r.finger_id) || r.finger_id < 0 ||
        !parse_number(w[k++], r.position.x) || !parse_number(w[k++], r.position.y) ||
        !std::isfinite(r.position.x) || !std::isfinite(r.position.y) ||
        std::abs(r.position.x) > kMaxCoordinate || std::abs(r.position.y) > kMaxCoordinate ||
        !parse_number(w[k++], canceled) || (canceled != 0 && canceled != 1))
      return "a finger is malformed";
    r.canceled = canceled == 1;
    in.fingers.push_back(r);
  }
  return {};
}

}  // namespace

// Does not stop at the first match, so when a name is repeated the last one wins. The pointer is
// into options and is null if the name is absent.
const std::string* Replay::option(std::string_view name) const {
  const std::string* found = nullptr;
  for (auto& [n, v] : options)
    if (n == name) found = &v;
  return found;
}

long long Replay::frames_to_play() const {
  if (frames) return *frames;
  // Without an end line the run stops after its last change: one at frame 41 gives 42 frames, as
  // frames count from 0.
  return changes.empty() ? 0 : changes.back().frame + 1;
}

// Keys are written as their enum numbers, so A and D held give "0,3"; reordering Key would change
// what existing recordings mean. Floats use fmt's shortest form that reads back to the same value,
// which playback needs to match exactly.
std::string format_input_line(long long frame, const InputFrame& in) {
  std::string keys;
  for (size_t i = 0; i < kKeyCount; ++i)
    if (in.keys.test(i)) keys += fmt::format("{}{}", keys.empty() ? "" : ",", i);
  if (keys.empty()) keys = "-";
  std::string line = fmt::format(
      "i {} {} {} {} {} {} {} {} {} {} {}", frame, keys, in.mouse_buttons.to_ulong(),
      in.mouse_position.x, in.mouse_position.y, in.mouse_delta.x, in.mouse_delta.y, in.scroll_delta,
      in.cursor_locked ? 1 : 0, in.pad.connected ? 1 : 0, in.pad.buttons.to_ulong());
  for (float a : in.pad.axes) line += fmt::format(" {}", a);
  line += fmt::format(" {}", in.fingers.size());
  for (const FingerReport& f : in.fingers)
    line +=
        fmt::format(" {} {} {} {}", f.finger_id, f.position.x, f.position.y, f.canceled ? 1 : 0);
  return line;
}

std::optional<Replay> parse_replay(std::string_view text, std::string* why) {
  Replay replay;
  int line_no = 0;
  bool seeded = false, ended = false;
  // Sees line_no by reference, so the message names the line being read when it is called.
  auto fail = [&](std::string what) -> std::optional<Replay> {
    if (why) *why = fmt::format("line {}: {}", line_no, what);
    return std::nullopt;
  };
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    // A last line without a newline puts pos past the end, which ends the loop.
    pos = eol + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find('\0') != std::string_view::npos) return fail("a NUL byte: not a replay file");
    auto w = split(line);
    if (line_no == 1) {
      int version = 0;
      if (w.size() != 2 || w[0] != kMagic || !parse_number(w[1], version))
        return fail("not a replay file (it must begin with \"longshot-replay 1\")");
      if (version != Replay::kVersion)
        return fail(fmt::format("replay version {} (this game reads version {})", version,
                                Replay::kVersion));
      continue;
    }
    if (w.empty()) continue;
    if (ended) return fail("more after the end line");
    if (w[0] == "seed") {
      if (seeded) return fail("a second seed");
      if (w.size() != 2 || !parse_number(w[1], replay.seed))
        return fail("the seed is not a number");
      seeded = true;
    } else if (w[0] == "option") {
      if (w.size() < 2) return fail("an option without a name");
      // The value is the rest of the line, spaces and all.
      std::string_view rest =
          line.substr(static_cast<size_t>(w[1].data() - line.data()) + w[1].size());
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      replay.options.emplace_back(std::string(w[1]), std::string(rest));
    } else if (w[0] == "i") {
      Replay::Change change;
      if (std::string e = parse_input(w, change); !e.empty()) return fail(e);
      // Frames must strictly increase, because ReplayInput::poll() walks the changes once, forward
      // only.
      if (!replay.changes.empty() && change.frame <= replay.changes.back().frame)
        return fail(fmt::format("frame {} comes after frame {}", change.frame,
                                replay.changes.back().frame));
      replay.changes.push_back(std::move(change));
    } else if (w[0] == "end") {
      long long frames = 0;
      uint64_t hash = 0;
      if (w.size() != 3 || !parse_number(w[1], frames) || frames < 0 || frames > kMaxFrames ||
          !parse_number(w[2], hash, 16))
        return fail("the end line is not \"end <frames> <hash>\"");
      // A run of 10 frames has inputs at frames 0 to 9, so an input at frame 10 is refused.
      if (!replay.changes.empty() && replay.changes.back().frame >= frames)
        return fail(fmt::format("the end at frame {} comes before the last input (frame {})",
                                frames, replay.changes.back().frame));
      replay.frames = frames;
      replay.hash = hash;
      ended = true;
    } else {
      return fail(fmt::format("unknown record '{}'", w[0]));
    }
  }
  if (line_no == 0) return fail("empty: not a replay file");
  // A seed is required but an end line is not: a recording that was cut short still parses, with
  // no frame count or hash set.
  if (!seeded) return fail("no seed");
  return replay;
}

std::optional<Replay> read_replay(const std::filesystem::path& file, std::string* why) {
  std::error_code ec;
  // Some platforms let a directory be opened as a stream and fail only on reading, so it is ruled
  // out first.
  if (std::filesystem::is_directory(file, ec)) {
    if (why) *why = fmt::format("'{}' is a directory", file.string());
    return std::nullopt;
  }
  const auto size = std::filesystem::file_size(file, ec);
  // If the size cannot be had, the check is skipped and opening the file decides.
  if (!ec && size > kMaxFileBytes) {
    if (why) *why = fmt::format("'{}' is too big for a replay ({} bytes)", file.string(), size);
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (why) *why = fmt::format("cannot read '{}'", file.string());
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string detail;
  auto replay = parse_replay(text.str(), &detail);
  if (!replay && why) *why = fmt::format("'{}' {}", file.string(), detail);
  return replay;
}

// --- Writing ----------------------------------------------------------------

std::unique_ptr<ReplayWriter> ReplayWriter::create(
    const std::filesystem::path& file, uint64_t seed,
    const std::vector<std::pair<std::string, std::string>>& options, std::string* why) {
  std::FILE* out = std::fopen(file.c_str(), "w");
  if (!out) {
    if (why) *why = fmt::format("cannot write '{}'", file.string());
    return nullptr;
  }
  // The writer owns the file from here on, and its destructor closes it.
  std::unique_ptr<ReplayWriter> writer(new ReplayWriter(out));
  writer->write(fmt::format("{} {}", kMagic, Replay::kVersion));
  writer->write(fmt::format("seed {}", seed));
  for (auto& [name, value] : options) writer->write(fmt::format("option {} {}", name, value));
  return writer;
}

// Closes the file when finish() was not called; the recording then has no end line.
ReplayWriter::~ReplayWriter() {
  if (out_) std::fclose(out_);
}

void ReplayWriter::write(const std::string& line) {
  if (!out_) return;
  // Flushing each line means a crash of the game loses little of the recording. A failure is
  // remembered in ok_ and reported by finish().
  if (std::fputs(line.c_str(), out_) < 0 || std::fputc('\n', out_) < 0 || std::fflush(out_) != 0)
    ok_ = false;
}

void ReplayWriter::frame(const InputFrame& input) {
  // The search below starts at index 2 to pass the space after "i", so it finds the one after the
  // frame number: "i 12 0,3 ..." leaves " 0,3 ...".
  std::string line = format_input_line(frames_, input);
  // Compared without the frame number: the same input on the next frame
  // is not written again.
  std::string_view body = std::string_view(line).substr(line.find(' ', 2));
  if (body != last_) {
    last_ = std::string(body);
    write(line);
  }
  // Counts unwritten frames too, so later lines carry the right frame number and the end line the
  // full length.
  ++frames_;
}

bool ReplayWriter::finish(uint64_t hash) {
  write(fmt::format("end {} {:016x}", frames_, hash));
  // Closing can be where a write error first shows, so it counts toward the result.
  if (out_ && std::fclose(out_) != 0) ok_ = false;
  // Keeps the destructor from closing the file a second time, and turns later writes into no-ops.
  out_ = nullptr;
  return ok_;
}

// --- Playing ----------------------------------------------------------------

void ReplayInput::poll(InputFrame& frame) {
  // The scripted player's own presses settle as they would, unheard.
  InputFrame dropped;
  ScriptedInput::poll(dropped);
  // With changes at frames 0 and 5, polls 0 to 4 give the first input and poll 5 moves on to the
  // second. After the last change its input is held.
  while (next_ < changes_.size() && changes_[next_].frame <= frame_)
    current_ = changes_[next_++].input;
  // Replaces the whole frame, including the mouse position and cursor lock that Input filled in,
  // so the recorded values apply.
  frame = current_;
  ++frame_;
}

}  // namespace eng
