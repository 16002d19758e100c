// What a benchmark of the hunt sets first: the level, the tutorial and the
// level's opening cinematic already seen (a benchmark measures the hunt,
// not the cinematic), and every weapon owned (so any can be drawn).
#pragma once

#include "content/scenes/opening_sequences.h"
#include "content/scenes/weapon_selection.h"
#include "content/weapons/weapon_table.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"
#include "game/flow/PrefsKeys.h"

namespace bench {

inline void prepare_hunt(eng::Engine& engine, int level) {
  engine.prefs().set_int(PrefsKeys::Level, level);
  engine.prefs().set_int(PrefsKeys::tutorial1, 1);
  content::mark_opening_shown(engine, level);
  namespace weapons = content::weapons;
  for (const weapons::WeaponRecord& w : weapons::load(weapons::default_weapons_file()).weapons) {
    const std::string item = content::weapon_item_name(w);
    engine.prefs().set_int(PrefsKeys::ItemCash(item), 1);
    engine.prefs().set_int(PrefsKeys::ItemVideo(item), 1);
  }
}

}  // namespace bench
