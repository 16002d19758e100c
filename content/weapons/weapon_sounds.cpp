#include "content/weapons/weapon_sounds.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "content/audio/sounds.h"

namespace content::weapons {

namespace {

constexpr int kRate = audio::kSampleRate;
constexpr double kTau = 6.283185307179586;

// A small fixed noise source (xorshift), so a clip is the same everywhere.
struct Noise {
  uint64_t s;
  explicit Noise(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
  float operator()() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<float>(static_cast<double>(s >> 11) / 4503599627370496.0 * 2.0 - 1.0);
  }
};

// A metal tick at `at` seconds: a noise burst ringing a few modes.
void tick(std::vector<float>& s, double at, std::initializer_list<double> modes, double tau,
          float gain, uint64_t seed) {
  Noise noise(seed);
  const size_t start = static_cast<size_t>(at * kRate);
  const size_t n = static_cast<size_t>((at + tau * 8.0) * kRate) + 1;
  if (s.size() < n) s.resize(n, 0.0f);
  int m = 0;
  for (double hz : modes) {
    const double amp = 1.0 / (1 + m++);
    for (size_t i = start; i < n; ++i) {
      const double t = double(i - start) / kRate;
      s[i] += gain * static_cast<float>(amp * std::exp(-t / tau) * std::sin(kTau * hz * t));
    }
  }
  for (size_t i = start; i < n; ++i) {
    const double t = double(i - start) / kRate;
    s[i] += gain * 0.7f * noise() * static_cast<float>(std::exp(-t / 0.001));
  }
}

// A slide: band-limited noise swelling and fading over `length` seconds.
void slide(std::vector<float>& s, double at, double length, float gain, uint64_t seed) {
  Noise noise(seed);
  const size_t start = static_cast<size_t>(at * kRate);
  const size_t n = start + static_cast<size_t>(length * kRate);
  if (s.size() < n) s.resize(n, 0.0f);
  float low = 0.0f;
  for (size_t i = start; i < n; ++i) {
    const double u = double(i - start) / double(n - start);
    low += 0.18f * (noise() - low);
    s[i] += gain * low * static_cast<float>(std::sin(u * 3.14159265));
  }
}

std::vector<float> make(std::string_view name) {
  std::vector<float> s;
  if (name == "weapon_ready") {  // the sling rustle, then the safety and bolt clack
    slide(s, 0.0, 0.18, 0.6f, 3);
    tick(s, 0.16, {2300, 3900, 6100}, 0.006, 0.8f, 4);
    tick(s, 0.26, {1500, 2700}, 0.01, 1.0f, 5);
  } else if (name == "shell_insert") {  // a shell pushed past the loading gate
    slide(s, 0.0, 0.07, 0.4f, 7);
    tick(s, 0.06, {1800, 3300}, 0.008, 0.9f, 8);
  } else if (name == "pump_action") {  // the fore-end back and forward
    slide(s, 0.0, 0.12, 0.7f, 11);
    tick(s, 0.11, {900, 2100, 3500}, 0.012, 1.0f, 12);
    slide(s, 0.2, 0.1, 0.6f, 13);
    tick(s, 0.29, {1100, 2500}, 0.012, 1.0f, 14);
  } else if (name == "grenade_pin") {  // the pin pulled, the spoon ringing
    tick(s, 0.0, {4200, 6900}, 0.02, 0.7f, 17);
    tick(s, 0.09, {3100, 5200, 7400}, 0.05, 0.5f, 18);
  } else if (name == "blade_block") {  // steel on steel
    tick(s, 0.0, {1900, 3100, 4700, 6600}, 0.09, 1.0f, 21);
  } else {
    return {};
  }
  float peak = 0.0f;
  for (float v : s) peak = std::max(peak, std::abs(v));
  if (peak > 0.0f)
    for (float& v : s) v *= 0.9f / peak;
  return s;
}

}  // namespace

std::shared_ptr<const eng::AudioClip> extra_weapon_sound(std::string_view name) {
  static std::map<std::string, std::shared_ptr<const eng::AudioClip>, std::less<>> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::vector<float> samples = make(name);
  if (samples.empty()) return nullptr;
  auto clip = eng::AudioClip::make(std::string(name), 1, kRate, std::move(samples));
  cache.emplace(std::string(name), clip);
  return clip;
}

}  // namespace content::weapons
