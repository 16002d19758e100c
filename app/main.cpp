// Longshot: the executable. Parses the command line, sets up the engine with
// the player's data directory and the build's scenes, and runs the main loop.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "content/scenes/build_list.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "game/flow/PrefsKeys.h"

namespace {

std::atomic<bool> g_quit{false};

void request_quit(int) { g_quit = true; }

constexpr double kFrameTime = 1.0 / 60.0;

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Longshot: hunt wild animals and dinosaurs.", "longshot"};
  bool headless = false;
  std::optional<long long> frames;
  std::string data_dir;
  uint64_t seed = 0x5eed;
  std::string scene = std::string(content::kSceneNames[0]);
  std::optional<int> level;
  bool verbose = false;
  cli.add_flag("--headless", headless, "Run without a window (tests, CI, scripted play)");
  cli.add_option("--frames", frames, "Stop after this many frames")->check(CLI::PositiveNumber);
  cli.add_option("--data-dir", data_dir, "Where the player's data lives (default: XDG data dir)");
  cli.add_option("--seed", seed, "Seed of the random source (same seed, same game)");
  cli.add_option("--scene", scene, "Scene to start in")->capture_default_str();
  cli.add_option("--level", level, "Level to play (1 to 20); starts the hunt")
      ->check(CLI::Range(1, PrefsKeys::MaxUnlockedLevels));
  cli.add_flag("-v,--verbose", verbose, "Print the engine's info lines too");
  CLI11_PARSE(cli, argc, argv);
  eng::Log::instance().set_min_level(verbose ? eng::LogLevel::Info : eng::LogLevel::Warning);

  eng::EngineConfig config;
  config.seed = seed;
  config.data_dir = data_dir.empty() ? eng::default_data_dir() : std::filesystem::path(data_dir);
  eng::Engine engine(config);
  content::register_build_scenes(engine);

  if (level) {
    engine.prefs().set_int(PrefsKeys::Level, *level);
    engine.prefs().flush();
    if (!cli.count("--scene")) scene = "GamePlay";
  }
  if (engine.scene_index(scene) < 0) {
    std::string names;
    for (auto n : content::kSceneNames) names += fmt::format(" {}", n);
    fmt::print(stderr, "longshot: no scene named '{}'. Scenes:{}\n", scene, names);
    return 2;
  }

  if (!headless) {
    fmt::print("longshot: no renderer in this build yet; running the headless main loop\n");
  }
  engine.scene_loaded.subscribe([](eng::Scene& s) {
    fmt::print("scene {}: {}\n", s.build_index(), s.name());
    std::fflush(stdout);
  });

  std::signal(SIGINT, request_quit);
  std::signal(SIGTERM, request_quit);

  engine.load_scene_now(scene);
  // A fixed step: the same seed and input replay the same game. Without a
  // frame limit the loop keeps to real time instead of spinning.
  auto next = std::chrono::steady_clock::now();
  const auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(kFrameTime));
  for (long long frame = 0; !g_quit && (!frames || frame < *frames); ++frame) {
    engine.step(kFrameTime);
    if (!frames) {
      next += step;
      std::this_thread::sleep_until(next);
    }
  }
  if (!engine.prefs().flush()) return 1;
  return 0;
}
