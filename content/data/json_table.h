// What the game's JSON tables (weapons.json, vehicles.json) share: the file
// read whole up to a size, a list of entries each under a name of its own,
// and the store fields of a thing the player unlocks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/data/unlock.h"

namespace content::data {

using json = nlohmann::json;

inline constexpr std::uintmax_t kMaxFileBytes = 1u << 20;
inline constexpr double kMaxPrice = 1000000;

// The file's text; nothing, with a line in `errors`, when it cannot be read
// or is larger than a `what` file ("weapon", "vehicle") may be.
std::optional<std::string> read_file(const std::filesystem::path& file, std::string_view what,
                                     std::vector<std::string>& errors);

// Calls `entry` with each entry of the list `list_key` of the document
// `text` that is an object with a name; a line in `errors` for a document
// that is not JSON or has no such list, and for an entry without a name.
void for_each_named(std::string_view text, std::string_view source, std::string_view list_key,
                    std::vector<std::string>& errors,
                    const std::function<void(const json& entry, const std::string& name)>& entry);

// for_each_named() with a `Reader(source, name, errors)` for each entry:
// its read(entry) result goes into `records` unless the name is already
// there (the first entry of a name is kept, and the second told so).
template <class Reader, class Record>
void read_named(std::string_view text, std::string_view source, std::string_view list_key,
                std::vector<std::string>& errors, std::vector<Record>& records) {
  for_each_named(text, source, list_key, errors, [&](const json& entry, const std::string& name) {
    Reader reader(source, name, errors);
    const bool seen = std::any_of(records.begin(), records.end(),
                                  [&](const Record& r) { return r.name == name; });
    if (seen)
      reader.fail("name", "is listed twice: the first entry is kept");
    else if (auto r = reader.read(entry))
      records.push_back(std::move(*r));
  });
}

// "free", "coins" or "video"; nothing for anything else (kUnlockChoices).
std::optional<Unlock> unlock_from(const json& v);
inline constexpr const char* kUnlockChoices = "must be one of: free coins video";

// A whole number of coins from 1 to kMaxPrice; nothing (price_problem()
// says why) for anything else.
std::optional<float> price_from(const json& v);
std::string price_problem(const json& v);

}  // namespace content::data
