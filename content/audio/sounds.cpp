/*
 * Synthesizes the game's sounds from oscillators, filtered noise and decaying envelopes, with no
 * recordings. Small parts (noise, filters, contours, mixing) feed a few generators: voice for
 * tonal sounds, click, thud and creak for mechanical ones, and gunshot_signal for weapons. Recipes
 * choose their numbers, and most finish by normalizing to a peak that sets how loud the sound is
 * against the others. The public functions render a sound on its first request, wrap it as a mono
 * clip and keep it in a static map, so later calls return the same clip. Seeds are fixed per
 * sound, so a recipe gives the same noise whenever it is rendered.
 */
#include "content/audio/sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "engine/math/random.h"

namespace content::audio {

namespace {

constexpr double kRate = kSampleRate;
constexpr double kTau = 6.283185307179586;
using Signal = std::vector<float>;

// Rounds to the nearest sample; negative times count as zero.
size_t frames(double seconds) {
  return size_t(std::lround(std::max(seconds, 0.0) * kRate));
}

// White noise in [-1, 1] from the engine's seedable generator.
class Noise {
 public:
  explicit Noise(uint64_t seed) : rng_(seed, 0xa0d10) {}
  float operator()() { return rng_.value() * 2.0f - 1.0f; }
  float uniform(float lo, float hi) { return rng_.range(lo, hi); }

 private:
  eng::Random rng_;
};

// One-pole smoother. set changes only the coefficient and keeps the state z, so the cutoff can
// move on every sample without a jump. Before set is called, a = 1 passes the input through
// unchanged.
struct LowPass {
  double a = 1.0, z = 0.0;
  void set(double hz) { a = 1.0 - std::exp(-kTau * std::clamp(hz, 1.0, kRate * 0.45) / kRate); }
  float operator()(float x) { return float(z += a * (double(x) - z)); }
};

// What the low pass removes: the input minus its smoothed copy.
struct HighPass {
  LowPass lp;
  void set(double hz) { lp.set(hz); }
  float operator()(float x) { return x - lp(x); }
};

// Band-pass biquad with 0 dB at the centre.
struct BandPass {
  // The middle input coefficient of this filter is zero, so there is no b1. Until set is called
  // the coefficients are all zero and the output is silence; calling set again keeps the past
  // samples, which lets a sweep run smoothly.
  double b0 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  void set(double hz, double q) {
    double w = kTau * std::clamp(hz, 10.0, kRate * 0.45) / kRate, alpha = std::sin(w) / (2 * q);
    double a0 = 1 + alpha;
    b0 = alpha / a0;
    b2 = -alpha / a0;
    a1 = -2 * std::cos(w) / a0;
    a2 = (1 - alpha) / a0;
  }
  float operator()(float x) {
    double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    // The older values must move first, or both slots would hold the newest sample.
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return float(y);
  }
};

// A frequency over the sound's course: points of (0..1 of the length, Hz),
// interpolated in log frequency (so glides sound even).
struct Contour {
  std::vector<std::pair<double, double>> points;
  // Points must be in ascending order with frequencies above zero, since the glide uses their
  // ratio. Outside the points the end values hold, and an empty contour gives 100 Hz. Halfway in
  // log terms between 300 and 900 Hz is 300 * 3^0.5, about 520 Hz, not 600.
  double at(double u) const {
    if (points.empty()) return 100.0;
    if (u <= points.front().first) return points.front().second;
    for (size_t i = 1; i < points.size(); ++i) {
      if (u <= points[i].first) {
        auto [u0, f0] = points[i - 1];
        auto [u1, f1] = points[i];
        double k = u1 > u0 ? (u - u0) / (u1 - u0) : 1.0;
        return f0 * std::pow(f1 / f0, k);
      }
    }
    return points.back().second;
  }
  Contour scaled(double s) const {
    Contour c = *this;
    for (auto& p : c.points) p.second *= s;
    return c;
  }
};

double smoothstep(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3 - 2 * x);
}

void normalize(Signal& s, float peak = 0.9f) {
  float m = 0;
  for (float x : s) m = std::max(m, std::fabs(x));
  // A silent signal is left as it is, since there is no peak to divide by.
  if (m > 0)
    for (float& x : s) x *= peak / m;
}

void fade_out(Signal& s, double seconds) {
  size_t n = std::min(s.size(), frames(seconds));
  // Counts back from the end, so the last sample is multiplied by exactly 0. A fade longer than
  // the signal covers all of it.
  for (size_t i = 0; i < n; ++i) s[s.size() - 1 - i] *= float(double(i) / double(n));
}

// Grows dst with silence when src runs past its end and never shortens it. The sum is not limited,
// so callers normalize once their layers are in.
void mix_into(Signal& dst, const Signal& src, double at_seconds, float gain = 1.0f) {
  size_t at = frames(at_seconds);
  if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0f);
  for (size_t i = 0; i < src.size(); ++i) dst[at + i] += src[i] * gain;
}

std::shared_ptr<const eng::AudioClip> clip(std::string name, Signal s) {
  return eng::AudioClip::make(std::move(name), 1, kSampleRate, std::move(s));
}

// --- Voices: animals and people ---------------------------------------------

