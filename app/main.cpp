// Longshot: the executable. Parses the command line, sets up the engine with
// the player's data directory and the build's scenes, and runs the main loop:
// in a window where there is a display, headless where there is none (or
// with --headless), or off-screen for --screenshot.
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "app/quit_watchdog.h"
#include "app/soak.h"
#include "content/levels/level_table.h"
#include "content/scenes/autoplay.h"
#include "content/scenes/build_list.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/replay.h"
#include "engine/platform/open_url.h"
#include "engine/platform/sdl_input.h"
#include "engine/platform/window.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/renderer.h"
#include "game/flow/PrefsKeys.h"
#include "kits/player/touch_controls.h"

namespace {

constexpr double kFrameTime = 1.0 / 60.0;

// A frame that never returns, for the tests of quitting a stuck game: it
// saves a mark first, so that they can see what was flushed survive.
class StuckFrame : public eng::Component {
 protected:
  void update() override {
    engine().prefs().set_int("StuckFrameMark", 1);
    engine().prefs().flush();
    fmt::print("stuck frame: spinning\n");
    std::fflush(stdout);
    for (volatile bool spin = true; spin;) {
    }
  }
};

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
  std::string screenshot;
  std::string shadows_mode = "auto";
  int width = 1280, height = 720;
  bool mouse_as_touch = false;
  std::string autoplay_mode;
  std::string record_file, replay_file;
  std::optional<long long> stuck_frame;
  std::string soak_range = "1-20";
  double soak_bound_mib = 1024.0;
  cli.add_flag("--headless", headless, "Run without a window (tests, CI, scripted play)");
  cli.add_option("--frames", frames, "Stop after this many frames")->check(CLI::PositiveNumber);
  cli.add_option("--data-dir", data_dir, "Where the player's data lives (default: XDG data dir)");
  cli.add_option("--seed", seed, "Seed of the random source (same seed, same game)");
  cli.add_option("--scene", scene, "Scene to start in")->capture_default_str();
  cli.add_option("--level", level, "Level to play (1 to 20); starts the hunt")
      ->check(CLI::Range(1, PrefsKeys::MaxUnlockedLevels));
  cli.add_option("--screenshot", screenshot,
                 "Render off-screen and write a PNG after --frames frames (default 1)");
  cli.add_option("--width", width, "Window or screenshot width")->check(CLI::Range(16, 8192));
  cli.add_option("--height", height, "Window or screenshot height")->check(CLI::Range(16, 8192));
  cli.add_flag("--mouse-touch", mouse_as_touch,
               "The mouse also acts as a finger (try the phone controls)");
  cli.add_option("--shadows", shadows_mode,
                 "Sun shadows: auto (on with a graphics card, off on a software rasterizer, "
                 "where they cost a third of the frame), on or off")
      ->check(CLI::IsMember({"auto", "on", "off"}))
      ->capture_default_str();
  cli.add_flag("-v,--verbose", verbose, "Print the engine's info lines too");
  auto* autoplay_option =
      cli.add_option(
             "--autoplay", autoplay_mode,
             "A scripted player takes the hunt to an ending: complete (the default), timeout, fail "
             "or death; the game's log goes to standard output. With --level it plays that hunt "
             "and "
             "stops at the results; without, it walks the game from the start-up screen through "
             "the menus into a hunt and on into the next one")
          ->expected(0, 1);
  auto* record_option = cli.add_option(
      "--record", record_file,
      "Write the seed, the options and every frame of input to FILE (a replay, for a bug report)");
  cli.add_option("--replay", replay_file,
                 "Play a recorded run back from FILE and compare its final state hash")
      ->excludes(record_option);
  auto* soak_option =
      cli.add_option("--soak", soak_range,
                     "The scripted player plays levels FIRST-LAST (default 1-20) back to back in "
                     "one process, printing resident memory and frame times after each")
          ->expected(0, 1);
  cli.add_option("--soak-bound", soak_bound_mib,
                 "Resident memory (MiB) a soak level must not end above")
      ->capture_default_str();
  cli.add_option("--stuck-frame", stuck_frame, "Test hook: frame N never returns")->group("");
  CLI11_PARSE(cli, argc, argv);
  // From here on a signal ends the game, even from a stuck frame; a file-size
  // limit is a failed write, not a kill.
  app::QuitWatchdog watchdog;
  std::optional<app::Soak> soak;
  if (soak_option->count()) {
    int first = 0, last = 0;
    char dash = 0;
    std::istringstream words(soak_range);
    words >> first;
    if (words >> dash)
      words >> last;
    else
      last = first;
    if (!words.eof() || (dash && dash != '-') || first < 1 || last < first ||
        last > PrefsKeys::MaxUnlockedLevels) {
      fmt::print(stderr, "longshot: --soak takes FIRST-LAST within 1-{}, not '{}'\n",
                 PrefsKeys::MaxUnlockedLevels, soak_range);
      return 2;
    }
    soak.emplace(first, last, soak_bound_mib);
    level = first;
  }
  // A replay brings its own start: the seed and the options it was recorded with.
  std::optional<eng::Replay> replay;
  if (!replay_file.empty()) {
    std::string why;
    replay = eng::read_replay(replay_file, &why);
    if (!replay) {
      fmt::print(stderr, "longshot: cannot replay: {}\n", why);
      return 2;
    }
    seed = replay->seed;
    if (auto* v = replay->option("scene")) scene = *v;
    if (auto* v = replay->option("level")) level = std::atoi(v->c_str());
    if (auto* v = replay->option("autoplay")) autoplay_mode = *v;
    if (auto* v = replay->option("width")) width = std::clamp(std::atoi(v->c_str()), 16, 8192);
    if (auto* v = replay->option("height")) height = std::clamp(std::atoi(v->c_str()), 16, 8192);
    mouse_as_touch = replay->option("mouse-touch") != nullptr;
    frames = replay->frames_to_play();
    if (level && (*level < 1 || *level > PrefsKeys::MaxUnlockedLevels)) {
      fmt::print(stderr, "longshot: cannot replay: '{}' holds level {}\n", replay_file, *level);
      return 2;
    }
    if (auto* v = replay->option("store"); v && *v != "fresh")
      fmt::print(stderr,
                 "longshot: this replay was recorded on a store with progress in it; "
                 "it may not play the same on another\n");
  }
  const bool autoplay =
      autoplay_option->count() > 0 || soak || (replay && replay->option("autoplay") != nullptr);
  auto ending = content::autoplay_ending_from_string(autoplay_mode);
  if (autoplay && !ending) {
    fmt::print(stderr, "longshot: --autoplay takes complete, timeout, fail or death, not '{}'\n",
               autoplay_mode);
    return 2;
  }
  if (headless && !screenshot.empty()) {
    fmt::print(stderr, "longshot: --screenshot needs the renderer; drop --headless\n");
    return 2;
  }
  // A level the level file refused has nothing to hunt: say why, do not start it.
  if (level) {
    const auto loaded = content::levels::load(content::levels::default_levels_file());
    if (!loaded.levels[static_cast<size_t>(*level - 1)]) {
      for (const auto& e : loaded.errors)
        if (e.find(fmt::format("level {}:", *level)) != std::string::npos)
          fmt::print(stderr, "longshot: {}\n", e);
      fmt::print(stderr, "longshot: level {} is not available (refused by the level file)\n",
                 *level);
      return 2;
    }
  }
  eng::Log::instance().set_min_level(verbose || autoplay ? eng::LogLevel::Info
                                                         : eng::LogLevel::Warning);
  if (autoplay) {
    // The game's own lines, as they are said, on standard output.
    eng::Log::instance().set_console(false);
    eng::Log::instance().add_listener([](const eng::LogMessage& m) {
      if (m.level >= eng::LogLevel::Warning)
        fmt::print("{}: {}\n", eng::to_string(m.level), m.text);
      else
        fmt::print("{}\n", m.text);
      std::fflush(stdout);
    });
  }

