// The twenty safari levels of the savanna, read from levels.json.
//
// Level n is entry n - 1. Each record says where the player and the vehicle
// start (y comes from the ground), how many whole minutes the level lasts,
// which animals must be killed and where they and the roaming animals
// appear. Positions are world x, z on the savanna map (-250..250 m), yaw in
// degrees about +Y.
//
// A level with a missing or malformed field, or a number or a list outside
// its range (positions on the map, a yaw within a turn either way, at most
// kMaxSpawns spawns of each sort), is refused (its slot stays empty) with an
// error naming the file, the level and the field; the others load.
// A file that cannot be read or parsed gives one error and no levels.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/common/GameTypes.h"

namespace content::levels {

inline constexpr int kLevelCount = 20;
// Longest level the game offers, in minutes: longer is a typo in the file.
inline constexpr int kMaxMinutes = 60;
// Most target or roaming spawns in one level: each is a crowd agent, and
// the crowd holds 512 agents and obstacles together.
inline constexpr int kMaxSpawns = 128;

struct Placement {
  float x = 0.0f;
  float z = 0.0f;
  float yaw = 0.0f;  // degrees
};

struct KillTarget {
  AnimalName animal = AnimalName::Gazelle;
  int count = 1;
};

struct TargetSpawn {
  AnimalName animal = AnimalName::Gazelle;
  Placement at;
};

struct LevelRecord {
  int level = 0;
  std::string detail;  // for the designer, not shown
  Placement player_start;
  Placement vehicle_start;
  int time_minutes = 1;
  std::string objective_key;  // localization key of the objective text
  std::vector<KillTarget> animals_to_kill;
  std::vector<TargetSpawn> target_spawns;
  std::vector<Placement> traffic_spawns;  // roaming animals, kind picked by the game
  std::vector<std::string> objects_to_enable;
};

struct LoadResult {
  std::vector<std::optional<LevelRecord>> levels;  // kLevelCount slots
  std::vector<std::string> errors;
  bool ok() const { return errors.empty(); }
};

LoadResult load(const std::filesystem::path& file);
// The same from the text of a file; `source` names it in errors.
LoadResult parse(std::string_view text, std::string_view source = "levels.json");

// Where the shipped levels are: $LONGSHOT_DATA_DIR/levels/levels.json, then
// <executable dir>/../share/longshot/levels/levels.json, then the source
// tree. The first that exists; the source tree's path when none does.
std::filesystem::path default_levels_file();

}  // namespace content::levels