struct VoiceSpec {
  // Must be above zero, as voice divides by it to place each sample on the contour.
  double duration = 1.0;
  Contour f0;
  int harmonics = 24;
  double tilt = 1.0;  // harmonic k at k^-tilt: low is bright and brassy
  double vibrato_hz = 0.0, vibrato_depth = 0.0;
  double noise = 0.1;  // breath and rasp, relative to the tone
  double noise_hz = 3000.0;
  // In seconds, and attack must be above zero: the first sample would otherwise work out 0 / 0.
  double attack = 0.03, release = 0.2;
  double growl_hz = 0.0, growl_depth = 0.0;         // amplitude flutter (roar rasp, trills)
  std::vector<std::pair<double, double>> formants;  // centre Hz, Q
  // 0 leaves the voice unfiltered, 1 keeps only the formants.
  double formant_mix = 0.5;
  uint64_t seed = 1;
};

// For each sample it reads the pitch contour, sums the harmonics, adds filtered breath, applies
// the envelope and growl, and then blends in the formants. The result peaks at 0.9, so a caller
// that wants another level normalizes again.
Signal voice(const VoiceSpec& v) {
  const size_t n = frames(v.duration);
  Signal out(n);
  Noise noise(v.seed);
  LowPass breath;
  breath.set(v.noise_hz);
  std::vector<BandPass> formants(v.formants.size());
  for (size_t k = 0; k < formants.size(); ++k)
    formants[k].set(v.formants[k].first, v.formants[k].second);
  // The harmonics' weights once, and each sample's harmonics by turning the
  // fundamental's phasor k times: two calls per sample instead of 2 per
  // harmonic (a scene voicing every animal makes some seventy of these).
  std::vector<double> weight(size_t(std::max(v.harmonics, 0)) + 1, 0.0);
  double norm = 0;
  // With tilt 1 and two harmonics the weights are 1 and 0.5, and norm is 1.5. At least one
  // harmonic is needed, or the division by norm has nothing to divide by.
  for (int k = 1; k <= v.harmonics; ++k) norm += weight[size_t(k)] = std::pow(k, -v.tilt);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / kRate, u = t / v.duration;
    double f = v.f0.at(u) * (1 + v.vibrato_depth * std::sin(kTau * v.vibrato_hz * t));
    // Adds up the phase step by step because the frequency moves; computing it from f * t would
    // make the phase leap as f changes. Dropping whole turns keeps the number small and precise.
    phase += f / kRate;
    phase -= std::floor(phase);
    const double s1 = std::sin(kTau * phase), c1 = std::cos(kTau * phase);
    double sk = s1, ck = c1, tone = 0;
    // Stops below half the sample rate, where harmonics would fold back as false tones. At 48000
    // Hz the limit is 21600, so a 2600 Hz voice keeps 8 harmonics.
    for (int k = 1; k <= v.harmonics && k * f < kRate * 0.45; ++k) {
      tone += sk * weight[size_t(k)];
      // Angle addition: from sin and cos of k turns to those of k + 1. The new sine waits in
      // next_s because the cosine still needs the old one.
      const double next_s = sk * c1 + ck * s1;
      ck = ck * c1 - sk * s1;
      sk = next_s;
    }
    // norm covers the full set even when the limit cut some off, so a harmonic dropping out does
    // not make the others louder.
    tone /= norm;
    // The release is measured back from the end. If the two ramps overlap they multiply, and the
    // voice never reaches full level.
    double env = smoothstep(t / v.attack) * smoothstep((v.duration - t) / v.release);
    // Swings between 1 and 1 - growl_depth: a depth of 0.6 dips to 0.4 of the level.
    double growl = 1 - v.growl_depth * 0.5 * (1 + std::sin(kTau * v.growl_hz * t));
    double x = (tone + v.noise * breath(noise())) * env * growl;
    if (!formants.empty()) {
      double shaped = 0;
      for (auto& bp : formants) shaped += bp(float(x));
      // The factor 2 means that at the default mix of 0.5 the formants come in at full strength
      // over half of the plain voice.
      x = x * (1 - v.formant_mix) + shaped * v.formant_mix * 2.0;
    }
    out[i] = float(x);
  }
  normalize(out);
  return out;
}

// --- Percussive pieces ----------------------------------------------------

// A metallic click: a noise tick exciting a few short resonances.
Signal click(double length, std::initializer_list<double> modes, double tau, double body_hz,
             uint64_t seed, double at = 0.0) {
  // The length is counted from the strike, so a later start makes the signal longer instead of
  // cutting the ring.
  Signal s(frames(length + at));
  Noise noise(seed);
  size_t start = frames(at);
  int m = 0;
  for (double hz : modes) {
    // Modes weaken in the order listed: 1, 1/2, 1/3. Their starting phases come from the same
    // generator as the tick below, so adding a mode also changes the tick's noise.
    double amp = 1.0 / (1 + m++), phase = noise.uniform(0, 1);
    for (size_t i = start; i < s.size(); ++i) {
      double t = double(i - start) / kRate;
      s[i] += float(amp * std::exp(-t / tau) * std::sin(kTau * (hz * t + phase)));
    }
  }
  for (size_t i = start; i < s.size(); ++i) {
    double t = double(i - start) / kRate;
    s[i] += float(0.8 * noise() * std::exp(-t / 0.0008));
    // The body tone rings twice as long as the modes; a body_hz of 0 leaves it out.
    if (body_hz > 0) s[i] += float(0.3 * std::exp(-t / (tau * 2)) * std::sin(kTau * body_hz * t));
  }
  return s;
}