  // The window (and its GL context) outlives the engine and its renderer.
  std::unique_ptr<eng::Window> window;
  if (!screenshot.empty()) {
    if (!frames) frames = 1;
    std::string why;
    window = eng::Window::open({"Longshot", width, height, true, false}, &why);
    if (!window) {
      fmt::print(stderr, "longshot: cannot render off-screen: {}\n", why);
      return 1;
    }
  } else if (!headless) {
    std::string why;
    window = eng::Window::open({"Longshot", width, height, false, true}, &why);
    if (!window) {
      fmt::print("longshot: no OpenGL ({}); running the headless main loop\n", why);
    } else if (window->mode() != eng::DisplayMode::Desktop) {
      fmt::print("longshot: no display; running the headless main loop\n");
      window.reset();
    }
  }

  eng::EngineConfig config;
  config.seed = seed;
  config.data_dir = data_dir.empty() ? eng::default_data_dir() : std::filesystem::path(data_dir);
  // A replay plays on a store of its own unless told otherwise: it must not
  // change the player's progress, and it was (normally) recorded on a fresh one.
  if (replay && data_dir.empty()) config.data_dir.reset();
  std::error_code no_store;
  const bool fresh_store =
      !config.data_dir || !std::filesystem::exists(*config.data_dir / "prefs.sqlite", no_store);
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

