// What the crash writer puts in the store for generation N, shared by the
// writer (tests/helpers/prefs_crash_writer.cpp) and the test that kills it.
// Every key of a generation is derived from N, so a store holding anything
// but exactly one whole generation is caught.
#pragma once

#include <fmt/format.h>

#include <string>

#include "engine/prefs/prefs_store.h"

namespace prefs_crash {

constexpr int kIntKeys = 12;

inline std::string int_key(int i) {
  return fmt::format("int/{}", i);
}
// Lengths vary so the rows spread over several pages, some of them overflow.
inline std::string long_value(int gen) {
  return fmt::format("gen-{}-", gen) +
         std::string((gen % 7) * 1500, static_cast<char>('a' + gen % 26));
}

inline void write_generation(eng::PrefsStore& s, int gen) {
  // Every fifth generation starts from scratch: the clear and the rewrite
  // must land in one commit.
  if (gen % 5 == 0) s.delete_all();
  s.delete_key("noise");
  s.set_int("gen", gen);
  for (int i = 0; i < kIntKeys; ++i) s.set_int(int_key(i), gen * 100 + i);
  s.set_float("half", static_cast<float>(gen) * 0.5f);
  s.set_string("long", long_value(gen));
  s.set_string("ключ/鍵", std::to_string(gen));
  if (gen % 2 == 1) {
    s.set_int("odd", gen);
  } else {
    s.delete_key("odd");
  }
}

// Written after a flush and never flushed: the next generation overwrites
// all of it before its own flush.
inline void write_noise(eng::PrefsStore& s, int gen) {
  s.set_string("gen", "noise");
  s.set_float(int_key(3), -1.0f);
  s.delete_key("half");
  s.set_int("long", -gen);
  s.set_string("noise", std::string(5000, 'n'));
  s.set_int("odd", -gen);
}

// Empty when the store holds exactly generation `gen` (0: nothing written
// yet), else what is off.
inline std::string check_generation(const eng::PrefsStore& s, int gen) {
  std::string off;
  auto expect = [&](bool ok, const std::string& what) {
    if (!ok) off += what + "; ";
  };
  expect(!s.has_key("noise"), "noise key present");
  if (gen == 0) {
    for (const char* key : {"gen", "half", "long", "ключ/鍵", "odd"}) {
      expect(!s.has_key(key), fmt::format("'{}' present before any flush", key));
    }
    return off;
  }
  expect(s.get_int("gen", -1) == gen, "gen");
  for (int i = 0; i < kIntKeys; ++i) {
    expect(s.get_int(int_key(i), -1) == gen * 100 + i, int_key(i));
  }
  expect(s.get_float("half", -1.0f) == static_cast<float>(gen) * 0.5f, "half");
  expect(s.get_string("long") == long_value(gen), "long");
  expect(s.get_string("ключ/鍵") == std::to_string(gen), "unicode key");
  if (gen % 2 == 1) {
    expect(s.get_int("odd", -1) == gen, "odd");
  } else {
    expect(!s.has_key("odd"), "odd present on an even generation");
  }
  return off;
}

}  // namespace prefs_crash
