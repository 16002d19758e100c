// The headline feature, played: the scripted hunter takes real levels of the
// shipped "GamePlay" scene (built as the game builds it, the rig armed from
// weapons.json, a fixed 60 fps frame as the game steps) with the sniper
// rifle the level puts in his hands. Every animal that his rifle finishes
// while it is ready for the kill shot must be shown from behind the bullet,
// whatever the spread of that shot did to its rays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/scenes/autoplay.h"
#include "content/scenes/build_list.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/camera.h"
#include "game/animals/Animal.h"
#include "game/flow/PrefsKeys.h"
#include "game/weapons/Gun.h"
#include "game/weapons/WeaponBehavior.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Case {
  int level;
  uint64_t seed;
};

// What one hunt showed: the sniper kills of animals that were ready for the
// kill shot, and how many of them had their flight on screen.
struct Tally {
  int ready_kills = 0;
  int flights_shown = 0;
  std::vector<std::string> missed;
};

const WeaponBehavior* Sniper(eng::Engine& engine) {
  for (WeaponBehavior* w : engine.find_objects_of_type<WeaponBehavior>(true))
    if (w->isSniper) return w;
  return nullptr;
}

bool FlightOnScreen() {
  const Gun* gun = Gun::instance;
  return gun && gun->NormalCamera && !gun->NormalCamera->enabled();
}

// Plays `c` until `kills` ready animals fell to the rifle, the level ends or
// `seconds` of game time pass.
Tally Hunt(const Case& c, int kills, double seconds) {
  eng::EngineConfig config;
  config.seed = c.seed;
  eng::Engine engine(config);
  content::register_build_scenes(engine);
  engine.prefs().set_int(PrefsKeys::Level, c.level);
  engine.load_scene_now("GamePlay");
  engine.create("AutoHunter").add_component<content::AutoHunter>();

  Tally tally;
  struct Watched {
    eng::Ref<eng::GameObject> body;
    Animal* animal;
  };
  const double start = engine.time().time();
  while (engine.active_scene().name() == "GamePlay" && tally.ready_kills < kills &&
         engine.time().time() - start < seconds) {
    std::vector<Watched> ready;
    for (kit::Animal* live : kit::Animal::live())
      if (auto* a = dynamic_cast<Animal*>(live); a && a->isreadyforkillshot && !a->death())
        ready.push_back({&a->game_object(), a});
    const WeaponBehavior* sniper = Sniper(engine);
    const int shots = sniper ? sniper->shotsFired() : 0;
    engine.step(kFrame);
    if (engine.active_scene().name() != "GamePlay") break;  // the last kill's results
    sniper = Sniper(engine);
    const bool fired = sniper && sniper->shotsFired() > shots;
    for (const Watched& w : ready) {
      if (!w.body || !w.animal->death() || !fired) continue;
      ++tally.ready_kills;
      if (FlightOnScreen())
        ++tally.flights_shown;
      else
        tally.missed.push_back(w.body->name());
    }
  }
  return tally;
}

TEST(KillShotScenario, EverySniperKillOfAReadyAnimalShowsTheFlight) {
  // A gazelle on the open plain (level 1), a buffalo of the herd (level 6)
  // and the lion and lioness of level 9, on two seeds: hunts where the
  // shot's own ray struck the animal while the aim ray passed over it.
  const Case cases[] = {{1, 3}, {6, 3}, {9, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << ", seed " << c.seed);
    eng::LogCapture quiet(eng::LogLevel::Warning);
    const Tally t = Hunt(c, 2, 240.0);
    EXPECT_GE(t.ready_kills, 1) << "the hunter never finished a ready animal with the rifle";
    EXPECT_EQ(t.flights_shown, t.ready_kills)
        << "no flight for " << testing::PrintToString(t.missed);
  }
}

}  // namespace