  // Sound: the speakers in windowed play; headless and off-screen runs keep
  // the virtual device (silent, but the audio clock still runs with frames).
  auto& audio = engine.add_service<eng::AudioSystem>(engine);
  if (window && window->mode() == eng::DisplayMode::Desktop) audio.open_sdl_device();

  eng::SdlInput* sdl_input = nullptr;
  if (window) {
    auto& renderer =
        engine.add_service<eng::Renderer>(engine, window.get(), glm::ivec2(width, height));
    const std::string gl = window->gl_description();
    const bool software = renderer.software_rasterizer();
    renderer.shadows.enabled = shadows_mode == "on" || (shadows_mode == "auto" && !software);
    if (software && shadows_mode == "auto")
      eng::log::info("software rasterizer ({}): sun shadows off (--shadows on to see them)", gl);
    if (window->mode() == eng::DisplayMode::Desktop && !replay) {
      auto source = std::make_unique<eng::SdlInput>(window.get());
      source->mouse_as_touch = mouse_as_touch;
      sdl_input = source.get();
      engine.input().set_source(std::move(source));
    }
  }
  // Store and privacy pages open in the browser only where a player sits
  // at a desktop; headless and off-screen runs just log the request.
  eng::url_opener(engine).use_system_browser =
      window && window->mode() == eng::DisplayMode::Desktop;

  // --autoplay with --level plays that one hunt; without, the whole walk.
  const bool walk = autoplay && !level;
  int results_frames = -1;  // frames the results screen has run (-1: not there)
  eng::Ref<content::FlowWalker> walker;
  engine.scene_loaded.subscribe([&](eng::Scene& s) {
    fmt::print("scene {}: {}\n", s.build_index(), s.name());
    if (autoplay)
      fmt::print("unlocking_no_pref: {}\n", engine.prefs().get_int(PrefsKeys::unlocking_no_pref));
    std::fflush(stdout);
    // The mouse is a finger: the phone controls stay up.
    if (mouse_as_touch)
      for (kit::TouchControls* c : engine.find_objects_of_type<kit::TouchControls>(true))
        c->keep_shown = true;
    if (!autoplay) return;
    if (walk) {
      if (!walker) {
        walker = &s.create("FlowWalker").add_component<content::FlowWalker>();
        walker->ending = *ending;
      }
      return;
    }
    if (s.name() == "GamePlay")
      s.create("AutoHunter").add_component<content::AutoHunter>().ending = *ending;
    if (s.name() == "LevelComplet") results_frames = 0;
  });

  std::unique_ptr<eng::ReplayWriter> recorder;
  if (!record_file.empty()) {
    std::vector<std::pair<std::string, std::string>> options{{"scene", scene}};
    if (level) options.emplace_back("level", std::to_string(*level));
    if (autoplay)
      options.emplace_back("autoplay", autoplay_mode.empty() ? "complete" : autoplay_mode);
    options.emplace_back("width", std::to_string(width));
    options.emplace_back("height", std::to_string(height));
    if (mouse_as_touch) options.emplace_back("mouse-touch", "1");
    options.emplace_back("store", fresh_store ? "fresh" : "used");
    std::string why;
    recorder = eng::ReplayWriter::create(record_file, seed, options, &why);
    if (!recorder) {
      fmt::print(stderr, "longshot: cannot record: {}\n", why);
      return 2;
    }
    engine.input().set_recorder([&](const eng::InputFrame& f) { recorder->frame(f); });
  }
  if (replay) engine.input().set_source(std::make_unique<eng::ReplayInput>(replay->changes));