// A low impact: a falling sine and a burst of dark noise.
Signal thud(double length, double hz, double tau, double noise_hz, uint64_t seed) {
  Signal s(frames(length));
  Noise noise(seed);
  LowPass lp;
  lp.set(noise_hz);
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kRate;
    // The pitch starts at 1.6 times hz and settles within a few hundredths of a second: a 90 Hz
    // thud begins at 144 Hz.
    phase += hz * (1 + 0.6 * std::exp(-t / 0.015)) / kRate;
    // Ramps up over half a millisecond, so the noise does not begin with a step.
    double attack = std::min(1.0, t / 0.0005);
    s[i] = float(attack * (std::sin(kTau * phase) * std::exp(-t / tau) +
                           1.5 * lp(noise()) * std::exp(-t / (tau * 0.6))));
  }
  return s;
}

// Stick-slip friction (creaks): a pulse train at a gliding rate through
// wooden resonances.
Signal creak(double length, const Contour& rate, std::initializer_list<double> bodies,
             uint64_t seed) {
  Signal s(frames(length));
  Noise noise(seed);
  std::vector<BandPass> res;
  // The resonators run side by side on the same pulses, and their outputs are summed.
  for (double hz : bodies) res.emplace_back().set(hz, 6.0);
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kRate, u = t / length;
    // Each step is shaken by up to 5%, which keeps the pulses from sounding like a steady tone.
    phase += rate.at(u) * (1 + 0.05 * noise()) / kRate;
    float pulse = 0;
    // Fires one pulse per full turn and carries the remainder over, so the average rate holds.
    if (phase >= 1) phase -= 1, pulse = 1.0f;
    pulse += 0.05f * noise();
    float y = 0;
    for (auto& r : res) y += r(pulse);
    double env = smoothstep(t / 0.05) * smoothstep((length - t) / 0.1);
    s[i] = float(y * env);
  }
  return s;
}

// --- Gunshots -------------------------------------------------------------

struct GunSpec {
  // gun_spec fills this struct by position, so the order of the fields must match its lists of
  // numbers.
  double duration;
  double body_tau;              // the blast's noise decay
  double tail_tau, tail_level;  // the longer ring-down (the sniper's crack rolls on)
  double thump_from, thump_to, thump_tau, thump_level;
  double bright_hz, dark_hz;  // the noise darkens as it decays
  double echo_delay, echo_level;
  uint64_t seed;
};

// Three layers share the sample loop: a very short crack of raw noise, a body of noise that
// darkens, and a falling sine thump. The echoes are added after the loop, because they read the
// finished dry shot.
Signal gunshot_signal(const GunSpec& g) {
  const size_t n = frames(g.duration);
  Signal s(n);
  Noise noise(g.seed);
  LowPass lp, lp2;  // two poles: the air takes the highs off the tail
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / kRate;
    double attack = std::min(1.0, t / 0.0003);
    double crack = 1.4 * std::exp(-t / 0.0025);
    // Two decays in one: a fast blast and a quieter, slower tail that takes over once the blast is
    // gone.
    double body = std::exp(-t / g.body_tau) + g.tail_level * std::exp(-t / g.tail_tau);
    // Slides from bright_hz towards dark_hz: after 0.06 s about 37% of the gap is left. For the
    // sniper that is 1500 + 12500 * 0.37, near 6100 Hz.
    double cutoff = g.dark_hz + (g.bright_hz - g.dark_hz) * std::exp(-t / 0.06);
    lp.set(cutoff);
    lp2.set(cutoff);
    // One noise value per sample feeds both the body and the crack.
    float w = noise();
    double x = lp2(lp(w)) * body + w * crack;
    double f = g.thump_to + (g.thump_from - g.thump_to) * std::exp(-t / 0.02);
    phase += f / kRate;
    x += g.thump_level * std::sin(kTau * phase) * std::exp(-t / g.thump_tau);
    s[i] = float(attack * x);
  }
  if (g.echo_delay > 0) {
    // Two dull echoes off the hills.
    LowPass dull;
    dull.set(1800);
    // Collected apart from s, so the echoes are taken from the dry shot and do not feed on
    // themselves.
    Signal wet(n, 0.0f);
    size_t d = frames(g.echo_delay);
    for (size_t i = d; i < n; ++i) {
      wet[i] = dull(s[i - d]) * float(g.echo_level);
      // The second echo comes at twice the delay and much weaker: the sniper's 0.3 becomes 0.3 *
      // 0.3 * 0.5 = 0.045.
      if (i >= 2 * d) wet[i] += s[i - 2 * d] * float(g.echo_level * g.echo_level * 0.5);
    }
    for (size_t i = 0; i < n; ++i) s[i] += wet[i];
  }
  // Brings the cut-off tail to zero so it ends without a click. Normalizing comes last so the peak
  // lands on 0.95 after the echoes are in.
  fade_out(s, 0.03);
  normalize(s, 0.95f);
  return s;
}

