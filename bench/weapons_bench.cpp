// The first-person weapons' costs, headless, in the hunt itself ("GamePlay"):
// one frame with the rig and an automatic rifle firing on its beat among 50
// animals on the move, and one shotgun shot of 12 pellets (24 rays, the hits,
// the flash, the shell from the pool).
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLONGSHOT_BENCH=ON
//   -DLONGSHOT_TESTS=OFF ninja -C build/bench bench_weapons && build/bench/bench/bench_weapons
//
// Aims: the frame within 2 ms, the shotgun shot within 0.2 ms.
#include <benchmark/benchmark.h>

#include "bench_hunt.h"

#include "content/scenes/gameplay.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/scripted_input.h"
#include "engine/prefs/prefs_store.h"
#include "game/animals/Animal.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SafariController.h"
#include "game/weapons/WeaponBehavior.h"
#include "kits/fps/fps_look.h"
#include "kits/fps/fps_weapon_switcher.h"
#include "kits/player/first_person_player.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The hunt of `level` under way with `weapon` drawn and the view on the
// nearest animal.
struct Hunt {
  eng::Engine engine;
  kit::FirstPersonPlayer* player = nullptr;
  WeaponBehavior* weapon = nullptr;

  Hunt(int level, const char* weapon_name) {
    eng::Log::instance().set_min_level(eng::LogLevel::Error);
    content::GameplayOptions options;
    options.grass = 0;  // nothing is drawn headless
    engine.register_scene("GamePlay",
                          [options](eng::Scene& s) { content::build_gameplay(s, options); });
    bench::prepare_hunt(engine, level);
    engine.load_scene_now("GamePlay");
    engine.run_frames(3, kFrame);
    GameController::Instance->ObjectiveDialogueOk_Button_Click();
    engine.run_frames(150, kFrame);  // past the first 2 s, the animals out and about
    player = engine.find_object_of_type<kit::FirstPersonPlayer>();
    if (!player || !player->weapons) return;
    for (int slot = 0; auto* w = player->weapons->weapon(slot); ++slot)
      if (auto* b = dynamic_cast<WeaponBehavior*>(w); b && b->weaponName == weapon_name) {
        player->weapons->SelectWeapon(slot);
        weapon = b;
      }
    engine.run_frames(90, kFrame);  // holstered, drawn and ready
  }

  // Adds animals of the level's kinds around the player until there are `count`.
  void fill_animals(size_t count) {
    SafariController* safari = SafariController::Instance;
    if (!safari || safari->opponentAnimalsArray.empty() || !player) return;
    const glm::vec3 at = player->game_object().transform().position();
    for (size_t i = kit::Animal::live().size(), k = 0; i < count; ++i, ++k) {
      const auto& kind = safari->opponentAnimalsArray[k % safari->opponentAnimalsArray.size()];
      if (!kind.animal) continue;
      const float a = static_cast<float>(k) * 0.9f, r = 25.0f + 3.0f * static_cast<float>(k % 7);
      engine.instantiate(*kind.animal, at + glm::vec3(std::sin(a) * r, 0.0f, std::cos(a) * r),
                         glm::quat(1, 0, 0, 0));
    }
    engine.run_frames(30, kFrame);
  }

  void aim_at_nearest() {
    const glm::vec3 eye = player->mainCamera->transform().position();
    float best = 1e9f;
    glm::vec3 aim = eye + glm::vec3(0, 0, 10);
    for (kit::Animal* a : kit::Animal::live())
      if (float d = glm::distance(a->centre(), eye); d < best) best = d, aim = a->centre();
    const glm::vec3 to = aim - eye;
    player->look->set_angles(std::atan2(to.x, to.z) * 57.2958f,
                             std::atan2(to.y, glm::length(glm::vec2(to.x, to.z))) * 57.2958f);
  }
};

void BM_FrameFiringAutomaticAmong50Animals(benchmark::State& state) {
  Hunt hunt(20, "m4");
  if (!hunt.weapon) return state.SkipWithError("no m4 in the hunter's hands");
  hunt.fill_animals(50);
  hunt.weapon->bulletsPerClip = hunt.weapon->bulletsLeft = 1000000;  // no reload in the way
  hunt.aim_at_nearest();
  hunt.engine.input().script().set_pad_axis(eng::PadAxis::RightTrigger, 1.0f);
  const int shots = hunt.weapon->shotsFired();
  for (auto _ : state) hunt.engine.step(kFrame);
  state.counters["animals"] = static_cast<double>(kit::Animal::live().size());
  state.counters["shots/frame"] = static_cast<double>(hunt.weapon->shotsFired() - shots) /
                                  static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameFiringAutomaticAmong50Animals)->Unit(benchmark::kMillisecond);

void BM_ShotgunShotOf12Pellets(benchmark::State& state) {
  Hunt hunt(1, "shotgun");
  if (!hunt.weapon) return state.SkipWithError("no shotgun in the hunter's hands");
  hunt.weapon->projectileCount = 12;
  hunt.aim_at_nearest();
  int refused = 0;
  for (auto _ : state) {
    // A fresh beat and a full magazine for every shot.
    hunt.weapon->lastFireTime = hunt.weapon->nextFireTime = 0.0;
    hunt.weapon->bulletsLeft = hunt.weapon->bulletsPerClip;
    if (!hunt.weapon->Fire()) ++refused;
  }
  if (refused) state.SkipWithError(hunt.weapon->lastRefusal());
}
BENCHMARK(BM_ShotgunShotOf12Pellets)->Unit(benchmark::kMicrosecond);

}  // namespace
