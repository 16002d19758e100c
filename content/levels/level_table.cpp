#include "content/levels/level_table.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "content/art/animals.h"
#include "content/maps/savanna.h"
#include "engine/core/data_files.h"

namespace content::levels {

namespace {

using nlohmann::json;

// A level file is a few tens of kilobytes; anything this big is not one.
constexpr std::uintmax_t kMaxFileBytes = 4u << 20;

const char* const kFields[] = {"level",           "detail",          "player_start",
                               "vehicle_start",   "time_minutes",    "objective_key",
                               "animals_to_kill", "target_spawns",   "traffic_spawns",
                               "objects_to_enable"};

// Reads one level entry, noting every fault under the level's number.
class LevelReader {
 public:
  LevelReader(int level, std::vector<std::string>& errors) : level_(level), errors_(errors) {}

  bool failed() const { return failed_; }

  std::optional<LevelRecord> read(const json& entry) {
    if (!entry.is_object()) {
      fail("", "the entry must be an object");
      return std::nullopt;
    }
    for (const auto& item : entry.items()) {
      bool known = false;
      for (const char* f : kFields) known = known || item.key() == f;
      if (!known) fail(item.key(), "is not a level field");
    }
    LevelRecord r;
    if (auto n = whole(entry, "level", "level")) {
      if (*n != level_) fail("level", fmt::format("must be {} (found {})", level_, *n));
      r.level = level_;
    }
    r.detail = text(entry, "detail", "detail", true);
    r.player_start = placement(entry, "player_start", "player_start");
    r.vehicle_start = placement(entry, "vehicle_start", "vehicle_start");
    if (auto m = whole(entry, "time_minutes", "time_minutes")) {
      if (*m < 1 || *m > kMaxMinutes)
        fail("time_minutes", fmt::format("must be a whole number of minutes from 1 to {}", kMaxMinutes));
      r.time_minutes = static_cast<int>(*m);
    }
    r.objective_key = text(entry, "objective_key", "objective_key", false);

    if (const json* list = array(entry, "animals_to_kill", true)) {
      if (list->empty()) fail("animals_to_kill", "must list at least one animal");
      for (size_t i = 0; i < list->size(); ++i) {
        std::string path = fmt::format("animals_to_kill[{}]", i);
        const json& e = (*list)[i];
        if (!object(e, path)) continue;
        KillTarget k;
        auto animal = animal_name(e, path);
        if (auto n = whole(e, "count", path + ".count")) {
          if (*n < 1) fail(path + ".count", "must be a positive whole number");
          k.count = static_cast<int>(*n);
        }
        if (!animal) continue;
        k.animal = *animal;
        bool repeated = false;
        for (const auto& earlier : r.animals_to_kill) repeated = repeated || earlier.animal == k.animal;
        // Kills count down the first entry of a kind only: a second would never be met.
        if (repeated) fail(path + ".animal", fmt::format("repeats {}: list each kind once", to_string(k.animal)));
        r.animals_to_kill.push_back(k);
      }
    }
    if (const json* list = array(entry, "target_spawns", true)) {
      for (size_t i = 0; i < list->size(); ++i) {
        std::string path = fmt::format("target_spawns[{}]", i);
        const json& e = (*list)[i];
        if (!object(e, path)) continue;
        auto animal = animal_name(e, path);
        Placement at = placement_fields(e, path);
        if (animal) r.target_spawns.push_back({*animal, at});
      }
    }
    if (const json* list = array(entry, "traffic_spawns", true)) {
      for (size_t i = 0; i < list->size(); ++i) {
        std::string path = fmt::format("traffic_spawns[{}]", i);
        if (object((*list)[i], path)) r.traffic_spawns.push_back(placement_fields((*list)[i], path));
      }
    }
    if (const json* list = array(entry, "objects_to_enable", false)) {
      for (size_t i = 0; i < list->size(); ++i) {
        const json& e = (*list)[i];
        if (!e.is_string() || e.get_ref<const std::string&>().empty())
          fail(fmt::format("objects_to_enable[{}]", i), "must be an object's name");
        else
          r.objects_to_enable.push_back(e.get<std::string>());
      }
    }
    // Every kill needs an animal to be there.
    for (size_t i = 0; i < r.animals_to_kill.size(); ++i) {
      const KillTarget& k = r.animals_to_kill[i];
      int spawns = 0;
      for (const auto& s : r.target_spawns) spawns += s.animal == k.animal ? 1 : 0;
      if (spawns < k.count)
        fail(fmt::format("animals_to_kill[{}].count", i),
             fmt::format("needs {} {} but target_spawns places {}", k.count, to_string(k.animal), spawns));
    }
    if (failed_) return std::nullopt;
    return r;
  }

 private:
  void fail(const std::string& field, const std::string& what) {
    errors_.push_back(field.empty() ? fmt::format("level {}: {}", level_, what)
                                    : fmt::format("level {}: {} {}", level_, field, what));
    failed_ = true;
  }

  const json* member(const json& obj, const char* key, const std::string& path, bool required) {
    auto it = obj.find(key);
    if (it == obj.end()) {
      if (required) fail(path, "is missing");
      return nullptr;
    }
    return &*it;
  }

  bool object(const json& e, const std::string& path) {
    if (e.is_object()) return true;
    fail(path, "must be an object");
    return false;
  }

