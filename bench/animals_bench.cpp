// 200 animals moving by their nature on the savanna, headless, with the
// player standing among them: harmful ones within 30 m run at him and
// strike, fearful ones near him flee to the flee points, the rest graze and
// wander.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLONGSHOT_BENCH=ON
//   -DLONGSHOT_TESTS=OFF ninja -C build/bench bench_animals && build/bench/bench/bench_animals
//
//   BM_NatureFrameOf200Animals  a frame of the savanna's navigation mesh, the
//                               guide, its flee points and 200 animals
//                               (every kind, bodies and legs only)
//   BM_NatureCrowdOf200Animals  the navigation crowd's step alone in that
//                               state: the share of the frame spent moving
//                               agents over the mesh
//   BM_HuntFrameOf200Animals    a whole frame of the hunt (level 20 topped up
//                               to 200 from the scene's templates: puppets,
//                               bars, voices and interface included)
//
// Aim: the nature frame within 2 ms.
#include <benchmark/benchmark.h>

#include "bench_hunt.h"

#include <cmath>
#include <optional>
#include <string>

#include "content/maps/savanna.h"
#include "content/scenes/gameplay.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation.h"
#include "engine/prefs/prefs_store.h"
#include "game/animals/Animal.h"
#include "game/animals/AnimalNavigator.h"
#include "game/animals/NavMeshTargetPointHandler.h"
#include "game/common/AnimalKinds.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SafariController.h"
#include "kits/animal/animal.h"

namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr int kAnimals = 200;
const glm::vec3 kPlayerAt{0.0f, 0.0f, -120.0f};  // where level 20 starts

// Where an animal of the 80 m round the player can stand, drawn at random.
std::optional<glm::vec3> SpotNear(eng::Engine& engine, const eng::Navigation& nav,
                                  glm::vec3 centre) {
  const float angle = engine.random().range(0.0f, 6.2831853f),
              distance = engine.random().range(4.0f, 80.0f);
  auto hit = nav.sample_position(
      centre + glm::vec3(std::cos(angle), 0.0f, std::sin(angle)) * distance, 5.0f);
  if (!hit) return std::nullopt;
  return hit->position;
}

// The savanna with the guide, flee points every 40 m, the player and 200
// bare animals.
struct Savanna {
  eng::Engine engine;
  eng::Navigation* nav = nullptr;

  Savanna() {
    eng::Log::instance().set_min_level(eng::LogLevel::Error);
    engine.register_scene("Savanna", [](eng::Scene& s) {
      static const content::SavannaMap map = content::SavannaMap::generate();
      eng::Engine& e = *s.engine();
      eng::NavigationOptions nav;
      nav.bake = content::SavannaMap::nav_settings();
      e.add_service<eng::Navigation>(e, nav);
      content::SavannaMap::BuildOptions ground;
      ground.grass = 0;
      ground.scenery = false;
      ground.colliders = false;
      map.build(s, ground);
      auto& guide = s.create("NavMeshTargetPointHandler");
      auto& handler = guide.add_component<NavMeshTargetPointHandler>();
      auto& holder = s.create("FleePoints");
      holder.set_tag(handler.levelBasedNavPointsTag);
      for (float z = -220.0f; z <= 220.0f; z += 40.0f)
        for (float x = -220.0f; x <= 220.0f; x += 40.0f)
          if (!map.in_water(x, z))
            s.create("FleePoint", &holder).transform().set_position(map.ground(x, z));
      auto& player = s.create("ThirdPersonController (Player)");
      player.set_tag("Player");
      player.transform().set_position(map.ground(kPlayerAt.x, kPlayerAt.z));
      handler.player = &player;
    });
    engine.load_scene_now("Savanna");
    engine.run_frames(1, kDt);
    nav = engine.find_service<eng::Navigation>();
    const glm::vec3 centre = NavMeshTargetPointHandler::Instance->player->transform().position();
    const auto kinds = AnimalKinds();
    for (int made = 0, tries = 0; made < kAnimals && tries < 10 * kAnimals; ++tries) {
      auto at = nav ? SpotNear(engine, *nav, centre) : std::nullopt;
      if (!at) continue;
      const AnimalKindInfo& kind = kinds[static_cast<size_t>(made++) % kinds.size()];
      auto& o = engine.create(std::string(to_string(kind.name)));
      o.set_tag("Animal");
      o.transform().set_position(*at);
      auto& a = o.add_component<Animal>();
      a.animalName = kind.name;
      a.animalNature = kind.nature;
      a.veryFearFullAnimal = kind.veryFearFull;
      a.shouldLookAtPlayer = kind.nature == AnimalNature::Harmful;
      a.set_walk_speed(kind.walk);
      a.set_run_speed(kind.run);
      a.set_attack_damage(kind.attack);
      a.set_attack_reach(kind.reach);
      a.set_body_size({0.8f, 1.4f, 2.2f});
      o.add_component<AnimalNavigator>();
    }
    engine.run_frames(180, kDt);  // chases, flights and wanders under way
  }
};

