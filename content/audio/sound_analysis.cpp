/*
 * Measures mono signals in the time domain (level, onset, length), in the frequency domain
 * (spectrum and figures drawn from it) and by pitch. The time measures scale their thresholds to
 * the signal's own peak, so loudness does not change them. The band, centroid and flatness
 * functions take the output of magnitude_spectrum and rely on its bins spanning zero to half the
 * sample rate. Pitch tracking slides estimate_pitch along the signal, on a reduced copy when the
 * highest pitch sought allows it. No state is kept between calls.
 */
#include "content/audio/sound_analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace content::audio {

namespace {

// In-place radix-2 transform; the size must be a power of two, which magnitude_spectrum ensures.
void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // Puts the samples in bit-reversed order, with j counting in reversed bits: for n = 8, i = 1, 2,
  // 3 gives j = 4, 2, 6. The i < j test swaps each pair once; a second swap would undo the first.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    double ang = -2 * M_PI / double(len);
    std::complex<double> wl(std::cos(ang), std::sin(ang));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1);
      for (size_t k = 0; k < len / 2; ++k) {
        auto u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= wl;
      }
    }
  }
}

// Rounds down and clamps to 0..bins: 1000 Hz with 1024 bins at 48000 Hz is 1000 / 23.4375, so bin
// 42. The result may equal bins, so use it as an end or check it before indexing.
size_t bin_of(double hz, size_t bins, int rate) {
  double per_bin = double(rate) / (2.0 * double(bins));
  return std::min(bins, size_t(std::max(0.0, hz / per_bin)));
}

}  // namespace

std::vector<float> rms_envelope(SignalView s, double window_s) {
  size_t w = std::max<size_t>(1, size_t(window_s * s.sample_rate));
  std::vector<float> out;
  for (size_t at = 0; at < s.size; at += w) {
    size_t end = std::min(s.size, at + w);
    double sum = 0;
    for (size_t i = at; i < end; ++i) sum += double(s.data[i]) * s.data[i];
    // The last window may be short, so it is averaged over its own length.
    out.push_back(float(std::sqrt(sum / double(end - at))));
  }
  return out;
}

float peak_level(SignalView s) {
  float m = 0;
  for (size_t i = 0; i < s.size; ++i) m = std::max(m, std::fabs(s.data[i]));
  return m;
}

size_t onset_index(SignalView s, float fraction) {
  float limit = peak_level(s) * fraction;
  for (size_t i = 0; i < s.size; ++i)
    if (std::fabs(s.data[i]) >= limit && limit > 0) return i;
  // A silent or empty signal has no onset and gives s.size, one past the last index.
  return s.size;
}

double attack_time(SignalView s) {
  size_t onset = onset_index(s);
  size_t peak = 0;
  float m = -1;
  for (size_t i = 0; i < s.size; ++i)
    if (std::fabs(s.data[i]) > m) m = std::fabs(s.data[i]), peak = i;
  // For silence the onset is s.size and the peak 0, so the test also keeps the unsigned
  // subtraction from wrapping.
  return peak > onset ? double(peak - onset) / s.sample_rate : 0.0;
}

double audible_length(SignalView s, float threshold_db) {
  // Decibels to an amplitude ratio: -40 gives 10^-2, or 1% of the peak.
  float limit = peak_level(s) * std::pow(10.0f, threshold_db / 20.0f);
  size_t onset = onset_index(s), last = onset;
  for (size_t i = 0; i < s.size; ++i)
    if (std::fabs(s.data[i]) >= limit) last = i;
  return double(last - std::min(last, onset)) / s.sample_rate;
}

std::vector<float> magnitude_spectrum(SignalView s, size_t start, size_t n) {
  // The largest power of two within n: 3000 gives 2048 samples and 1024 bins. Samples past the
  // signal's end count as zero.
  size_t p = 1;
  while (p * 2 <= n) p *= 2;
  std::vector<std::complex<double>> a(p);
  for (size_t i = 0; i < p; ++i) {
    double x = start + i < s.size ? s.data[start + i] : 0.0;
    a[i] = x * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(p)));
  }
  fft(a);
  std::vector<float> mag(p / 2);
  for (size_t k = 0; k < p / 2; ++k) mag[k] = float(std::abs(a[k]));
  return mag;
}

double band_energy_fraction(const std::vector<float>& spectrum, int rate, double lo, double hi) {
  double total = 0, band = 0;
  size_t a = bin_of(lo, spectrum.size(), rate), b = bin_of(hi, spectrum.size(), rate);
  // Bin 0, the constant offset, is left out. The band is half open, so neighbouring bands never
  // count a bin twice.
  for (size_t k = 1; k < spectrum.size(); ++k) {
    double e = double(spectrum[k]) * spectrum[k];
    total += e;
    if (k >= a && k < b) band += e;
  }
  return total > 0 ? band / total : 0.0;
}

double spectral_centroid(const std::vector<float>& spectrum, int rate) {
  double num = 0, den = 0;
  double per_bin = double(rate) / (2.0 * double(spectrum.size()));
  for (size_t k = 1; k < spectrum.size(); ++k) {
    double e = double(spectrum[k]) * spectrum[k];
    num += e * double(k) * per_bin;
    den += e;
  }
  return den > 0 ? num / den : 0.0;
}