GunSpec gun_spec(WeaponClass w) {
  switch (w) {
    case WeaponClass::Sniper:
      return {1.8, 0.06, 0.45, 0.16, 140, 45, 0.06, 0.8, 14000, 1500, 0.33, 0.3, 11};
    case WeaponClass::Shotgun:
      return {1.2, 0.09, 0.28, 0.14, 120, 40, 0.09, 1.0, 9000, 1200, 0.24, 0.22, 12};
    case WeaponClass::Rifle:
      return {0.8, 0.045, 0.18, 0.1, 160, 60, 0.04, 0.6, 13000, 2000, 0.17, 0.15, 13};
    case WeaponClass::Pistol:
      break;
  }
  // The pistol, and any value without a case, ends up here. An echo delay of 0 skips the echo
  // stage.
  return {0.5, 0.03, 0.1, 0.06, 200, 80, 0.03, 0.5, 11000, 2500, 0.0, 0.0, 14};
}

// --- Animals ----------------------------------------------------------------

VoiceSpec animal_call(AnimalName a) {
  VoiceSpec v;
  // Each kind gets its own noise; the hit and death versions add 1000 and 2000 to stay apart from
  // it.
  v.seed = 100 + uint64_t(a);
  switch (a) {
    case AnimalName::Horse1:
    case AnimalName::Horse2:
    case AnimalName::Horse3:
    case AnimalName::Horse4:
    case AnimalName::Horse5:
    case AnimalName::SingleHorseCart: {
      // A whinny: a high trilled rise and a long fall.
      static constexpr double kScale[] = {1.0, 0.93, 1.06, 0.97, 1.1};
      // Picks one of the five pitch scales. Horse2 to Horse5 go by their enum value minus 16, so
      // renumbering AnimalName changes their voices, and a value below 16 could give a negative
      // index. The cart uses scale 0.93, which starts its whinny at 465 Hz.
      int i = a == AnimalName::Horse1 ? 0 : a == AnimalName::SingleHorseCart ? 1 : int(a) - 16;
      v.duration = 1.1;
      v.f0 =
          Contour{{{0, 500}, {0.15, 900}, {0.5, 800}, {0.8, 600}, {1, 420}}}.scaled(kScale[i % 5]);
      v.vibrato_hz = 9, v.vibrato_depth = 0.06, v.tilt = 1.1, v.noise = 0.15;
      v.formants = {{1000, 3}, {2500, 4}};
      break;
    }
    case AnimalName::Zebra:
      v.duration = 0.7;
      v.f0 = {{{0, 300}, {0.2, 700}, {0.5, 350}, {0.7, 650}, {1, 300}}};
      v.growl_hz = 12, v.growl_depth = 0.6, v.noise = 0.2;
      break;
    case AnimalName::Giraffe:
      v.duration = 0.9;
      v.f0 = {{{0, 95}, {0.5, 115}, {1, 85}}};
      v.tilt = 1.4, v.noise = 0.25;
      break;
    case AnimalName::Gorilla:
      v.duration = 1.0;
      v.f0 = {{{0, 180}, {0.7, 320}, {1, 260}}};
      v.growl_hz = 6, v.growl_depth = 0.7, v.tilt = 1.3;
      v.formants = {{500, 3}, {900, 3}};
      break;
    case AnimalName::Lion:
    case AnimalName::Lioness:
      // The lioness shares the lion's recipe, but shorter and 1.25 times higher: her peak is 262.5
      // Hz against his 210.
      v.duration = a == AnimalName::Lion ? 1.6 : 1.2;
      v.f0 = Contour{{{0, 110}, {0.25, 210}, {0.6, 170}, {1, 80}}}.scaled(
          a == AnimalName::Lion ? 1.0 : 1.25);
      v.growl_hz = 28, v.growl_depth = 0.35, v.noise = 0.35, v.tilt = 0.8;
      v.formants = {{400, 2}, {900, 3}};
      v.attack = 0.08, v.release = 0.4;
      break;
    case AnimalName::Tiger:
      v.duration = 1.4;
      v.f0 = {{{0, 120}, {0.3, 230}, {1, 90}}};
      v.growl_hz = 25, v.growl_depth = 0.4, v.noise = 0.35, v.tilt = 0.8;
      v.formants = {{450, 2}, {1100, 3}};
      v.attack = 0.06, v.release = 0.35;
      break;
    case AnimalName::Leopard:
      // The rasping "saw": grunts on a slow pulse.
      v.duration = 1.0;
      v.f0 = {{{0, 140}, {0.5, 190}, {1, 120}}};
      // A depth of 0.8 at 4 Hz drops the level to a fifth between grunts, about four in the one
      // second.
      v.growl_hz = 4, v.growl_depth = 0.8, v.noise = 0.3, v.tilt = 0.9;
      break;
    case AnimalName::Cougar:
      v.duration = 1.0;
      v.f0 = {{{0, 600}, {0.3, 900}, {1, 450}}};
      v.noise = 0.4, v.tilt = 1.0, v.vibrato_hz = 5, v.vibrato_depth = 0.02;
      break;
    case AnimalName::Buffalo:
      v.duration = 1.2;
      v.f0 = {{{0, 85}, {0.4, 110}, {1, 75}}};
      v.tilt = 0.9, v.noise = 0.2, v.growl_hz = 15, v.growl_depth = 0.25;
      v.formants = {{350, 2}, {700, 3}};
      break;
    case AnimalName::Rhino:
      v.duration = 0.8;
      v.f0 = {{{0, 100}, {0.3, 140}, {1, 80}}};
      v.noise = 0.45, v.tilt = 1.0;
      break;
    case AnimalName::Hyena:
      // The whoop: one long rising glide.
      v.duration = 1.2;
      v.f0 = {{{0, 300}, {0.8, 900}, {1, 1000}}};
      v.tilt = 1.6, v.noise = 0.05;
      break;
    case AnimalName::Elephant:
      // The trumpet: bright, brassy, slightly rough.
      v.duration = 1.3;
      v.f0 = {{{0, 380}, {0.2, 520}, {0.7, 560}, {1, 430}}};
      // A low tilt keeps the overtones strong: the second harmonic has 0.66 of the first, against
      // 0.5 at the default.
      v.tilt = 0.6, v.noise = 0.2, v.growl_hz = 35, v.growl_depth = 0.2, v.harmonics = 30;
      break;
    case AnimalName::Crocodile:
      v.duration = 1.2;
      v.f0 = {{{0, 55}, {0.5, 72}, {1, 50}}};
      v.growl_hz = 11, v.growl_depth = 0.5, v.noise = 0.35, v.tilt = 1.0;
      break;
    case AnimalName::Spider:
      v.duration = 0.6;
      v.f0 = {{{0, 1800}, {0.5, 2600}, {1, 2000}}};
      // The breath filter is opened to 8000 Hz so the noise hisses above the high tone, while the
      // steep tilt thins the overtones.
      v.growl_hz = 40, v.growl_depth = 0.8, v.noise = 0.5, v.noise_hz = 8000, v.tilt = 2.0;
      v.attack = 0.01, v.release = 0.1;
      break;
    case AnimalName::dino:
      v.duration = 2.0;
      v.f0 = {{{0, 70}, {0.2, 140}, {0.55, 110}, {1, 45}}};
      v.growl_hz = 22, v.growl_depth = 0.4, v.noise = 0.45, v.tilt = 0.8;
      v.formants = {{300, 2}, {700, 3}};
      v.attack = 0.1, v.release = 0.6;
      break;
    case AnimalName::stegosaurus:
      v.duration = 1.6;
      v.f0 = {{{0, 60}, {0.4, 95}, {1, 55}}};
      v.growl_hz = 9, v.growl_depth = 0.3, v.noise = 0.3;
      v.attack = 0.1, v.release = 0.5;
      break;
    // Also the fallback: RandomAnimal and kinds without a case of their own get this voice.
    case AnimalName::Gazelle:
    case AnimalName::RandomAnimal:
    default:
      // A bleat: short, with a quick tremolo.
      v.duration = 0.5;
      v.f0 = {{{0, 420}, {0.3, 520}, {1, 380}}};
      v.growl_hz = 18, v.growl_depth = 0.5, v.tilt = 1.2;
      break;
  }
  return v;
}

