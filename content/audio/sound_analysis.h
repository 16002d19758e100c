// Measurements of a sound, to listen by numbers: level envelopes, attack
// and length, spectra and pitch. The synthesized sounds are checked with
// these (a gunshot must crack and ring down, an engine must hum at a steady
// pitch), and they work on any mono signal, such as a mixer's output.
#pragma once

#include <cstddef>
#include <vector>

namespace content::audio {

struct SignalView {
  const float* data;
  size_t size;
  int sample_rate;
};

// Root-mean-square level of consecutive windows of `window_s` seconds.
std::vector<float> rms_envelope(SignalView s, double window_s);
float peak_level(SignalView s);
// Index of the first sample whose level reaches `fraction` of the peak.
size_t onset_index(SignalView s, float fraction = 0.05f);
// Seconds from the onset to the peak.
double attack_time(SignalView s);
// Seconds from the onset to the last sample above `threshold_db` under the peak.
double audible_length(SignalView s, float threshold_db = -40.0f);

// Magnitude spectrum of `n` samples from `start` (Hann window, n rounded
// down to a power of two): bin k is k * sample_rate / n Hz.
std::vector<float> magnitude_spectrum(SignalView s, size_t start, size_t n);
// Share of the energy between two frequencies.
double band_energy_fraction(const std::vector<float>& spectrum, int sample_rate, double lo_hz,
                            double hi_hz);
// Energy-weighted mean frequency.
double spectral_centroid(const std::vector<float>& spectrum, int sample_rate);
// Geometric over arithmetic mean of the power between two frequencies:
// near 1 for noise, near 0 for a few pure tones.
double spectral_flatness(const std::vector<float>& spectrum, int sample_rate, double lo_hz,
                         double hi_hz);

struct PitchFrame {
  double time;     // centre of the window, seconds
  double hz;       // 0 when unvoiced
  double clarity;  // 0..1, how periodic the window is
};
// Fundamental frequency over windows (a YIN-style difference function),
// searched between min_hz and max_hz. Windows below 5% of the peak level
// count as silent: hz and clarity both 0.
std::vector<PitchFrame> pitch_track(SignalView s, double window_s, double hop_s, double min_hz,
                                    double max_hz, double min_clarity = 0.6);
// One window's fundamental (0 when not periodic enough).
PitchFrame estimate_pitch(SignalView s, size_t start, size_t n, double min_hz, double max_hz,
                          double min_clarity = 0.6);

}  // namespace content::audio
