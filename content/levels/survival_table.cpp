/*
 * Turns the text of a survival levels file into checked level records, or into error lines naming
 * what was wrong. load hands the file's text to parse, which makes a fresh Reader for each entry
 * and passes it to ReadLevel. The Reader holds the first error of its entry, and once that is set
 * its getters give back fallbacks, so ReadLevel must ask failed() before it trusts what it read. A
 * refused entry leaves an empty slot and one error, and the entries after it are still read. One
 * table of kinds serves both the reading of words and the lookups from kind to word or sound.
 */
#include "content/levels/survival_table.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/data_files.h"
#include "game/common/AnimalKinds.h"

namespace content::survival {
namespace {

using json = nlohmann::json;
using K = SurvivalKind;

constexpr float kMapEdge = 250.0f;

// The word is what the file writes and error messages repeat; the sound is a separate key because
// the two can differ, as "LionSV" and "Lion" do.
struct KindNames {
  K kind;
  const char* word;
  const char* sound;
};
// kind_word and sound_key index this by the enum's value while KindOfWord searches it, so the
// entry at position i must be the kind whose value is i. A new or moved enum value needs the same
// change here.
constexpr KindNames kKindNames[kSurvivalKindCount] = {
    {K::Deer, "Gazelle", "Gazelle"},    {K::Giraffe, "Giraffe", "Giraffe"},
    {K::Zebra, "Zebra", "Zebra"},       {K::Lion, "LionSV", "Lion"},
    {K::Lioness, "lioness", "lioness"}, {K::Cheetah, "cheetah", "cheetah"},
    {K::Tiger, "Tiger", "Tiger"},       {K::Buffalo, "Buffalo", "Buffalo"},
    {K::Hippo, "Hippo", "Hippo"},       {K::Elephant, "Elephant", "Elephant"},
    {K::Hyena, "Hyena", "Hyena"},       {K::Gorilla, "Gorilla", "Gorilla"},
    {K::Stego, "stego", "Stego"},       {K::Dino, "Dino", "Dino"},
};

// One level's reading: the first problem found refuses it.
class Reader {
 public:
  Reader(std::string_view source, int level) : source_(source), level_(level) {}

  // An empty error_ is the only sign of success; fail always writes at least the source and level,
  // so a recorded failure is never empty.
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

  // Later calls do nothing, so the error kept is the root cause and not a follow-on, such as an
  // empty walker word after a missing "walker".
  void fail(const std::string& field, const std::string& what) {
    if (failed()) return;
    std::ostringstream out;
    out << source_ << ": level " << level_ << ": " << field << ": " << what;
    error_ = out.str();
  }

  // `field` is the path in front of the key, ending in a dot or empty: "objectives[0]." and "msg"
  // are reported as "objectives[0].msg". Optional covers only an absent key; one present with null
  // or a wrong type still fails in the getter. The pointer leads into the parsed document and
  // lasts as long as that does.
  const json* member(const json& o, const std::string& key, const std::string& field,
                     bool required = true) {
    if (failed()) return nullptr;
    auto it = o.find(key);
    if (it == o.end()) {
      if (required) fail(field + key, "missing");
      return nullptr;
    }
    return &*it;
  }

  int integer(const json& o, const std::string& key, const std::string& field, int lo, int hi) {
    const json* v = member(o, key, field);
    if (!v) return lo;
    // A number written 5.0 is refused too, since the JSON library holds it as floating point.
    if (!v->is_number_integer()) {
      fail(field + key, "not a whole number");
      return lo;
    }
    // Compared at full width before narrowing: 4294967297 cast straight to a 32-bit int would
    // become 1 and pass.
    const auto n = v->get<long long>();
    if (n < lo || n > hi) {
      fail(field + key, "outside " + std::to_string(lo) + ".." + std::to_string(hi));
      return lo;
    }
    return static_cast<int>(n);
  }

  float number(const json& o, const std::string& key, const std::string& field, float lo, float hi,
               bool required = true, float fallback = 0.0f) {
    const json* v = member(o, key, field, required);
    if (!v) return fallback;
    if (!v->is_number()) {
      fail(field + key, "not a number");
      return fallback;
    }
    const double d = v->get<double>();
    if (!std::isfinite(d) || d < lo || d > hi) {
      std::ostringstream range;
      range << "outside " << lo << ".." << hi;
      fail(field + key, range.str());
      return fallback;
    }
    return static_cast<float>(d);
  }

  std::string text(const json& o, const std::string& key, const std::string& field,
                   bool required = true) {
    const json* v = member(o, key, field, required);
    if (!v) return {};
    if (!v->is_string()) {
      fail(field + key, "not a text");
      return {};
    }
    return v->get<std::string>();
  }