// A hit: a short, higher, strained version of the call's voice.
VoiceSpec animal_hit(AnimalName a) {
  VoiceSpec v = animal_call(a);
  // Takes the call's opening pitch before the contour is replaced. A lion starts at 110 Hz, so its
  // hit falls from 148.5 to 99 Hz.
  double base = v.f0.at(0.0);
  v.seed += 1000;
  v.duration = 0.3;
  v.f0 = {{{0, base * 1.35}, {1, base * 0.9}}};
  v.noise += 0.2;
  // A 4 ms attack makes the cry start almost at once, in step with the thump that with_thump lays
  // at time 0.
  v.attack = 0.004, v.release = 0.15;
  v.vibrato_depth = 0;
  v.growl_depth *= 0.5;
  return v;
}

// A death: long, sinking, fading.
VoiceSpec animal_death(AnimalName a) {
  VoiceSpec v = animal_call(a);
  // Read a quarter of the way in, where many calls are near their height: the lion's 210 Hz gives
  // a fall from 231 to 94.5 Hz.
  double base = v.f0.at(0.25);
  v.seed += 2000;
  // At least 1.2 s: a gazelle's 0.5 would give only 0.65, while a lion's 1.6 becomes 2.08. The
  // release below is half of this new length, so it has to be set afterwards.
  v.duration = std::max(1.2, v.duration * 1.3);
  v.f0 = {{{0, base * 1.1}, {0.35, base}, {1, base * 0.45}}};
  v.attack = 0.05, v.release = v.duration * 0.5;
  v.vibrato_hz = 5, v.vibrato_depth = 0.03;
  v.growl_depth *= 0.5;
  return v;
}

// The 0.2 s thud is shorter than a 0.3 s hit, so the length does not change. Normalizing again
// brings the sum back to 0.9.
Signal with_thump(Signal s, uint64_t seed) {
  mix_into(s, thud(0.2, 90, 0.05, 400, seed), 0.0, 0.6f);
  normalize(s);
  return s;
}

// --- Everything else ------------------------------------------------------

