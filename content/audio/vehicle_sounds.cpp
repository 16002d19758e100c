#include "content/audio/vehicle_sounds.h"

#include <cmath>
#include <vector>

#include "content/audio/sounds.h"
#include "engine/math/random.h"

namespace content::audio {

namespace {

constexpr double kTau = 6.283185307179586;

// A rubber squeal over scrubbing grit: a tone near 900 Hz that wavers as the
// tread grips and lets go, on band-limited noise. One second, the seam
// crossfaded so it loops without a click.
std::vector<float> skid_signal() {
  const size_t loop = kSampleRate, fade = kSampleRate / 10;
  std::vector<float> raw(loop + fade);
  eng::Random rng(0x5c1d, 7);
  double phase = 0.0, low = 0.0, band = 0.0;
  for (size_t i = 0; i < raw.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double f = 880.0 + 60.0 * std::sin(kTau * 5.0 * t) + 25.0 * std::sin(kTau * 13.0 * t);
    phase += kTau * f / kSampleRate;
    const double grip = 0.6 + 0.4 * std::sin(kTau * 3.0 * t + 1.1);
    const double n = rng.range(-1.0f, 1.0f);
    low += (n - low) * 0.25;  // under ~2 kHz
    band += (low - band) * 0.05;
    const double grit = low - band;
    const double tone =
        std::sin(phase) + 0.35 * std::sin(2.0 * phase) + 0.15 * std::sin(3.0 * phase);
    raw[i] = static_cast<float>(0.45 * grip * tone + 0.6 * grit);
  }
  std::vector<float> s(loop);
  for (size_t i = 0; i < loop; ++i) {
    const float w = i < fade ? static_cast<float>(i) / static_cast<float>(fade) : 1.0f;
    s[i] = i < fade ? raw[i] * w + raw[loop + i] * (1.0f - w) : raw[i];
  }
  float peak = 0.0f;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  if (peak > 0.0f)
    for (float& v : s) v *= 0.7f / peak;
  return s;
}

}  // namespace

std::shared_ptr<const eng::AudioClip> tyre_skid_loop() {
  static const auto clip = eng::AudioClip::make("tyre_skid", 1, kSampleRate, skid_signal());
  return clip;
}

}  // namespace content::audio
