// A JSON-shaped mutator for the targets whose files are JSON. Byte flips
// mostly break the syntax, and the loader then stops at the parser; half of
// the mutations here instead parse the input, change one value (to an
// extreme number, another type, a copy of another value, a removal or a
// doubled array entry) and write it back, so the fuzzer spends its time in
// the loader's own checks. The other half are libFuzzer's own.
//
// Include it in exactly one file of a target: it defines the mutator hook.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

namespace fuzz::json_mutator {

using nlohmann::json;

inline void collect(json& node, std::vector<json*>& out) {
  out.push_back(&node);
  if (node.is_structured())
    for (auto& child : node) collect(child, out);
}

inline json extreme(std::mt19937& rng) {
  static const json values[] = {0,
                                -1,
                                1,
                                std::numeric_limits<int>::max(),
                                2147483648.0,
                                -2147483649.0,
                                1e9,
                                1e300,
                                -1e300,
                                1e-45,
                                0.5,
                                -0.0,
                                std::numeric_limits<std::uint64_t>::max(),
                                "",
                                "~",
                                std::string(300, 'x'),
                                nullptr,
                                true,
                                json::array(),
                                json::object()};
  return values[rng() % std::size(values)];
}

// One structured change somewhere in `doc`.
inline void mutate(json& doc, std::mt19937& rng) {
  std::vector<json*> nodes;
  collect(doc, nodes);
  json& node = *nodes[rng() % nodes.size()];
  switch (rng() % 5) {
    case 0:
    case 1:
      node = extreme(rng);
      break;
    case 2:  // another value of the file in its place
      node = *nodes[rng() % nodes.size()];
      break;
    case 3:  // a member or an entry gone
      if (node.is_object() && !node.empty()) {
        auto it = node.begin();
        std::advance(it, rng() % node.size());
        node.erase(it);
      } else if (node.is_array() && !node.empty()) {
        node.erase(node.begin() + static_cast<std::ptrdiff_t>(rng() % node.size()));
      }
      break;
    case 4:  // an entry doubled, or many of them: lists the game must bound
      if (node.is_array() && !node.empty()) {
        json copy = node[rng() % node.size()];
        std::size_t n = rng() % 4 == 0 ? 64 : 1;
        for (std::size_t i = 0; i < n; ++i) node.push_back(copy);
      }
      break;
  }
}

}  // namespace fuzz::json_mutator

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t max_size, unsigned int seed) {
  using namespace fuzz::json_mutator;
  std::mt19937 rng(seed);
  if (rng() % 2 == 0) {
    json doc = json::parse(data, data + size, nullptr, false);
    if (!doc.is_discarded()) {
      mutate(doc, rng);
      const std::string text = doc.dump(rng() % 2 == 0 ? -1 : 1);
      if (text.size() <= max_size) {
        std::memcpy(data, text.data(), text.size());
        return text.size();
      }
    }
  }
  return LLVMFuzzerMutate(data, size, max_size);
}
