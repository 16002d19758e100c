// Cost of a herd of puppets: 50 animals posed on a frame, all close and in
// view (the worst case), and spread over a plain as a hunt has them (some
// behind the camera, many far away).
#include <benchmark/benchmark.h>

#include "content/art/puppet.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"

namespace {

using namespace content::art;

constexpr int kHerd = 50;

struct Herd {
  eng::Engine engine;
  std::vector<AnimalPuppet*> animals;

  explicit Herd(bool spread) {
    engine.register_scene("Plain", [](eng::Scene&) {});
    engine.load_scene_now("Plain");
    eng::GameObject& eye = engine.create("Camera");
    eye.set_tag("MainCamera");
    eye.transform().set_position({0, 1.7f, 0});
    eye.add_component<eng::Camera>();
    const auto kinds = all_animal_kinds();
    for (int i = 0; i < kHerd; ++i) {
      eng::GameObject& o = engine.create("Animal");
      // Close: a block 10 wide, 5 deep, 8..28 m ahead. Spread: a ring of
      // rings out to 250 m, all round the camera.
      glm::vec3 pos(static_cast<float>(i % 10) * 3.0f - 13.5f, 0.0f,
                    8.0f + static_cast<float>(i / 10) * 5.0f);
      if (spread) {
        const float a = static_cast<float>(i) * 2.39996f,
                    r = 15.0f + 235.0f * static_cast<float>(i) / kHerd;
        pos = glm::vec3(std::sin(a) * r, 0.0f, std::cos(a) * r);
      }
      o.transform().set_position(pos);
      auto& p = o.add_component<AnimalPuppet>(kinds[static_cast<size_t>(i) % kinds.size()],
                                              static_cast<uint32_t>(i));
      p.walk = i % 3 != 0;
      p.speed = i % 3 == 2 ? 8.0f : 0.0f;
      animals.push_back(&p);
    }
    engine.run_frames(2, 1.0 / 60.0);
  }
};

void herd_frames(benchmark::State& state, bool spread) {
  Herd herd(spread);
  uint64_t poses = 0;
  for (auto& a : herd.animals) poses -= a->poses_done();
  for (auto _ : state) herd.engine.step(1.0 / 60.0);
  for (auto& a : herd.animals) poses += a->poses_done();
  state.counters["poses/frame"] =
      benchmark::Counter(static_cast<double>(poses) / static_cast<double>(state.iterations()));
}

void BM_HerdOf50InView(benchmark::State& state) {
  herd_frames(state, false);
}
BENCHMARK(BM_HerdOf50InView)->Unit(benchmark::kMillisecond);

void BM_HerdOf50Spread(benchmark::State& state) {
  herd_frames(state, true);
}
BENCHMARK(BM_HerdOf50Spread)->Unit(benchmark::kMillisecond);

// The frame of an empty scene, to take away from the two above.
void BM_EmptyFrame(benchmark::State& state) {
  eng::Engine engine;
  engine.register_scene("Plain", [](eng::Scene&) {});
  engine.load_scene_now("Plain");
  for (auto _ : state) engine.step(1.0 / 60.0);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