double spectral_flatness(const std::vector<float>& spectrum, int rate, double lo, double hi) {
  size_t a = std::max<size_t>(1, bin_of(lo, spectrum.size(), rate));
  size_t b = bin_of(hi, spectrum.size(), rate);
  if (b <= a) return 0.0;
  double log_sum = 0, sum = 0;
  for (size_t k = a; k < b; ++k) {
    // The tiny floor keeps the logarithm finite for an empty bin.
    double p = double(spectrum[k]) * spectrum[k] + 1e-20;
    log_sum += std::log(p);
    sum += p;
  }
  double n = double(b - a);
  return std::exp(log_sum / n) / (sum / n);
}

PitchFrame estimate_pitch(SignalView s, size_t start, size_t n, double min_hz, double max_hz,
                          double min_clarity) {
  PitchFrame out{double(start + n / 2) / s.sample_rate, 0.0, 0.0};
  // Periods in samples: at 48000 Hz, 60 to 400 Hz means lags 800 down to 120.
  size_t max_lag = size_t(s.sample_rate / min_hz), min_lag = size_t(s.sample_rate / max_hz);
  if (start + n > s.size || n <= max_lag + 2 || min_lag < 2) return out;
  // Leaves room for the largest shift, so x[i + tau] ends exactly at the window's last sample, n -
  // 1.
  size_t w = n - max_lag - 1;
  std::vector<double> d(max_lag + 2, 0.0), cmnd(max_lag + 2, 1.0);
  const float* x = s.data + start;
  for (size_t tau = 1; tau <= max_lag + 1; ++tau) {
    double sum = 0;
    for (size_t i = 0; i < w; ++i) {
      double diff = double(x[i]) - x[i + tau];
      sum += diff * diff;
    }
    d[tau] = sum;
  }
  double running = 0;
  for (size_t tau = 1; tau <= max_lag + 1; ++tau) {
    running += d[tau];
    // Divides each difference by the mean of those up to this lag, so small lags don't win merely
    // by being close to zero shift. A constant window keeps 1.0, which means no periodicity.
    cmnd[tau] = running > 0 ? d[tau] * double(tau) / running : 1.0;
  }
  size_t best = 0;
  for (size_t tau = min_lag; tau <= max_lag; ++tau) {
    // Takes the first good dip and follows it to its bottom. Multiples of the period dip as well,
    // and choosing the deepest could report an octave too low.
    if (cmnd[tau] < 0.25) {
      while (tau + 1 <= max_lag && cmnd[tau + 1] < cmnd[tau]) ++tau;
      best = tau;
      break;
    }
  }
  if (!best) {
    best = min_lag;
    for (size_t tau = min_lag; tau <= max_lag; ++tau)
      if (cmnd[tau] < cmnd[best]) best = tau;
  }
  out.clarity = std::clamp(1.0 - cmnd[best], 0.0, 1.0);
  if (out.clarity < min_clarity) return out;
  double shift = 0;
  double a = cmnd[best - 1], b = cmnd[best], c = cmnd[best + 1];
  // Fits a parabola through the three points around the dip. With a = 0.3, b = 0.1, c = 0.2 the
  // shift is 0.05 / 0.3, about 0.17 of a sample; a flat fit keeps the whole lag.
  if (a + c - 2 * b > 1e-12) shift = 0.5 * (a - c) / (a + c - 2 * b);
  out.hz = s.sample_rate / (double(best) + std::clamp(shift, -1.0, 1.0));
  return out;
}

std::vector<PitchFrame> pitch_track(SignalView s, double window_s, double hop_s, double min_hz,
                                    double max_hz, double min_clarity) {
  // Low voices are tracked on a decimated copy (box-averaged): the search
  // costs the square of the longest period in samples.
  const int factor = std::clamp(int(s.sample_rate / (max_hz * 8.0)), 1, 8);
  // Declared out here because d points into it for the rest of the function.
  std::vector<float> small;
  SignalView d = s;
  if (factor > 1) {
    small.resize(s.size / size_t(factor));
    for (size_t i = 0; i < small.size(); ++i) {
      float sum = 0;
      for (int k = 0; k < factor; ++k) sum += s.data[i * size_t(factor) + size_t(k)];
      small[i] = sum / float(factor);
    }
    d = {small.data(), small.size(), s.sample_rate / factor};
  }
  std::vector<PitchFrame> out;
  size_t n = size_t(window_s * d.sample_rate);
  size_t hop = std::max<size_t>(1, size_t(hop_s * d.sample_rate));
  float quiet = peak_level(d) * 0.05f;
  // The reduced rate is truncated to an int: 44100 / 8 gives 5512 instead of 5512.5. This ratio
  // puts the lost fraction back into hz.
  const double rate_fix = double(s.sample_rate) / factor / d.sample_rate;
  for (size_t at = 0; at + n <= d.size; at += hop) {
    // Windows near silence have no pitch to speak of.
    float m = peak_level({d.data + at, n, d.sample_rate});
    PitchFrame f{double(at + n / 2) / d.sample_rate, 0.0, 0.0};
    if (m >= quiet) f = estimate_pitch(d, at, n, min_hz, max_hz, min_clarity);
    f.hz *= rate_fix;
    out.push_back(f);
  }
  return out;
}

}  // namespace content::audio
