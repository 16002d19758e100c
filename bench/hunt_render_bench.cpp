// A rendered frame of the hunt, off-screen at 1280x720: level 20 as it is
// played (the savanna, its grass and animals, the first-person rig with the
// sniper rifle in hand), sun shadows as the game sets them (off on a
// software rasterizer). Three states: no shot for a while; 0.3 s after a
// sniper shot, when the muzzle puff and the hot barrel's smoke hang in front
// of the eye; and, the worst case, the m4 held on automatic. Each measured
// frame is a step and a wait for the picture (glFinish), so the real time
// includes the software rasterizer's threads; the CPU column is the main
// thread's share, `cpu_all_ms` every thread's.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLONGSHOT_BENCH=ON
//   ninja -C build/bench bench_hunt_render && build/bench/bench/bench_hunt_render
//
// Aim: the frame after a shot close to the frame without one (within a few ms).
#include <benchmark/benchmark.h>

#include "bench_hunt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "bench/bench_window.h"
#include "content/scenes/build_list.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/window.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/particles.h"
#include "engine/render/renderer.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "game/weapons/WeaponBehavior.h"
#include "kits/fps/fps_look.h"
#include "kits/fps/fps_weapon_switcher.h"
#include "kits/player/first_person_player.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

double process_cpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

WeaponBehavior* current_weapon(const kit::FirstPersonPlayer& player) {
  eng::GameObject* o = player.weapons ? player.weapons->CurrentWeaponObject() : nullptr;
  return o ? o->get_component<WeaponBehavior>() : nullptr;
}

int smoke_particles(eng::Engine& engine) {
  int n = 0;
  for (eng::ParticleSystem* p : engine.find_objects_of_type<eng::ParticleSystem>())
    if (p->game_object().name().find("Smoke") != std::string::npos) n += p->particle_count();
  return n;
}

// Level 20 in first person with a weapon drawn (the sniper rifle unless
// named), past the objective, looking over the savanna a little above the
// horizon (so the shots fly off without a kill shot's bullet camera).
struct Hunt {
  eng::Engine engine;
  eng::Renderer* renderer = nullptr;
  kit::FirstPersonPlayer* player = nullptr;
  WeaponBehavior* gun = nullptr;
  std::string error;

  explicit Hunt(eng::Window& window, std::string_view weapon = "sniper") : engine(config()) {
    content::register_build_scenes(engine);
    bench::prepare_hunt(engine, 20);
    // As the game runs off-screen: a silent audio device whose clock runs
    // with the frames (automatic fire keeps to it).
    engine.add_service<eng::AudioSystem>(engine);
    auto& r = engine.add_service<eng::Renderer>(engine, &window, glm::ivec2(1280, 720));
    const std::string gl = window.gl_description();
    r.shadows.enabled = gl.find("llvmpipe") == std::string::npos &&
                        gl.find("softpipe") == std::string::npos &&
                        gl.find("swrast") == std::string::npos;
    renderer = &r;
    engine.load_scene_now("GamePlay");
    engine.run_frames(3, kFrame);
    if (!GameController::Instance) {
      error = "no GameController in GamePlay";
      return;
    }
    GameController::Instance->ObjectiveDialogueOk_Button_Click();
    engine.run_frames(30, kFrame);
    player = engine.find_object_of_type<kit::FirstPersonPlayer>();
    if (!player || !player->is_active_and_enabled() || !player->look || !player->weapons) {
      error = "the hunt did not open in first person";
      return;
    }
    // The weapon, drawn as a player does, by its number key.
    auto& switcher = *player->weapons;
    const std::vector<eng::GameObject*> slots = switcher.weapons();
    for (int slot = 0; slot < std::min<int>(static_cast<int>(slots.size()), 9) && !gun; ++slot) {
      auto* w = slots[static_cast<size_t>(slot)]->get_component<WeaponBehavior>();
      if (!w || w->weaponName != weapon) continue;
      if (switcher.currentWeapon != slot)
        engine.input().script().tap(
            static_cast<eng::Key>(static_cast<int>(eng::Key::Digit1) + slot));
      gun = w;
    }
    engine.run_frames(120, kFrame);  // drawn and ready; the animals about
    if (!gun || current_weapon(*player) != gun) {
      error = "no " + std::string(weapon) + " in hand";
      return;
    }
    look();
  }

  static eng::EngineConfig config() {
    eng::EngineConfig c;
    c.seed = 7;
    c.data_dir = std::filesystem::temp_directory_path() / "longshot-bench-hunt-render";
    return c;
  }

  void look() { player->look->set_angles(player->look->rotationX, 4.0f); }

  // Pulls the trigger for one frame, as the scripted hunter does; true once
  // the shot has left.
  bool shoot() {
    top_up();
    const int before = gun->shotsFired();
    auto& in = engine.input().script();
    in.set_pad_axis(eng::PadAxis::RightTrigger, 1.0f);
    engine.step(kFrame);
    in.set_pad_axis(eng::PadAxis::RightTrigger, 0.0f);
    engine.step(kFrame);
    return gun->shotsFired() > before;
  }