Signal engine_loop() {
  // 60 Hz firing: 800 samples a cycle, 30 cycles a loop; the seam is
  // crossfaded over 3 whole cycles, so the tone runs on unbroken.
  constexpr double f0 = 60.0;
  const size_t loop = 24000, fade = 2400;
  // The extra samples at the end are what the loop's start is blended with.
  Signal raw(loop + fade);
  Noise noise(31);
  LowPass rumble;
  rumble.set(1500);
  for (size_t i = 0; i < raw.size(); ++i) {
    double t = double(i) / kRate, x = 0;
    for (int k = 1; k <= 16; ++k) {
      // Even harmonics are raised by 1.3, which roughens the tone: the second has 0.8 / 2 * 1.3 =
      // 0.52.
      double amp = (k == 1 ? 1.0 : 0.8 / k) * (k % 2 == 0 ? 1.3 : 1.0);
      x += amp * std::sin(kTau * k * f0 * t + 0.7 * k);
    }
    // One narrow puff per cycle; the sixth power keeps the noise low between the peaks.
    double firing = std::pow(std::fabs(std::sin(M_PI * f0 * t)), 6.0);
    x = std::tanh(0.6 * x) + 0.25 * rumble(noise()) * (0.3 + firing);
    raw[i] = float(x);
  }
  Signal s(loop);
  for (size_t i = 0; i < loop; ++i) {
    if (i < fade) {
      float w = float(double(i) / fade);
      // At i = 0 the weight is 0 and the output is raw[24000], the sample that follows raw[23999]
      // at the loop's end. By i = 2400 it has moved over to the plain signal. A fade_out here
      // would break that join.
      s[i] = raw[i] * w + raw[loop + i] * (1 - w);
    } else {
      s[i] = raw[i];
    }
  }
  normalize(s, 0.7f);
  return s;
}

// Plays the notes one after another as plain voices without breath. Only the last one gets the
// vibrato.
Signal notes(const std::vector<std::pair<double, double>>& hz_and_seconds, double tilt,
             double last_vibrato, uint64_t seed) {
  Signal s;
  double at = 0;
  for (size_t i = 0; i < hz_and_seconds.size(); ++i) {
    auto [hz, len] = hz_and_seconds[i];
    VoiceSpec v;
    v.duration = len;
    v.f0 = {{{0, hz}, {1, hz}}};
    v.tilt = tilt, v.harmonics = 10, v.noise = 0.0;
    // Short notes get a shorter release, so it never takes more than 40% of the note.
    v.attack = 0.01, v.release = std::min(0.06, len * 0.4);
    if (i + 1 == hz_and_seconds.size()) v.vibrato_hz = 6, v.vibrato_depth = last_vibrato;
    v.seed = seed + i;
    mix_into(s, voice(v), at, 0.5f);
    // The next note starts before this one ends: after a 0.16 s note it comes at 0.147 s, inside
    // the release, so no gap is heard.
    at += len * 0.92;
  }
  normalize(s);
  return s;
}

