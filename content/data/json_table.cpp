/*
 * Reads a JSON table in steps that report trouble as lines in `errors`. read_file() checks the
 * size and loads the text, for_each_named() parses it and hands on each entry that has a name, and
 * the small converters turn an entry's store fields into values. An entry without a name is
 * skipped and the ones after it are still read.
 */
#include "content/data/json_table.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace content::data {

std::optional<std::string> read_file(const std::filesystem::path& file, std::string_view what,
                                     std::vector<std::string>& errors) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    errors.push_back(fmt::format("{}: cannot be read ({})", file.string(), ec.message()));
    return std::nullopt;
  }
  if (size > kMaxFileBytes) {
    errors.push_back(
        fmt::format("{}: too large for a {} file ({} bytes)", file.string(), what, size));
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that would not open has its fail bit set without the end-of-file bit; without this test
  // it would pass as an empty text.
  if (!in && !in.eof()) {
    errors.push_back(fmt::format("{}: cannot be read", file.string()));
    return std::nullopt;
  }
  return text;
}

void for_each_named(std::string_view text, std::string_view source, std::string_view list_key,
                    std::vector<std::string>& errors,
                    const std::function<void(const json& entry, const std::string& name)>& entry) {
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) {
    errors.push_back(fmt::format("{}: not valid JSON", source));
    return;
  }
  const std::string key(list_key);
  // The key is looked for first because [] on a document that is not const would add a missing key
  // as null.
  const json* list = doc.is_object() && doc.contains(key) ? &doc[key] : nullptr;
  if (!list || !list->is_array()) {
    errors.push_back(fmt::format("{}: needs a list \"{}\"", source, key));
    return;
  }
  for (size_t i = 0; i < list->size(); ++i) {
    const json& e = (*list)[i];
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string() ||
        e["name"].get_ref<const std::string&>().empty()) {
      errors.push_back(fmt::format("{}: {}[{}] needs a \"name\"", source, key, i));
      continue;
    }
    entry(e, e["name"].get<std::string>());
  }
}

std::optional<Unlock> unlock_from(const json& v) {
  const std::string* s = v.is_string() ? &v.get_ref<const std::string&>() : nullptr;
  if (s && *s == "free") return Unlock::Free;
  if (s && *s == "coins") return Unlock::Coins;
  if (s && *s == "video") return Unlock::Video;
  return std::nullopt;
}

std::optional<float> price_from(const json& v) {
  // Anything but a number becomes NAN and fails the same test as a bad number: 3.0 passes as 3,
  // while 2.5, 0 and "3" are refused.
  const double d = v.is_number() ? v.get<double>() : NAN;
  if (!std::isfinite(d) || d != std::floor(d) || d < 1 || d > kMaxPrice) return std::nullopt;
  return static_cast<float>(d);
}

std::string price_problem(const json& v) {
  return fmt::format("must be a whole number of coins from 1 to {} (found {})", kMaxPrice,
                     v.dump());
}

}  // namespace content::data