  engine.load_scene_now(scene);
  // A fixed step: the same seed and input replay the same game. Without a
  // frame limit the loop keeps to real time instead of spinning. A window
  // that loses focus pauses the game by not stepping it (the window keeps
  // answering) until it is back.
  // Scripted play runs as fast as it can, unless someone is watching.
  // A soak goes on from the results into the next level of its range.
  auto next_soak_level = [&] {
    soak->level_done(*level, engine.prefs().get_string(PrefsKeys::LevelEnd));
    if (*level >= soak->last()) return false;
    engine.prefs().set_int(PrefsKeys::Level, ++*level);
    engine.prefs().flush();
    engine.load_scene("GamePlay");
    results_frames = -1;
    return true;
  };
  bool realtime = (!frames && !autoplay) || sdl_input;
  auto next = std::chrono::steady_clock::now();
  const auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(kFrameTime));
  for (long long frame = 0; !app::QuitWatchdog::quit_requested() && (!frames || frame < *frames);
       ++frame) {
    if (window && window->quit_requested()) break;
    if (sdl_input && !window->focused()) {
      sdl_input->pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      next = std::chrono::steady_clock::now();
      --frame;
      continue;
    }
    if (stuck_frame && frame == *stuck_frame)
      engine.create("StuckFrame").add_component<StuckFrame>();
    const auto step_began = std::chrono::steady_clock::now();
    engine.step(kFrameTime);
    watchdog.frame_done();
    if (soak) soak->frame(std::chrono::steady_clock::now() - step_began);
    // The scripted hunt is over once the results screen has had its first
    // frame (which records the unlock).
    if (results_frames >= 0 && ++results_frames > 1 && !sdl_input) {
      if (!soak || !next_soak_level()) break;
    }
    if (walker && walker->finished() && !sdl_input) break;
    if (realtime) {
      next += step;
      auto now = std::chrono::steady_clock::now();
      if (next < now - step * 4) next = now;  // far behind: do not race to catch up
      std::this_thread::sleep_until(next);
    }
  }
  watchdog.stop();
  int rc = 0;
  if (recorder || replay) {
    const uint64_t hash = engine.state_hash();
    fmt::print("state hash: {:016x}\n", hash);
    if (recorder && !recorder->finish(hash)) {
      fmt::print(stderr, "longshot: the replay '{}' could not be written whole\n", record_file);
      rc = 1;
    }
    if (replay && replay->hash) {
      if (*replay->hash == hash) {
        fmt::print("replay: the same state hash as recorded\n");
      } else {
        fmt::print("replay: the state hash differs from the recorded {:016x}\n", *replay->hash);
        rc = 1;
      }
    }
  }
  if (autoplay) {
    fmt::print("LevelEnd: {}\n", engine.prefs().get_string(PrefsKeys::LevelEnd));
    fmt::print("unlocking_no_pref: {}\nLevel: {}\n",
               engine.prefs().get_int(PrefsKeys::unlocking_no_pref),
               engine.prefs().get_int(PrefsKeys::Level));
  }
  if (soak && !soak->finish()) rc = 1;
  if (walk) {
    if (!walker || !walker->finished() || walker->failed()) rc = 1;
  }
  if (!screenshot.empty()) {
    auto* renderer = engine.find_service<eng::Renderer>();
    if (renderer->save_png(screenshot))
      fmt::print("longshot: wrote {} ({}x{}, {} frames)\n", screenshot, renderer->frame_size().x,
                 renderer->frame_size().y, *frames);
    else
      rc = 1;
  }
  // Scripts and CI running the game learn that this run's progress is not
  // on disk (a store that fell back to memory, or a save that failed).
  if (!engine.prefs().flush() || !engine.prefs().keeps_progress()) {
    fmt::print(stderr, "longshot: the progress of this run could not be kept (see the log)\n");
    return 3;
  }
  return rc;
}
