// Costs of the procedural art: building models, posing them every frame,
// drawing icons.
#include <benchmark/benchmark.h>

#include "content/art/animals.h"
#include "content/art/gait.h"
#include "content/art/icons.h"
#include "content/art/pose.h"

namespace {

using namespace content::art;

// One iteration builds the whole set of kinds, so the reported time is for all of them together.
// The seed carries on across iterations, giving successive builds different seeds.
void BM_MakeAllAnimals(benchmark::State& state) {
  uint32_t seed = 1;
  for (auto _ : state)
    for (AnimalKind kind : all_animal_kinds()) benchmark::DoNotOptimize(make_animal(kind, seed++));
}
BENCHMARK(BM_MakeAllAnimals)->Unit(benchmark::kMillisecond);

// One animal's pose for a frame: the gait, then the posed vertices.
void BM_GaitAndPose(benchmark::State& state) {
  const eng::MeshData elephant = make_animal(AnimalKind::Elephant, 7);
  const GaitRig rig = make_gait_rig(elephant);
  float t = 0;
  for (auto _ : state) {
    // Moves the clock one 60 Hz frame per iteration, so the gait is evaluated at a new moment each
    // time.
    t += 1.0f / 60.0f;
    Pose pose = evaluate_gait(rig, {AnimState::Walk, 1.5f, t, t});
    benchmark::DoNotOptimize(apply_pose(elephant, pose));
  }
  state.counters["vertices"] = static_cast<double>(elephant.vertices.size());
}
BENCHMARK(BM_GaitAndPose)->Unit(benchmark::kMicrosecond);

void BM_GaitOnly(benchmark::State& state) {
  const GaitRig rig = make_gait_rig(make_animal(AnimalKind::Elephant, 7));
  float t = 0;
  // Braced initializers run left to right, so the last field reads t after the += and both times
  // match: 0.016 and 0.016 on the first pass.
  for (auto _ : state) benchmark::DoNotOptimize(evaluate_gait(rig, {AnimState::Run, 6.0f, t += 0.016f, t}));
}
BENCHMARK(BM_GaitOnly)->Unit(benchmark::kMicrosecond);

void BM_AnimalIcon(benchmark::State& state) {
  // The icon is otherwise unused; DoNotOptimize keeps the compiler from discarding it.
  for (auto _ : state) benchmark::DoNotOptimize(make_animal_icon(AnimalKind::Giraffe));
}
BENCHMARK(BM_AnimalIcon)->Unit(benchmark::kMillisecond);

}  // namespace
