// An engine with an audio system on the virtual device that keeps what it
// mixes, and small clips whose samples make onsets and levels easy to read.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "support/engine_fixture.h"

namespace test {

inline std::shared_ptr<const eng::AudioClip> constant_clip(int64_t frames, float value = 0.5f,
                                                           int rate = 48000) {
  return eng::AudioClip::make("constant", 1, rate, std::vector<float>(size_t(frames), value));
}

inline std::shared_ptr<const eng::AudioClip> sine_clip(double seconds, double hz,
                                                       int rate = 48000) {
  std::vector<float> s(size_t(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = float(0.5 * std::sin(2 * M_PI * hz * double(i) / rate));
  return eng::AudioClip::make("sine", 1, rate, std::move(s));
}

class AudioTest : public EngineTest {
 protected:
  AudioTest() : audio(engine.add_service<eng::AudioSystem>(engine)) { audio.set_capture(true); }

  eng::AudioSource& source(std::shared_ptr<const eng::AudioClip> clip, const char* name = "src") {
    auto& s = make(name).add_component<eng::AudioSource>();
    s.clip = std::move(clip);
    return s;
  }
  // Captured frames [from, to) of one channel.
  std::vector<float> channel(int ch, size_t from = 0, size_t to = SIZE_MAX) const {
    const auto& c = audio.captured();
    std::vector<float> out;
    for (size_t f = from; f < c.size() / 2 && f < to; ++f) out.push_back(c[2 * f + size_t(ch)]);
    return out;
  }
  static float peak(const std::vector<float>& v) {
    float m = 0;
    for (float x : v) m = std::max(m, std::fabs(x));
    return m;
  }
  size_t captured_frames() const { return audio.captured().size() / 2; }

  eng::AudioSystem& audio;
};

}  // namespace test