  void top_up() {  // never a reload in the way
    gun->bulletsLeft = gun->bulletsPerClip;
    gun->ammo = std::max(gun->ammo, gun->bulletsPerClip);
  }

  void frame() {
    engine.step(kFrame);
    renderer->wait();
  }
};

void report(benchmark::State& state, Hunt& hunt, double cpu_all, int smoke) {
  const eng::FrameStats& s = hunt.renderer->stats();
  const auto n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["cpu_all_ms"] = cpu_all * 1e3 / n;
  state.counters["draw_calls"] = s.draw_calls;
  state.counters["triangles"] = static_cast<double>(s.triangles);
  state.counters["smoke_particles"] = smoke / n;
}

// Quieter than the shared window's logs: the hunt warns of what a
// benchmark does not mind.
std::unique_ptr<eng::Window> open_window(benchmark::State& state) {
  auto window = bench::open_window(state);
  eng::Log::instance().set_min_level(eng::LogLevel::Error);
  return window;
}

// Times one rendered frame of the hunt as it stands, per iteration.
void time_frames(benchmark::State& state, Hunt& hunt) {
  double cpu = 0.0;
  int smoke = 0;
  for (auto _ : state) {
    const double c0 = process_cpu();
    hunt.frame();
    cpu += process_cpu() - c0;
    smoke += smoke_particles(hunt.engine);
  }
  report(state, hunt, cpu, smoke);
}

// The hunt as it looks between shots.
void BM_HuntFrame_NoShot(benchmark::State& state) {
  auto window = open_window(state);
  if (!window) return;
  Hunt hunt(*window);
  if (!hunt.error.empty()) return state.SkipWithError(hunt.error.c_str());
  hunt.engine.run_frames(240, kFrame);  // any earlier smoke long gone
  time_frames(state, hunt);
}
BENCHMARK(BM_HuntFrame_NoShot)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The hunt between shots with the rifle's lamp on: the spot light and the
// glow lighting what they reach, the beam's haze drawn over the view.
void BM_HuntFrame_Flashlight(benchmark::State& state) {
  auto window = open_window(state);
  if (!window) return;
  Hunt hunt(*window);
  if (!hunt.error.empty()) return state.SkipWithError(hunt.error.c_str());
  hunt.engine.input().script().tap(eng::Key::F);
  hunt.engine.run_frames(240, kFrame);
  if (!hunt.gun->lightOn) return state.SkipWithError("the lamp did not come on");
  time_frames(state, hunt);
}
BENCHMARK(BM_HuntFrame_Flashlight)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The frame 0.3 s after a sniper shot: a fresh shot for every measured frame
// (the rifle's rate allows one every 1.25 s), with the frames in between not
// timed.
void BM_HuntFrame_AfterShot(benchmark::State& state) {
  auto window = open_window(state);
  if (!window) return;
  Hunt hunt(*window);
  if (!hunt.error.empty()) return state.SkipWithError(hunt.error.c_str());
  const int rest = static_cast<int>(std::ceil(hunt.gun->fireRate / kFrame)) + 6;
  const int settle = static_cast<int>(0.3 / kFrame) - 2;  // the shot took two frames
  double cpu = 0.0;
  int smoke = 0;
  for (auto _ : state) {
    state.PauseTiming();
    hunt.look();
    bool fired = hunt.shoot();
    for (int i = 0; i < settle; ++i) hunt.frame();
    state.ResumeTiming();
    if (!fired) {
      state.SkipWithError("the sniper rifle did not fire");
      break;
    }
    const double c0 = process_cpu();
    hunt.frame();
    cpu += process_cpu() - c0;
    smoke += smoke_particles(hunt.engine);
    state.PauseTiming();
    for (int i = 0; i < rest; ++i) hunt.engine.step(kFrame);  // the rifle is ready again
    hunt.renderer->wait();
    state.ResumeTiming();
  }
  report(state, hunt, cpu, smoke);
}
BENCHMARK(BM_HuntFrame_AfterShot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// The m4 held on automatic: the worst the muzzle smoke piles up (a puff on
// every shot, about twelve a second).
void BM_HuntFrame_M4Firing(benchmark::State& state) {
  auto window = open_window(state);
  if (!window) return;
  Hunt hunt(*window, "m4");
  if (!hunt.error.empty()) return state.SkipWithError(hunt.error.c_str());
  auto& in = hunt.engine.input().script();
  in.set_pad_axis(eng::PadAxis::RightTrigger, 1.0f);
  const int before = hunt.gun->shotsFired();
  for (int i = 0; i < 60; ++i) {  // a second of fire: the smoke at its thickest
    hunt.top_up();
    hunt.look();
    hunt.frame();
  }
  double cpu = 0.0;
  int smoke = 0;
  for (auto _ : state) {
    hunt.top_up();
    hunt.look();  // against the climb of the recoil
    const double c0 = process_cpu();
    hunt.frame();
    cpu += process_cpu() - c0;
    smoke += smoke_particles(hunt.engine);
  }
  if (hunt.gun->shotsFired() == before)
    state.SkipWithError(("the m4 did not fire: " + std::string(hunt.gun->lastRefusal())).c_str());
  report(state, hunt, cpu, smoke);
}
BENCHMARK(BM_HuntFrame_M4Firing)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