Savanna& TheSavanna() {
  static Savanna savanna;
  return savanna;
}

void BM_NatureFrameOf200Animals(benchmark::State& state) {
  Savanna& s = TheSavanna();
  for (auto _ : state) s.engine.step(kDt);
  state.counters["agents"] = s.nav ? s.nav->crowd_size() : 0;
}
BENCHMARK(BM_NatureFrameOf200Animals)->Unit(benchmark::kMillisecond);

void BM_NatureCrowdOf200Animals(benchmark::State& state) {
  Savanna& s = TheSavanna();
  if (!s.nav) return state.SkipWithError("no navigation");
  for (auto _ : state) s.nav->update(static_cast<float>(kDt));
  state.counters["agents"] = s.nav->crowd_size();
}
BENCHMARK(BM_NatureCrowdOf200Animals)->Unit(benchmark::kMillisecond);

// The hunt of level 20 with 200 animals out and about.
struct Hunt {
  eng::Engine engine;
  eng::Navigation* nav = nullptr;

  Hunt() {
    eng::Log::instance().set_min_level(eng::LogLevel::Error);
    content::GameplayOptions options;
    options.grass = 0;  // nothing is drawn headless
    engine.register_scene("GamePlay",
                          [options](eng::Scene& s) { content::build_gameplay(s, options); });
    bench::prepare_hunt(engine, 20);
    engine.load_scene_now("GamePlay");
    engine.run_frames(3, kDt);
    GameController::Instance->ObjectiveDialogueOk_Button_Click();
    engine.run_frames(2, kDt);
    nav = engine.find_service<eng::Navigation>();
    SafariController& safari = *SafariController::Instance;
    const glm::vec3 centre =
        safari.player ? safari.player->transform().position() : glm::vec3(0.0f);
    size_t kind = 0;
    const int more = kAnimals - static_cast<int>(safari.spawnedAnimals().size());
    for (int made = 0, tries = 0; made < more && tries < 10 * kAnimals; ++tries) {
      auto at = nav ? SpotNear(engine, *nav, centre) : std::nullopt;
      if (!at) continue;
      eng::GameObject* animal =
          safari.opponentAnimalsArray[kind++ % safari.opponentAnimalsArray.size()].animal.get();
      engine.instantiate(*animal, *at, glm::quat(1, 0, 0, 0)).set_active(true);
      ++made;
    }
    engine.run_frames(180, kDt);  // chases, flights and wanders under way
  }
};

Hunt& TheHunt() {
  static Hunt hunt;
  return hunt;
}

void BM_HuntFrameOf200Animals(benchmark::State& state) {
  Hunt& hunt = TheHunt();
  for (auto _ : state) hunt.engine.step(kDt);
}
BENCHMARK(BM_HuntFrameOf200Animals)->Unit(benchmark::kMillisecond);

}  // namespace
