// The audio mixer's cost: 64 voices at 48 kHz, as a share of one core
// ("core_pct": 100 x CPU seconds per second of sound).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "content/audio/sounds.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/mixer.h"

namespace {

constexpr int kSources = 64;
constexpr int kBlock = 512;  // the SDL device's default buffer

void report(benchmark::State& state, double audio_seconds) {
  state.counters["core_pct"] = benchmark::Counter(
      audio_seconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The callback's work: 64 looping voices, mono and stereo, resampled at
// assorted pitches (arg 1) or all at pitch 1 (arg 0).
void BM_Mix64Voices(benchmark::State& state) {
  const bool resample = state.range(0) != 0;
  std::vector<std::shared_ptr<const eng::AudioClip>> clips;
  for (int c = 0; c < 4; ++c) {
    int channels = 1 + c % 2;
    std::vector<float> s(size_t(channels) * 48000 * (c + 1) / 4);
    for (size_t i = 0; i < s.size(); ++i) s[i] = float(std::sin(double(i) * 0.01 * (c + 1)) * 0.2);
    clips.push_back(eng::AudioClip::make("c", channels, c == 3 ? 44100 : 48000, std::move(s)));
  }
  eng::Mixer mixer(48000);
  for (int v = 0; v < kSources; ++v) {
    eng::Mixer::Start start;
    start.clip = clips[size_t(v) % clips.size()].get();
    start.loop = true;
    start.gain_l = 0.3f, start.gain_r = 0.2f;
    start.pitch = resample ? 0.5f + 0.023f * float(v) : 1.0f;
    mixer.start(v, start);
  }
  std::vector<float> out(kBlock * 2);
  int blocks = 0;
  for (auto _ : state) {
    // Every voice's gains move each block, as a moving listener makes them.
    for (int v = 0; v < kSources; ++v) mixer.set_gains(v, 0.3f + 0.001f * float(blocks % 7), 0.2f);
    mixer.mix(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
    ++blocks;
  }
  report(state, double(blocks) * kBlock / 48000.0);
}
BENCHMARK(BM_Mix64Voices)->Arg(0)->Arg(1);

// A whole game frame on the virtual device: 64 fully 3D sources around a
// moving listener (distance, pan and gains per source) and the frame's mix.
void BM_GameFrame64Sources(benchmark::State& state) {
  eng::Engine engine;
  engine.register_scene("S", [](eng::Scene&) {});
  engine.load_scene_now("S");
  engine.add_service<eng::AudioSystem>(engine);
  auto& ears = engine.create("ears");
  ears.add_component<eng::AudioListener>();
  auto engine_loop = content::audio::sound(content::audio::Sound::EngineLoop);
  for (int i = 0; i < kSources; ++i) {
    auto& s = engine.create("src").add_component<eng::AudioSource>();
    s.transform().set_position({float(i % 8) * 3.0f, 0.0f, float(i / 8) * 3.0f});
    s.clip = engine_loop;
    s.loop = true;
    s.spatial_blend = 1.0f;
    s.pitch = 0.8f + 0.01f * float(i);
    s.play();
  }
  int frames = 0;
  for (auto _ : state) {
    ears.transform().set_position({std::sin(frames * 0.01f) * 10.0f, 0.0f, 5.0f});
    engine.step(1.0 / 60.0);
    ++frames;
  }
  report(state, frames / 60.0);
}
BENCHMARK(BM_GameFrame64Sources);

}  // namespace