  const json* array(const json& obj, const char* key, bool required) {
    const json* v = member(obj, key, key, required);
    if (v && !v->is_array()) {
      fail(key, "must be a list");
      return nullptr;
    }
    return v;
  }

  // A whole number, written as 3 or 3.0.
  std::optional<long long> whole(const json& obj, const char* key, const std::string& path) {
    const json* v = member(obj, key, path, true);
    if (!v) return std::nullopt;
    if (v->is_number_integer()) {
      if (v->is_number_unsigned() && v->get<unsigned long long>() > 1000000000ull) {
        fail(path, "is out of range");
        return std::nullopt;
      }
      long long n = v->get<long long>();
      if (n < -1000000000ll || n > 1000000000ll) {
        fail(path, "is out of range");
        return std::nullopt;
      }
      return n;
    }
    if (v->is_number_float()) {
      double d = v->get<double>();
      if (std::isfinite(d) && d == std::floor(d) && std::abs(d) <= 1e9) return static_cast<long long>(d);
    }
    fail(path, path == "level" ? "must be a whole number" : "must be a positive whole number");
    return std::nullopt;
  }

  std::string text(const json& obj, const char* key, const std::string& path, bool may_be_empty) {
    const json* v = member(obj, key, path, true);
    if (!v) return {};
    if (!v->is_string() || (!may_be_empty && v->get_ref<const std::string&>().empty())) {
      fail(path, may_be_empty ? "must be a string" : "must be a non-empty string");
      return {};
    }
    return v->get<std::string>();
  }

  float coordinate(const json& obj, const char* key, const std::string& path, bool on_map) {
    const std::string field = path + "." + key;
    const json* v = member(obj, key, field, true);
    if (!v) return 0.0f;
    double d = v->is_number() ? v->get<double>() : NAN;
    const double half = SavannaMap::kHalfSize;
    // The game keeps a float: 1e300 is a finite double but no float.
    const bool fits = std::isfinite(d) && std::abs(d) <= std::numeric_limits<float>::max();
    if (!fits || (on_map && std::abs(d) > half)) {
      fail(field, on_map ? fmt::format("must be a number within the map ({} to {})", -half, half)
                         : std::string("must be a number"));
      return 0.0f;
    }
    return static_cast<float>(d);
  }

  Placement placement_fields(const json& obj, const std::string& path) {
    Placement p;
    p.x = coordinate(obj, "x", path, true);
    p.z = coordinate(obj, "z", path, true);
    p.yaw = coordinate(obj, "yaw", path, false);
    p.yaw = std::fmod(p.yaw, 360.0f);
    if (p.yaw < 0.0f) p.yaw += 360.0f;
    return p;
  }

  Placement placement(const json& entry, const char* key, const std::string& path) {
    const json* v = member(entry, key, path, true);
    if (!v || !object(*v, path)) return {};
    return placement_fields(*v, path);
  }

  std::optional<AnimalName> animal_name(const json& e, const std::string& path) {
    const std::string field = path + ".animal";
    const json* v = member(e, "animal", field, true);
    if (!v) return std::nullopt;
    std::optional<AnimalName> name;
    if (v->is_string()) name = animal_name_from_string(v->get_ref<const std::string&>());
    if (!name || !art::art_kind_for(*name)) {
      fail(field, fmt::format("must name an animal the game can show (found {})", v->dump()));
      return std::nullopt;
    }
    return name;
  }

  int level_;
  std::vector<std::string>& errors_;
  bool failed_ = false;
};

}  // namespace

LoadResult parse(std::string_view text, std::string_view source) {
  LoadResult out;
  out.levels.resize(kLevelCount);
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    out.errors.push_back(fmt::format("{}: not valid JSON ({})", source, e.what()));
    return out;
  }
  auto it = doc.is_object() ? doc.find("levels") : doc.end();
  if (!doc.is_object() || it == doc.end() || !it->is_array()) {
    out.errors.push_back(fmt::format("{}: expected an object with a \"levels\" list", source));
    return out;
  }
  const json& list = *it;
  if (list.size() > static_cast<size_t>(kLevelCount))
    out.errors.push_back(fmt::format("{}: {} levels listed; the game has {}, the rest are ignored", source,
                                     list.size(), kLevelCount));
  for (int n = 1; n <= kLevelCount; ++n) {
    if (static_cast<size_t>(n) > list.size()) {
      out.errors.push_back(fmt::format("level {}: missing from {}", n, source));
      continue;
    }
    LevelReader reader(n, out.errors);
    out.levels[static_cast<size_t>(n - 1)] = reader.read(list[static_cast<size_t>(n - 1)]);
  }
  return out;
}

LoadResult load(const std::filesystem::path& file) {
  auto fail = [&](std::string what) {
    LoadResult out;
    out.levels.resize(kLevelCount);
    out.errors.push_back(fmt::format("{}: {}", file.string(), what));
    return out;
  };
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return fail("cannot read the level file (no such file)");
  auto size = std::filesystem::file_size(file, ec);
  if (ec) return fail("cannot read the level file (" + ec.message() + ")");
  if (size > kMaxFileBytes) return fail(fmt::format("{} bytes is too large for a level file", size));
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot read the level file");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail("cannot read the level file");
  return parse(text, file.string());
}

std::filesystem::path default_levels_file() {
  return eng::find_data_file("levels", "levels.json",
                             std::filesystem::path(LONGSHOT_SOURCE_DIR) / "content" / "levels");
}

}  // namespace content::levels
