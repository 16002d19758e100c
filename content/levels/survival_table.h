// The survival hunt's levels, read from survival.json.
//
// Level n is entry n - 1. A level has a start for the hunter, a time in
// whole minutes and a chain of one to five objectives. Each objective names
// what must be killed (by kind word: "Gazelle", "LionSV", "cheetah" …, at
// most five kinds, the panel's five slots), a language key for its text,
// and the "Flesh" animals that come with it, each with its walker: "patrol"
// (patrols round its spot and attacks the hunter near it), "flee" (runs
// from him) or "walk" (a quiet loop). A level may also hold animals on the
// shared health panel (a kind of the hunt by name: "Rhino", "Crocodile" …)
// that count for no objective. Positions are world x, z on the savanna
// (-250..250 m).
//
// The counters carry over from one objective to the next, so a target
// counts the whole level's kills; a level is refused when an objective
// could not be met with the animals the chain has brought by then (see
// survival_table.cpp), or with a field missing, malformed or out of range.
// The error names the file, the level and the field; the other levels load.
// A file that cannot be read or parsed gives one error and no levels.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/common/GameTypes.h"
#include "game/flow/SurvivalLevelsManager.h"

namespace content::survival {

// Levels the file may hold, objectives a level may chain, kinds one
// objective may ask for (the panel has five slots), animals per level.
inline constexpr int kMaxLevels = 50;
inline constexpr int kMaxObjectives = 5;
inline constexpr int kMaxKinds = 5;
inline constexpr int kMaxAnimals = 48;
inline constexpr int kMaxTarget = 20;
inline constexpr int kMaxMinutes = 60;

enum class Walker { Patrol, Flee, Walk };

struct SpawnAt {
  float x = 0.0f;
  float z = 0.0f;
};

struct FleshAnimal {
  SurvivalKind kind = SurvivalKind::Deer;
  Walker walker = Walker::Patrol;
  SpawnAt at;
};

struct Target {
  SurvivalKind kind = SurvivalKind::Deer;
  int count = 1;
};

struct Objective {
  std::string msg;              // language key of its text
  std::vector<Target> targets;  // in panel-slot order
  std::vector<FleshAnimal> animals;
  float intro_seconds = 0.0f;  // an introductory pause before its dialog
};

struct SharedPanelAnimal {
  AnimalName kind = AnimalName::Rhino;
  SpawnAt at;
};

struct SurvivalLevel {
  int level = 0;
  std::string detail;  // for the designer, not shown
  SpawnAt player_start;
  float player_yaw = 0.0f;
  int time_minutes = 5;
  std::vector<Objective> objectives;
  std::vector<SharedPanelAnimal> shared;
};

struct LoadResult {
  std::vector<std::optional<SurvivalLevel>> levels;  // one slot per entry of the file
  std::vector<std::string> errors;
  bool ok() const { return errors.empty(); }
};

LoadResult load(const std::filesystem::path& file);
LoadResult parse(std::string_view text, std::string_view source = "survival.json");

// The kind word that names an animal of `kind` ("Gazelle", "LionSV" …) and
// its sound key for the hit and death sounds ("Gazelle", "Lion" …).
std::string_view kind_word(SurvivalKind kind);
std::string_view sound_key(SurvivalKind kind);

// Where the shipped levels are (as levels.json is found).
std::filesystem::path default_survival_file();

}  // namespace content::survival
