// A 64-bit running hash (FNV-1a) of scene state, for determinism checks:
// two runs with the same seed and input must end with the same hash.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

class StateHasher {
 public:
  void bytes(const void* data, size_t size) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
      hash_ ^= p[i];
      hash_ *= 0x100000001b3ull;
    }
  }
  template <class T>
    requires std::is_arithmetic_v<T> || std::is_enum_v<T>
  void add(T value) {
    bytes(&value, sizeof value);
  }
  void add(std::string_view s) {
    add(s.size());
    bytes(s.data(), s.size());
  }
  void add(glm::vec3 v) { add(v.x), add(v.y), add(v.z); }
  void add(glm::quat q) { add(q.x), add(q.y), add(q.z), add(q.w); }

  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace eng