  // Null stands for both an absent optional list and a failure, so callers test the pointer before
  // looping and failed() afterwards.
  const json* array(const json& o, const std::string& key, const std::string& field, size_t lo,
                    size_t hi, bool required = true) {
    const json* v = member(o, key, field, required);
    if (!v) return nullptr;
    if (!v->is_array()) {
      fail(field + key, "not a list");
      return nullptr;
    }
    if (v->size() < lo || v->size() > hi) {
      fail(field + key, "needs " + std::to_string(lo) + " to " + std::to_string(hi) + " entries");
      return nullptr;
    }
    return v;
  }

  SpawnAt at(const json& o, const std::string& field) {
    SpawnAt p;
    p.x = number(o, "x", field, -kMapEdge, kMapEdge);
    p.z = number(o, "z", field, -kMapEdge, kMapEdge);
    return p;
  }

 private:
  std::string source_;
  int level_;
  std::string error_;
};

// The match is exact and case counts: "lioness" is a kind, "Lioness" is not.
std::optional<K> KindOfWord(const std::string& word) {
  for (const KindNames& k : kKindNames)
    if (word == k.word) return k.kind;
  return std::nullopt;
}

std::optional<SurvivalLevel> ReadLevel(Reader& r, const json& entry, int n) {
  SurvivalLevel level;
  if (!entry.is_object()) {
    r.fail("entry", "not an object");
    return std::nullopt;
  }
  // With both bounds at n, the number written in the entry must agree with its place in the list:
  // the third entry must say 3.
  level.level = r.integer(entry, "level", "", n, n);
  level.detail = r.text(entry, "detail", "", false);
  level.time_minutes = r.integer(entry, "minutes", "", 1, kMaxMinutes);
  if (const json* start = r.member(entry, "start", "")) {
    if (!start->is_object()) r.fail("start", "not an object");
    if (!r.failed()) {
      level.player_start = r.at(*start, "start.");
      level.player_yaw = r.number(*start, "yaw", "start.", -360.0f, 360.0f, false);
    }
  }
  const json* objectives = r.array(entry, "objectives", "", 1, kMaxObjectives);
  // Running total over the whole level, compared with kMaxAnimals at the end.
  int animals = 0;
  // The most of each kind an earlier objective made the hunter kill.
  std::map<K, int> killedBefore;
  for (size_t i = 0; objectives && i < objectives->size() && !r.failed(); ++i) {
    const json& o = (*objectives)[i];
    const std::string field = "objectives[" + std::to_string(i) + "].";
    if (!o.is_object()) {
      r.fail(field, "not an object");
      break;
    }
    Objective objective;
    objective.msg = r.text(o, "msg", field);
    if (!r.failed() && objective.msg.empty()) r.fail(field + "msg", "empty");
    objective.intro_seconds = r.number(o, "intro_seconds", field, 0.0f, 30.0f, false);
    const json* targets = r.array(o, "targets", field, 1, kMaxKinds);
    for (size_t t = 0; targets && t < targets->size() && !r.failed(); ++t) {
      const json& e = (*targets)[t];
      const std::string tf = field + "targets[" + std::to_string(t) + "].";
      if (!e.is_object()) {
        r.fail(tf, "not an object");
        break;
      }
      const std::string word = r.text(e, "kind", tf);
      const std::optional<K> kind = KindOfWord(word);
      if (!r.failed() && !kind) r.fail(tf + "kind", "'" + word + "' is no kind word");
      const int count = r.integer(e, "count", tf, 1, kMaxTarget);
      // An unknown word has set the failure by now, so past this point `kind` holds a value.
      if (r.failed()) break;
      for (const Target& before : objective.targets)
        if (before.kind == *kind) r.fail(tf + "kind", "'" + word + "' twice");
      objective.targets.push_back({*kind, count});
    }
    // The list must be present but may be empty, for an objective that earlier kills already meet.
    const json* list = r.array(o, "animals", field, 0, kMaxAnimals);
    for (size_t a = 0; list && a < list->size() && !r.failed(); ++a) {
      const json& e = (*list)[a];
      const std::string af = field + "animals[" + std::to_string(a) + "].";
      if (!e.is_object()) {
        r.fail(af, "not an object");
        break;
      }
      FleshAnimal animal;
      const std::string word = r.text(e, "kind", af);
      const std::optional<K> kind = KindOfWord(word);
      if (!r.failed() && !kind) r.fail(af + "kind", "'" + word + "' is no kind word");
      const std::string walker = r.text(e, "walker", af);
      if (walker == "patrol")
        animal.walker = Walker::Patrol;
      else if (walker == "flee")
        animal.walker = Walker::Flee;
      else if (walker == "walk")
        animal.walker = Walker::Walk;
      else
        r.fail(af + "walker", "'" + walker + "' is not patrol, flee or walk");
      animal.at = r.at(e, af);
      if (r.failed()) break;
      animal.kind = *kind;
      objective.animals.push_back(animal);
    }
    if (r.failed()) break;
    animals += static_cast<int>(objective.animals.size());
    // Playable: every target can be met with this objective's animals and
    // the kills the earlier ones asked for.
    for (const Target& t : objective.targets) {
      const int own =
          static_cast<int>(std::count_if(objective.animals.begin(), objective.animals.end(),
                                         [&](const FleshAnimal& a) { return a.kind == t.kind; }));
      // Only kills an earlier objective demanded are counted, not all the animals it brought. If
      // the first wants 2 zebras and brings 3, a second bringing 2 may want 4 (2 + 2) but not 5.
      if (own + killedBefore[t.kind] < t.count)
        r.fail(field + "targets", std::to_string(t.count) + " " + std::string(kind_word(t.kind)) +
                                      " wanted, " + std::to_string(own + killedBefore[t.kind]) +
                                      " to be had");
    }
    for (const Target& t : objective.targets)
      killedBefore[t.kind] = std::max(killedBefore[t.kind], t.count);
    level.objectives.push_back(std::move(objective));
  }
  const json* shared = r.array(entry, "shared", "", 0, 8, false);
  for (size_t s = 0; shared && s < shared->size() && !r.failed(); ++s) {
    const json& e = (*shared)[s];
    const std::string sf = "shared[" + std::to_string(s) + "].";
    if (!e.is_object()) {
      r.fail(sf, "not an object");
      break;
    }
    const std::string name = r.text(e, "kind", sf);
    // Shared animals are named by AnimalName, not by the kind words of the table above.
    const std::optional<AnimalName> kind = animal_name_from_string(name);
    if (!r.failed() && (!kind || !AnimalKindOf(*kind)))
      r.fail(sf + "kind", "'" + name + "' is no animal of the hunt");
    SharedPanelAnimal animal;
    animal.at = r.at(e, sf);
    if (r.failed()) break;
    animal.kind = *kind;
    level.shared.push_back(animal);
  }
  animals += static_cast<int>(level.shared.size());
  // Each list was held to kMaxAnimals alone; this holds their sum to it. Five objectives of 10
  // animals pass one by one, but their 50 exceed 48.
  if (!r.failed() && animals > kMaxAnimals)
    r.fail("animals", "more than " + std::to_string(kMaxAnimals) + " in the level");
  if (r.failed()) return std::nullopt;
  return level;
}

}  // namespace

// The view points at a string literal and stays valid for the whole run. `kind` must be a real
// enumerator, as the index is not checked.
std::string_view kind_word(SurvivalKind kind) {
  return kKindNames[static_cast<int>(kind)].word;
}

std::string_view sound_key(SurvivalKind kind) {
  return kKindNames[static_cast<int>(kind)].sound;
}

LoadResult parse(std::string_view text, std::string_view source) {
  LoadResult out;
  // With exceptions off, bad text comes back as a discarded value, tested next.
  json root = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) {
    out.errors.push_back(std::string(source) + ": not valid JSON");
    return out;
  }
  if (!root.is_object() || !root.contains("levels") || !root["levels"].is_array()) {
    out.errors.push_back(std::string(source) + ": no list of levels");
    return out;
  }
  const json& levels = root["levels"];
  if (levels.size() > static_cast<size_t>(kMaxLevels)) {
    out.errors.push_back(std::string(source) + ": more than " + std::to_string(kMaxLevels) +
                         " levels");
    return out;
  }
  for (size_t i = 0; i < levels.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    Reader r(source, n);
    // Pushed even when empty, so that slot i stays level i + 1 after a refusal.
    out.levels.push_back(ReadLevel(r, levels[i], n));
    if (r.failed()) out.errors.push_back(r.error());
  }
  return out;
}

LoadResult load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    LoadResult out;
    out.errors.push_back(file.string() + ": cannot be read");
    return out;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str(), file.string());
}

std::filesystem::path default_survival_file() {
  return eng::find_data_file("levels", "survival.json",
                             std::filesystem::path(LONGSHOT_SOURCE_DIR) / "content" / "levels");
}

}  // namespace content::survival
