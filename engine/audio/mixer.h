// The mixer: a fixed set of voices summed into interleaved stereo float,
// and the audio clock (frames actually mixed).
//
// Two threads meet here. The game thread (the producer) starts, stops and
// seeks voices through a lock-free single-producer/single-consumer command
// queue, and sets each voice's gains, pitch and loop flag through atomics.
// The thread that calls mix() (the device callback, or the game thread
// itself for the virtual device) is the consumer. Nothing on the mix path
// takes a lock, allocates or frees.
//
// Clips are read through raw pointers: whoever starts a voice keeps the clip
// alive until the mixer has let go of it, which is when applied() has passed
// the stop (or restart) command, or when status() shows the voice idle with
// the token it was started with.
//
// The output does not depend on how the samples are cut into blocks: voices
// start on their exact frame, resample with a per-sample position and ramp
// their gains over a fixed number of frames, so the same commands give the
// same samples from any device.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace eng {

class AudioClip;

// A bounded lock-free queue for exactly one producer and one consumer thread.
template <class T, size_t N>
class SpscQueue {
  static_assert(N >= 2 && (N & (N - 1)) == 0, "capacity is a power of two");

 public:
  // False when full (the item is not queued).
  bool push(const T& item) {
    size_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) == N) return false;
    slots_[head & (N - 1)] = item;
    head_.store(head + 1, std::memory_order_release);
    return true;
  }
  // False when empty.
  bool pop(T& item) {
    size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return false;
    item = slots_[tail & (N - 1)];
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }
  size_t size() const {
    return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire);
  }

 private:
  std::array<T, N> slots_{};
  alignas(64) std::atomic<size_t> head_{0};
  alignas(64) std::atomic<size_t> tail_{0};
};

class Mixer {
 public:
  static constexpr int kVoices = 128;
  static constexpr int kChannels = 2;
  // Gain and master-volume changes glide over this many frames (no clicks).
  static constexpr int kRampFrames = 64;
  static constexpr float kMinPitch = 0.01f;
  static constexpr float kMaxPitch = 16.0f;

  enum class VoiceState : int { Idle = 0, Scheduled = 1, Playing = 2 };

  struct Start {
    const AudioClip* clip = nullptr;
    // The output frame to start on; negative or past means at the start of
    // the next mixed block.
    int64_t start_frame = -1;
    // Where in the clip to begin, in clip frames.
    double offset = 0.0;
    float gain_l = 1.0f, gain_r = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
  };

  struct Status {
    uint64_t token = 0;  // the sequence number of the start it reports on
    VoiceState state = VoiceState::Idle;
    double position = 0.0;  // clip frames
  };

  explicit Mixer(int sample_rate = 48000);
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  int sample_rate() const { return sample_rate_; }

  // --- Game thread --------------------------------------------------------
  // Each returns the command's sequence number (a start's number is its
  // token), or 0 when the queue is full and nothing was sent.
  uint64_t start(int voice, const Start& start);
  uint64_t stop(int voice);
  uint64_t seek(int voice, double clip_frame);
  // Applied on the next mixed block, gliding over kRampFrames.
  void set_gains(int voice, float left, float right);
  void set_pitch(int voice, float pitch);
  void set_loop(int voice, bool loop);
  void set_master_volume(float volume);
  float master_volume() const { return master_target_.load(std::memory_order_relaxed); }
  // Paused voices hold their place and scheduled ones wait; the clock runs on.
  void set_paused(bool paused) { paused_.store(paused, std::memory_order_relaxed); }
  bool paused() const { return paused_.load(std::memory_order_relaxed); }

  // The sequence number of the last command the mixer has carried out.
  uint64_t applied() const { return applied_.load(std::memory_order_acquire); }
  Status status(int voice) const;
  // Frames mixed since creation: the audio clock.
  int64_t frames_mixed() const { return frames_mixed_.load(std::memory_order_acquire); }
  double dsp_time() const { return double(frames_mixed()) / sample_rate_; }

  // --- Mixing thread ------------------------------------------------------
  // Writes `frames` interleaved stereo frames to `out` (overwriting it).
  void mix(float* out, int frames);

 private:
  enum class Op : uint8_t { Start, Stop, Seek };
  struct Command {
    Op op = Op::Stop;
    int16_t voice = 0;
    uint64_t seq = 0;
    Start start;
  };

  // Written by the game thread, read by the mixer.
  struct Controls {
    std::atomic<float> gain_l{0.0f}, gain_r{0.0f}, pitch{1.0f};
    std::atomic<bool> loop{false};
  };
  // Written by the mixer, read by the game thread.
  struct Published {
    std::atomic<uint64_t> token{0};
    std::atomic<int> state{0};
    std::atomic<double> position{0.0};
  };
  // The mixer's own state of a voice.
  struct Voice {
    const AudioClip* clip = nullptr;
    VoiceState state = VoiceState::Idle;
    uint64_t token = 0;
    int64_t start_frame = -1;
    double pos = 0.0;
    double step = 1.0;  // clip frames per output frame
    bool loop = false;
    float gain[2] = {0, 0}, target[2] = {0, 0}, delta[2] = {0, 0};
    int ramp_left = 0;
  };

  uint64_t post(Command& command);
  void apply(const Command& command);
  void read_controls(int index);
  // Renders frames [begin, end) of the block into out; false when it ended.
  bool render(Voice& v, float* out, int begin, int end);

  int sample_rate_;
  uint64_t next_seq_ = 1;  // game thread
  SpscQueue<Command, 1024> queue_;
  std::array<Controls, kVoices> controls_;
  std::array<Published, kVoices> published_;
  std::array<Voice, kVoices> voices_;  // mixing thread
  std::atomic<uint64_t> applied_{0};
  std::atomic<int64_t> frames_mixed_{0};
  std::atomic<float> master_target_{1.0f};
  std::atomic<bool> paused_{false};
  float master_ = 1.0f, master_goal_ = 1.0f, master_delta_ = 0.0f;  // mixing thread
  int master_ramp_left_ = 0;
};

}  // namespace eng