// One recipe per sound, each returning a finished signal at its own peak level; the caching
// happens in sound.
Signal make_sound(Sound which) {
  switch (which) {
    case Sound::DryClick: {
      Signal s = click(0.08, {3100, 5200, 7400}, 0.005, 900, 41);
      normalize(s, 0.8f);
      return s;
    }
    case Sound::ReloadClicks: {
      // Starts from 0.8 s of silence, which fixes the length: the last click ends at 0.76 s.
      Signal s(frames(0.8));
      mix_into(s, click(0.1, {2300, 4100}, 0.008, 600, 42), 0.0);        // magazine out
      mix_into(s, click(0.12, {1800, 3500}, 0.01, 450, 43), 0.3, 1.2f);  // magazine in
      mix_into(s, click(0.1, {2800, 5600}, 0.006, 800, 44), 0.58);       // bolt back
      mix_into(s, click(0.1, {2600, 5000}, 0.006, 700, 45), 0.66);       // and home
      normalize(s, 0.85f);
      return s;
    }
    case Sound::BowPull: {
      VoiceSpec v;
      v.duration = 0.9;
      v.f0 = {{{0, 110}, {1, 190}}};
      v.tilt = 1.2, v.noise = 0.3, v.growl_hz = 25, v.growl_depth = 0.4;
      // The attack fills two thirds of the sound, so the strain swells as the string is drawn and
      // then stops short.
      v.attack = 0.6, v.release = 0.05, v.seed = 51;
      Signal s = voice(v);
      mix_into(s, creak(0.9, {{{0, 30}, {1, 60}}}, {900, 2100}, 52), 0.0, 0.15f);
      normalize(s, 0.7f);
      return s;
    }
    case Sound::BowRelease: {
      Signal s(frames(0.5));
      Noise noise(53);
      for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate, x = 0;
        for (int k = 1; k <= 8; ++k)
          x += std::sin(kTau * 196.0 * k * t) / (k * k) * std::exp(-t * k / 0.12);
        x += noise() * std::exp(-t / 0.002);
        s[i] = float(x * std::min(1.0, t / 0.0004));
      }
      // The arrow's whoosh.
      BandPass bp;
      bp.set(1500, 1.2);
      Noise air(54);
      for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        // A bell-shaped swell centred at 0.12 s, so the air is heard just after the string; at
        // time 0 it stands at about 5%.
        double env = std::exp(-std::pow((t - 0.12) / 0.07, 2.0));
        s[i] += float(0.4 * bp(air()) * env);
      }
      normalize(s, 0.85f);
      return s;
    }
    case Sound::KnifeSwing: {
      const double len = 0.35;
      Signal s(frames(len));
      Noise noise(61);
      BandPass bp;
      for (size_t i = 0; i < s.size(); ++i) {
        double u = double(i) / double(s.size());
        // The centre sweeps from 600 Hz up to 3000 Hz at 40% of the swing and back to 600 Hz at
        // 80%, where the min holds it.
        bp.set(600 * std::pow(5.0, std::sin(M_PI * std::min(u / 0.8, 1.0))), 1.5);
        // The power of 0.7 moves the loudest point forward to about 37% of the length.
        double env = std::pow(std::sin(M_PI * std::pow(u, 0.7)), 2.0);
        s[i] = float(bp(noise()) * env);
      }
      normalize(s, 0.75f);
      return s;
    }
    case Sound::EngineLoop:
      return engine_loop();
    case Sound::DoorOpen: {
      Signal s = click(0.06, {1900, 3300}, 0.006, 500, 71);
      // The latch click lasts 0.06 s; mixing the creak in at 0.12 s stretches the sound to 0.97 s.
      mix_into(s, creak(0.85, {{{0, 60}, {0.5, 140}, {1, 90}}}, {600, 1400}, 72), 0.12, 3.0f);
      normalize(s, 0.8f);
      return s;
    }
    case Sound::DoorClose: {
      Signal s = thud(0.5, 70, 0.08, 300, 73);
      mix_into(s, click(0.06, {2100, 3600}, 0.005, 0, 74), 0.06, 0.3f);
      normalize(s, 0.9f);
      return s;
    }
    case Sound::FuelPickup: {
      VoiceSpec v;
      v.duration = 0.28;
      v.f0 = {{{0, 400}, {1, 1200}}};
      v.tilt = 1.5, v.harmonics = 8, v.noise = 0, v.attack = 0.005, v.release = 0.03;
      v.growl_hz = 30, v.growl_depth = 0.3, v.seed = 81;  // the bubbly glug
      Signal s = voice(v);
      // The closing note comes in just before the glug ends and at 1200 Hz, the pitch its glide
      // reaches.
      mix_into(s, notes({{1200, 0.35}}, 1.8, 0.0, 82), 0.26, 0.8f);
      normalize(s, 0.8f);
      return s;
    }
    case Sound::TypingTick: {
      Signal s = click(0.03, {1500, 4000}, 0.002, 0, 91);
      normalize(s, 0.4f);
      return s;
    }
    case Sound::ButtonClick: {
      Signal s = click(0.05, {2000}, 0.004, 1000, 92);
      normalize(s, 0.6f);
      return s;
    }
    case Sound::UnlockFanfare:
      // C5, E5, G5 and a long C6. notes already normalizes, so the result is returned as it is.
      return notes({{523.25, 0.16}, {659.26, 0.16}, {783.99, 0.16}, {1046.5, 0.6}}, 1.1, 0.012, 93);
    case Sound::PlayerHurt: {
      VoiceSpec v;
      v.duration = 0.3;
      v.f0 = {{{0, 180}, {1, 130}}};
      v.noise = 0.15, v.attack = 0.01, v.release = 0.1, v.seed = 101;
      v.formants = {{600, 4}, {1000, 5}, {2400, 6}};
      return voice(v);
    }
    case Sound::PlayerDeath: {
      VoiceSpec v;
      v.duration = 1.3;
      v.f0 = {{{0, 170}, {0.3, 150}, {1, 80}}};
      v.noise = 0.2, v.attack = 0.02, v.release = 0.5, v.seed = 102;
      v.vibrato_hz = 5, v.vibrato_depth = 0.02;
      v.formants = {{700, 4}, {1100, 5}, {2500, 6}};
      return voice(v);
    }
    case Sound::Jump: {
      VoiceSpec v;
      v.duration = 0.22;
      v.f0 = {{{0, 220}, {1, 260}}};
      // The heavy breath makes this more of a huff than a sung tone.
      v.noise = 0.8, v.noise_hz = 2500, v.attack = 0.02, v.release = 0.1, v.seed = 111;
      Signal s = voice(v);
      normalize(s, 0.5f);
      return s;
    }
    case Sound::Land: {
      Signal s = thud(0.4, 55, 0.1, 250, 112);
      normalize(s, 0.9f);
      return s;
    }
  }
  // A value outside the enum gives 10 ms of silence, so the caller still gets a valid signal.
  return Signal(frames(0.01));
}

Signal make_footstep(int variant) {
  Noise noise(120 + uint64_t(variant));
  // Each variant lands 12 Hz higher than the one before: 80, 92, 104 Hz and so on.
  Signal s = thud(0.18, 80 + 12 * variant, 0.025, 400, 130 + uint64_t(variant));
  // Grass and grit under the sole.
  HighPass hp;
  hp.set(2000);
  double level = noise.uniform(0.15f, 0.35f);
  // The grit runs from 5 to 70 ms, so the heel is heard first. Its level is drawn once per
  // variant.
  for (size_t i = frames(0.005); i < frames(0.07) && i < s.size(); ++i) {
    double t = double(i) / kRate;
    s[i] += float(level * hp(noise()) * std::exp(-t / 0.03));
  }
  normalize(s, 0.6f);
  return s;
}

