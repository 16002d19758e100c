// The hunt as the game ships it, for scene tests: "GamePlay" from its own
// builder (without the grass and far scenery nobody looks at headless), a
// bare results scene for its endings to load, and the engine's input taken
// from SDL so that keys, clicks and fingers are events pushed the way the
// system delivers a player's.
#pragma once

#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "content/scenes/gameplay.h"
#include "content/scenes/garage.h"
#include "content/scenes/opening_sequences.h"
#include "content/scenes/weapon_selection.h"
#include "content/weapons/weapon_table.h"
#include "engine/core/engine.h"
#include "engine/platform/sdl_input.h"
#include "engine/prefs/prefs_store.h"
#include "game/flow/PrefsKeys.h"

namespace test {

inline void register_hunt(eng::Engine& engine) {
  content::GameplayOptions options;
  options.grass = 0;  // nothing to draw headless
  options.scenery = false;
  engine.register_scene("GamePlay",
                        [options](eng::Scene& s) { content::build_gameplay(s, options); });
  engine.register_scene("LevelComplet", [](eng::Scene& s) { s.create("Results"); });
}

// Every weapon of the weapon file unlocked, as if bought or watched for, so
// a test can take any of them; the hunt otherwise carries only the sniper.
inline void own_every_weapon(eng::Engine& engine) {
  namespace weapons = content::weapons;
  for (const weapons::WeaponRecord& w : weapons::load(weapons::default_weapons_file()).weapons) {
    const std::string item = content::weapon_item_name(w);
    engine.prefs().set_int(PrefsKeys::ItemCash(item), 1);
    engine.prefs().set_int(PrefsKeys::ItemVideo(item), 1);
  }
}

// The vehicle the hunt gives: "SelectedVehicle" = `index`, owned as if
// bought in the garage (the hunt drives the jeep in place of a vehicle the
// player does not own).
inline void choose_vehicle(eng::Engine& engine, int index) {
  engine.prefs().set_int(PrefsKeys::SelectedVehicle, index);
  const auto& kinds = content::player_vehicle_kinds();
  if (index >= 0 && index < static_cast<int>(kinds.size()))
    engine.prefs().set_int(
        PrefsKeys::ItemCash(content::vehicle_item_name(kinds[static_cast<size_t>(index)])), 1);
}

// Level `level`, straight to its objective (the tutorial and the level's
// opening sequence already seen, as on a retry).
inline void start_hunt(eng::Engine& engine, int level) {
  engine.prefs().set_int(PrefsKeys::Level, level);
  engine.prefs().set_int(PrefsKeys::tutorial1, 1);
  content::mark_opening_shown(engine, level);
  engine.load_scene_now("GamePlay");
}

// From now on the engine reads SDL's events; `screen` is the size the
// pointer's coordinates are in. Events left over from an earlier test go.
inline void use_sdl_input(eng::Engine& engine, glm::ivec2 screen) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto source = std::make_unique<eng::SdlInput>();
  source->set_screen_size(screen);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  engine.input().set_source(std::move(source));
}

}  // namespace test
