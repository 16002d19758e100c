// A sound in memory: interleaved float samples (mono or stereo) at a sample
// rate. Clips are shared immutable data: sources and the mixer hold them
// through std::shared_ptr<const AudioClip>, so a clip lives as long as any
// voice may still read it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace eng {

class AudioClip {
 public:
  static constexpr int kMaxSampleRate = 384000;

  // Channels are clamped to 1 or 2 and the rate to [1, kMaxSampleRate];
  // a trailing partial frame is dropped.
  AudioClip(std::string name, int channels, int sample_rate, std::vector<float> samples);

  static std::shared_ptr<const AudioClip> make(std::string name, int channels, int sample_rate,
                                               std::vector<float> samples) {
    return std::make_shared<const AudioClip>(std::move(name), channels, sample_rate,
                                             std::move(samples));
  }

  // Loaders. Damaged or unsupported data gives null and an error in the log,
  // never a crash. WAV: PCM 8/16/24/32-bit and 32/64-bit float, plain or
  // extensible headers; more than two channels are folded to stereo.
  static std::shared_ptr<const AudioClip> load(const std::filesystem::path& path);
  static std::shared_ptr<const AudioClip> from_wav(std::span<const uint8_t> bytes,
                                                   std::string name = "wav");
  static std::shared_ptr<const AudioClip> from_ogg(std::span<const uint8_t> bytes,
                                                   std::string name = "ogg");

  // A WAV file of the clip (16-bit PCM, or 32-bit float when asked).
  std::vector<uint8_t> to_wav(bool float32 = false) const;
  bool save_wav(const std::filesystem::path& path, bool float32 = false) const;

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int sample_rate() const { return sample_rate_; }
  // Sample frames (one sample per channel each).
  int64_t frames() const { return static_cast<int64_t>(samples_.size()) / channels_; }
  // Seconds.
  double length() const { return static_cast<double>(frames()) / sample_rate_; }
  const std::vector<float>& samples() const { return samples_; }
  // Channel c of frame i (c is taken modulo the channel count).
  float at(int64_t frame, int channel = 0) const {
    return samples_[static_cast<size_t>(frame * channels_ + channel % channels_)];
  }

 private:
  std::string name_;
  int channels_;
  int sample_rate_;
  std::vector<float> samples_;
};

}  // namespace eng