template <class Key>
std::shared_ptr<const eng::AudioClip> cached(
    std::map<Key, std::shared_ptr<const eng::AudioClip>>& cache, Key key, std::string name,
    Signal (*make)(Key)) {
  // Renders only on a miss. The signal is made before the map gains its entry, so a failed render
  // leaves no empty clip behind.
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  return cache[key] = clip(std::move(name), make(key));
}

const char* animal_sound_name(AnimalSound s) {
  switch (s) {
    case AnimalSound::Call:
      return "call";
    case AnimalSound::Hit:
      return "hit";
    case AnimalSound::Death:
      return "death";
  }
  return "call";
}

}  // namespace

// An unknown value reads as "pistol", matching the fallback in gun_spec.
const char* to_string(WeaponClass weapon) {
  switch (weapon) {
    case WeaponClass::Sniper:
      return "sniper";
    case WeaponClass::Shotgun:
      return "shotgun";
    case WeaponClass::Rifle:
      return "rifle";
    case WeaponClass::Pistol:
      return "pistol";
  }
  return "pistol";
}

const char* to_string(Sound which) {
  // Indexed by the enum's value, so the names must stay in the order of Sound; a value past the
  // end reads as "sound".
  static constexpr const char* kNames[] = {
      "dry_click",   "reload_clicks", "bow_pull",     "bow_release",
      "knife_swing", "engine_loop",   "door_open",    "door_close",
      "fuel_pickup", "typing_tick",   "button_click", "unlock_fanfare",
      "player_hurt", "player_death",  "jump",         "land"};
  size_t i = size_t(which);
  return i < std::size(kNames) ? kNames[i] : "sound";
}

std::shared_ptr<const eng::AudioClip> gunshot(WeaponClass weapon) {
  static std::map<WeaponClass, std::shared_ptr<const eng::AudioClip>> cache;
  // Key is spelled out so that the captureless lambda can convert to the function pointer cached
  // expects.
  return cached<WeaponClass>(cache, weapon, std::string("gunshot_") + to_string(weapon),
                             [](WeaponClass w) { return gunshot_signal(gun_spec(w)); });
}

std::shared_ptr<const eng::AudioClip> sound(Sound which) {
  static std::map<Sound, std::shared_ptr<const eng::AudioClip>> cache;
  return cached<Sound>(cache, which, to_string(which), make_sound);
}

std::shared_ptr<const eng::AudioClip> footstep(int variant) {
  static std::map<int, std::shared_ptr<const eng::AudioClip>> cache;
  // Wraps any int into range, negatives too: -1 becomes the last variant. It happens before the
  // lookup, so equal steps share one clip.
  variant = ((variant % kFootstepVariants) + kFootstepVariants) % kFootstepVariants;
  return cached<int>(cache, variant, "footstep_" + std::to_string(variant), make_footstep);
}

std::shared_ptr<const eng::AudioClip> animal_sound(AnimalName animal, AnimalSound which) {
  // Replaced before the key is built, so all out-of-range values share RandomAnimal's clips.
  if (int(animal) < 0 || int(animal) >= kAnimalNameCount) animal = AnimalName::RandomAnimal;
  static std::map<std::pair<int, int>, std::shared_ptr<const eng::AudioClip>> cache;
  auto key = std::make_pair(int(animal), int(which));
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  Signal s;
  switch (which) {
    case AnimalSound::Call:
      s = voice(animal_call(animal));
      break;
    case AnimalSound::Hit:
      s = with_thump(voice(animal_hit(animal)), 140 + uint64_t(animal));
      break;
    case AnimalSound::Death:
      s = voice(animal_death(animal));
      break;
  }
  // The leading :: reaches the global to_string for AnimalName; the ones in this namespace take
  // WeaponClass and Sound.
  std::string name = "animal_" + std::string(::to_string(animal)) + "_" + animal_sound_name(which);
  return cache[key] = clip(std::move(name), std::move(s));
}

// Lists guns, general sounds, footsteps and animals in that order. Whatever has not been requested
// yet is rendered here, so the first call can be slow.
std::vector<std::pair<std::string, std::shared_ptr<const eng::AudioClip>>> all_sounds() {
  std::vector<std::pair<std::string, std::shared_ptr<const eng::AudioClip>>> out;
  for (auto w :
       {WeaponClass::Sniper, WeaponClass::Shotgun, WeaponClass::Rifle, WeaponClass::Pistol})
    out.emplace_back(std::string("gunshot_") + to_string(w), gunshot(w));
  // Assumes the values of Sound run from 0 to Land without gaps; a sound added after Land would be
  // missed.
  for (int i = 0; i <= int(Sound::Land); ++i)
    out.emplace_back(to_string(Sound(i)), sound(Sound(i)));
  for (int i = 0; i < kFootstepVariants; ++i)
    out.emplace_back("footstep_" + std::to_string(i), footstep(i));
  for (int a = 0; a < kAnimalNameCount; ++a)
    for (auto s : {AnimalSound::Call, AnimalSound::Hit, AnimalSound::Death}) {
      auto c = animal_sound(AnimalName(a), s);
      out.emplace_back(c->name(), c);
    }
  return out;
}

}  // namespace content::audio
