/*
 * These tests drive PrefsStore against real files in a temporary directory. Typically a test
 * writes through one store, flushes it or lets it go out of scope, then opens another on the same
 * directory and compares what comes back, so both the in-memory view and the file are checked.
 * Tests of bad input plant a file with write_bytes or sql before the open and then look at what
 * was moved aside, what was left alone and what was logged. The fixture captures the log for the
 * whole test, so it has to be cleared just before a step whose messages are counted. Tests that
 * expect a store without a file call PrefsStore::open themselves, because the fixture's open()
 * expects a persistent one.
 */
#include "engine/prefs/prefs_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/log.h"
#include "support/temp_dir.h"
#include "tests/engine/prefs/store_files.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
using store_files::read_bytes;
using store_files::sql;
using store_files::write_bytes;
using Value = std::variant<int, float, std::string>;

fs::path with_suffix(fs::path p, const char* suffix) {
  // Appending with += adds no separator, so "prefs.sqlite" plus "-wal" names a sibling file;
  // operator/ would name a child of it.
  return p += suffix;
}

std::string random_bytes(std::size_t n, unsigned seed) {
  // The standard fixes the output of mt19937 for a given seed, so the same n and seed give the
  // same damage on every run.
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xff);
  return s;
}

// prefs.sqlite.corrupt-YYYYMMDDTHHMMSSZ, maybe followed by -N.
bool is_aside_name(std::string_view name) {
  // An empty string does not count as digits, which is what rejects a name ending in a bare "-"
  // below.
  auto digits = [](std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const std::string_view prefix = "prefs.sqlite.corrupt-";
  // substr clamps the length, so a name shorter than the prefix compares unequal instead of
  // throwing.
  if (name.substr(0, prefix.size()) != prefix) return false;
  const std::string_view stamp = name.substr(prefix.size());
  // The stamp takes 16 characters: date digits at 0 to 7, 'T' at 8, time digits at 9 to 14, 'Z' at
  // 15. The size test has to come first, since the indexing after it would run past a shorter
  // name.
  if (stamp.size() < 16 || !digits(stamp.substr(0, 8)) || stamp[8] != 'T' ||
      !digits(stamp.substr(9, 6)) || stamp[15] != 'Z') {
    return false;
  }
  // What follows the stamp may be empty or "-2", but not "-wal" or "-shm", so a companion file
  // never passes for the moved database itself.
  const std::string_view rest = stamp.substr(16);
  return rest.empty() || (rest[0] == '-' && digits(rest.substr(1)));
}

// Runs SQL on a file with a connection of our own, outside the store.
class PrefsStoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<PrefsStore> open() {
    auto store = PrefsStore::open(dir_);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(store->persistent());
    return store;
  }
  fs::path file() const { return dir_ / "prefs.sqlite"; }

  // Files the store moved aside, sorted by name.
  std::vector<fs::path> aside_files() const {
    // Companion files such as "-wal" and "-shm" are included here. Directory order is unspecified,
    // and sorting puts a base name ahead of the same name with a suffix, so callers can take
    // element 0 as the database.
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_)) {
      if (e.path().filename().string().rfind("prefs.sqlite.corrupt-", 0) == 0) {
        out.push_back(e.path());
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  test::TempDir tmp_{"longshot-prefs"};
  // Members are initialised in declaration order, so this has to stay below tmp_, whose path it
  // copies.
  fs::path dir_ = tmp_.path();
  LogCapture log_;
};

// Checks that `key` holds exactly `want`, and that reads of the other two
// types give their defaults.
void expect_holds(const PrefsStore& store, const std::string& key, const Value& want) {
  // The key is cut to 40 bytes because one case uses a key of the maximum length, which would
  // flood the failure output.
  SCOPED_TRACE("key '" + key.substr(0, 40) + "'");
  // A failed ASSERT leaves only this helper; the calling test carries on with its next key.
  ASSERT_TRUE(store.has_key(key));
  if (const int* i = std::get_if<int>(&want)) {
    // The defaults -99, 42.5 and "dflt" are not used as stored values by the callers, so getting
    // one back means the store found no value of that type. That also tells a stored empty string
    // from a missing one.
    EXPECT_EQ(store.get_int(key, -99), *i);
    EXPECT_EQ(store.get_float(key, 42.5f), 42.5f);
    EXPECT_EQ(store.get_string(key, "dflt"), "dflt");
  } else if (const float* f = std::get_if<float>(&want)) {
    float got = store.get_float(key, 42.5f);
    // NaN compares unequal even to itself, so only the fact that it is a NaN is checked, not its
    // payload bits.
    if (std::isnan(*f)) {
      EXPECT_TRUE(std::isnan(got));
    } else {
      // Comparing bits catches a lost sign on zero: 0.0f == -0.0f is true, but the patterns are
      // 0x00000000 and 0x80000000.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(*f))
          << got << " vs " << *f;
    }
    EXPECT_EQ(store.get_int(key, -99), -99);
    EXPECT_EQ(store.get_string(key, "dflt"), "dflt");
  } else {
    EXPECT_EQ(store.get_string(key, "dflt"), std::get<std::string>(want));
    EXPECT_EQ(store.get_int(key, -99), -99);
    EXPECT_EQ(store.get_float(key, 42.5f), 42.5f);
  }
}

// Picks the setter from the type the variant holds, so one table of cases can cover all three
// types. The result is the setter's own: false when the write is refused.
bool set(PrefsStore& store, const std::string& key, const Value& v) {
  if (const int* i = std::get_if<int>(&v)) return store.set_int(key, *i);
  if (const float* f = std::get_if<float>(&v)) return store.set_float(key, *f);
  return store.set_string(key, std::get<std::string>(v));
}

TEST_F(PrefsStoreTest, MissingKeysGiveDefaults) {
  auto store = PrefsStore::open_in_memory();
  EXPECT_FALSE(store->persistent());
  EXPECT_TRUE(store->file().empty());
  EXPECT_FALSE(store->has_key("TotalCoins"));
  EXPECT_EQ(store->get_int("TotalCoins"), 0);
  EXPECT_EQ(store->get_int("TotalCoins", 250), 250);
  EXPECT_EQ(store->get_float("Sensitivity"), 0.0f);
  EXPECT_EQ(store->get_float("Sensitivity", 1.5f), 1.5f);
  EXPECT_EQ(store->get_string("PlayerName"), "");
  EXPECT_EQ(store->get_string("PlayerName", "Hunter"), "Hunter");

  ASSERT_TRUE(store->set_int("TotalCoins", 10));
  store->delete_key("TotalCoins");
  EXPECT_FALSE(store->has_key("TotalCoins"));
  EXPECT_EQ(store->get_int("TotalCoins", 250), 250);
}

// Every value reads back exactly, at once and after a reopen; keys are exact
// bytes (case, spaces, NULs, any UTF-8).
TEST_F(PrefsStoreTest, ValuesRoundTripExactly) {
  const float inf = std::numeric_limits<float>::infinity();
  // Keys and strings with embedded NULs are built with an explicit length, since construction from
  // a plain literal would stop at the first NUL. "nul" is stored beside "nul\0key" so that a key
  // cut at its NUL would collide with it. The longest key and string sit exactly on the limits,
  // which are inclusive; OversizedOrEmptyWritesAreRefused tries one byte more.
  const std::vector<std::pair<std::string, Value>> cases = {
      {"TotalCoins", 1234},
      {"Zero", 0},
      {"IntMin", std::numeric_limits<int>::min()},
      {"IntMax", std::numeric_limits<int>::max()},
      {"coins", 1},
      {"Coins", 2},
      {"COINS", 3},
      {"Coins ", 4},
      {" Coins", 5},
      {"Sensitivity", 0.1f},
      {"FloatZero", 0.0f},
      {"NegZero", -0.0f},
      {"Inf", inf},
      {"NegInf", -inf},
      {"NaN", std::numeric_limits<float>::quiet_NaN()},
      {"Denormal", std::numeric_limits<float>::denorm_min()},
      {"FloatMax", std::numeric_limits<float>::max()},
      {"FloatLowest", std::numeric_limits<float>::lowest()},
      {"PlayerName", std::string("Hunter")},
      {"EmptyString", std::string()},
      {std::string("nul\0key", 7), std::string("a\0b\0", 4)},
      {"nul", std::string("prefix of the key above")},
      {"ключ/鍵/🦌", std::string("значение 🎯\n\t\"quoted\"")},
      {std::string(PrefsStore::kMaxKeyBytes, 'k'), std::string("longest key")},
      {"BigString", std::string(PrefsStore::kMaxStringBytes, 'x')},
  };
  {
    auto store = open();
    // All keys are written before any is read, so if "coins", "Coins" and "Coins " shared a slot,
    // the later write would spoil the earlier one's check.
    for (const auto& [key, value] : cases) ASSERT_TRUE(set(*store, key, value)) << key;
    for (const auto& [key, value] : cases) expect_holds(*store, key, value);
    ASSERT_TRUE(store->flush());
  }
  auto store = open();
  for (const auto& [key, value] : cases) expect_holds(*store, key, value);
  EXPECT_FALSE(store->has_key("coinS"));
  EXPECT_EQ(log_.count(LogLevel::Error) + log_.count(LogLevel::Warning), 0);
}

TEST_F(PrefsStoreTest, WritingAnotherTypeReplacesTheKey) {
  {
    auto store = open();
    ASSERT_TRUE(store->set_float("TotalCoins", 12.5f));
    EXPECT_EQ(store->get_int("TotalCoins", -1), -1);  // no conversion
    ASSERT_TRUE(store->set_int("TotalCoins", 3));
    expect_holds(*store, "TotalCoins", 3);
    ASSERT_TRUE(store->set_string("TotalCoins", "three"));
    expect_holds(*store, "TotalCoins", std::string("three"));

    // Same bits, other type: still a change.
    ASSERT_TRUE(store->set_float("Volume", 0.0f));
    ASSERT_TRUE(store->set_int("Volume", 0));
    expect_holds(*store, "Volume", 0);
    ASSERT_TRUE(store->flush());
    ASSERT_TRUE(store->set_int("Volume", 0));  // unchanged
    // This last change is left to the destructor. The file holds int 0 from the flush, so the
    // reopen below finds a float only if the change of type was written too.
    ASSERT_TRUE(store->set_float("Volume", 0.0f));
  }
  auto store = open();
  expect_holds(*store, "TotalCoins", std::string("three"));
  expect_holds(*store, "Volume", 0.0f);
}

TEST_F(PrefsStoreTest, OnlyFlushedChangesReachTheFile) {
  auto writer = open();
  ASSERT_TRUE(writer->set_int("Level", 3));
  ASSERT_TRUE(writer->set_string("Rifle", "Marksman"));
  ASSERT_TRUE(writer->flush());
  ASSERT_TRUE(writer->set_int("Level", 4));
  ASSERT_TRUE(writer->set_int("Unflushed", 1));
  writer->delete_key("Rifle");

  // A second store on the same file sees the file, not the writer's memory.
  {
    // The writer is still open here with three pending changes, so this also shows that two stores
    // can have the same file open at once.
    auto reader = open();
    EXPECT_EQ(reader->get_int("Level"), 3);
    EXPECT_EQ(reader->get_string("Rifle"), "Marksman");
    EXPECT_FALSE(reader->has_key("Unflushed"));
  }
  writer.reset();  // the destructor flushes

  // The three pending changes have now landed together: Level went from 3 to 4, Unflushed appeared
  // and Rifle is gone.
  auto store = open();
  EXPECT_EQ(store->get_int("Level"), 4);
  EXPECT_EQ(store->get_int("Unflushed"), 1);
  EXPECT_FALSE(store->has_key("Rifle"));
}

TEST_F(PrefsStoreTest, DeletionsPersist) {
  {
    auto store = open();
    for (const char* key : {"A", "B", "C"}) ASSERT_TRUE(store->set_int(key, 1));
    ASSERT_TRUE(store->flush());
    // No flush follows, so the clearing reaches the file only through the destructor at the end of
    // this block.
    store->delete_all();
    EXPECT_FALSE(store->has_key("A"));
  }
  {
    auto store = open();
    EXPECT_FALSE(store->has_key("A"));
    EXPECT_FALSE(store->has_key("B"));
    EXPECT_FALSE(store->has_key("C"));

    // delete_all then writes in the same flush: only the writes remain.
    ASSERT_TRUE(store->set_int("Old", 1));
    ASSERT_TRUE(store->set_int("Gone", 1));
    ASSERT_TRUE(store->flush());
    // The file holds Old=1 and Gone=1 at this point. Operations apply in order and the last one on
    // a key wins: New goes 2, deleted, "two"; Gone goes 5, deleted. The flush must therefore leave
    // New="two" as the only row.
    store->delete_all();
    ASSERT_TRUE(store->set_int("New", 2));
    // A deleted key written again before the flush keeps the new value.
    store->delete_key("New");
    ASSERT_TRUE(store->set_string("New", "two"));
    ASSERT_TRUE(store->set_int("Gone", 5));
    store->delete_key("Gone");
    ASSERT_TRUE(store->flush());
  }
  auto store = open();
  EXPECT_FALSE(store->has_key("Old"));
  EXPECT_FALSE(store->has_key("Gone"));
  expect_holds(*store, "New", std::string("two"));
}

TEST_F(PrefsStoreTest, InjectionShapedKeysAndValuesAreJustData) {
  // Besides quotes and comment marks, the list has text shaped like SQLite parameters ("?1",
  // ":key") and like format strings, which would show up if a key were ever used as a statement or
  // a format.
  const std::vector<std::string> nasty = {
      "'); DROP TABLE prefs; --",
      "\" OR 1=1 --",
      "x'; DELETE FROM prefs; --",
      "'",
      "?1",
      ":key",
      "*/ /*",
      "%s%n{}{0}",
  };
  {
    auto store = open();
    ASSERT_TRUE(store->set_int("Canary", 7));
    for (std::size_t i = 0; i < nasty.size(); ++i) {
      // Each string serves once as a key and once as a value: entry i stores entry i+1, and the
      // last one wraps round to the first.
      ASSERT_TRUE(store->set_string(nasty[i], nasty[(i + 1) % nasty.size()]));
    }
    ASSERT_TRUE(store->set_int("' OR '1'='1", 1));
    ASSERT_TRUE(store->flush());
    // Pasted into a quoted WHERE clause, this key would make the condition true for every row and
    // delete Canary as well. The flush before it puts the row in the file, so the deletion has
    // something to remove there.
    store->delete_key("' OR '1'='1");
    ASSERT_TRUE(store->flush());
  }
  auto store = open();
  EXPECT_EQ(store->get_int("Canary"), 7);
  EXPECT_FALSE(store->has_key("' OR '1'='1"));
  for (std::size_t i = 0; i < nasty.size(); ++i) {
    EXPECT_EQ(store->get_string(nasty[i]), nasty[(i + 1) % nasty.size()]) << nasty[i];
  }
}

TEST_F(PrefsStoreTest, OversizedOrEmptyWritesAreRefused) {
  struct Case {
    const char* name;
    std::function<bool(PrefsStore&)> write;
  };
  // Several lambdas below capture this string by reference, so it has to outlive the table of
  // cases.
  const std::string long_key(PrefsStore::kMaxKeyBytes + 1, 'k');
  const std::vector<Case> cases = {
      {"empty key, int", [](PrefsStore& s) { return s.set_int("", 1); }},
      {"empty key, float", [](PrefsStore& s) { return s.set_float("", 1.0f); }},
      {"empty key, string", [](PrefsStore& s) { return s.set_string("", "v"); }},
      {"long key", [&](PrefsStore& s) { return s.set_int(long_key, 1); }},
      {"long key, string", [&](PrefsStore& s) { return s.set_string(long_key, "v"); }},
      {"big value",
       [](PrefsStore& s) {
         return s.set_string("Save", std::string(PrefsStore::kMaxStringBytes + 1, 'x'));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      auto store = open();
      // The cases share one directory, so each starts by clearing whatever the previous one left.
      store->delete_all();
      ASSERT_TRUE(store->set_string("Save", "old"));
      ASSERT_TRUE(store->flush());
      // Cleared so that the count of exactly one error below covers the refused write alone.
      log_.clear();
      EXPECT_FALSE(c.write(*store));
      EXPECT_EQ(log_.count(LogLevel::Error), 1);
      EXPECT_FALSE(store->has_key(""));
      EXPECT_FALSE(store->has_key(long_key));
      // A refused write must leave the earlier value alone, not truncate it or remove the key; the
      // reopen below checks the same for the file.
      EXPECT_EQ(store->get_string("Save"), "old");
    }
    auto store = open();
    EXPECT_EQ(store->get_string("Save"), "old");
    EXPECT_FALSE(store->has_key(long_key));
  }
}

TEST_F(PrefsStoreTest, UnreadableFileIsMovedAsideAndKept) {
  // A real store file with its table page smashed.
  std::string damaged;
  {
    auto store = open();
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(store->set_int("Key" + std::to_string(i), i));
  }
  // Read only after the block has closed the store, whose destructor writes the twenty keys.
  damaged = read_bytes(file());
  ASSERT_GE(damaged.size(), 2 * 4096u);
  // With 4096-byte pages, bytes 0 to 4095 are page 1, with the SQLite header and the schema, and
  // bytes 4096 to 8191 are page 2. Page 1 stays intact, so the file still looks like a database
  // until the table itself is read.
  damaged.replace(4096, 4096, random_bytes(4096, 7));
  fs::remove(file());

  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;  // writes the bad file
    std::optional<std::string> wal;             // also leaves a -wal next to it
  };
  const std::vector<Case> cases = {
      {"random bytes", [](const fs::path& f) { write_bytes(f, random_bytes(5000, 1)); }, {}},
      {"text file", [](const fs::path& f) { write_bytes(f, "volume=0.8\nname=Hunter\n"); }, {}},
      {"damaged store", [&](const fs::path& f) { write_bytes(f, damaged); }, {}},
      {"random bytes with a wal", [](const fs::path& f) { write_bytes(f, random_bytes(8192, 2)); },
       random_bytes(3000, 3)},
      {"prefs table of another layout",
       [](const fs::path& f) {
         sql(f, "CREATE TABLE prefs (name TEXT); INSERT INTO prefs VALUES ('x');");
       },
       {}},
      {"another program's database",
       [](const fs::path& f) { sql(f, "CREATE TABLE scores (name TEXT, points INTEGER);"); },
       {}},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<fs::path> leftovers;
    // Paths are collected first and removed afterwards, because whether a directory iterator
    // notices removals made during the walk is unspecified. Clearing the directory keeps the
    // previous case's moved files out of aside_files().
    for (const auto& e : fs::directory_iterator(dir_)) leftovers.push_back(e.path());
    for (const fs::path& p : leftovers) fs::remove(p);
    c.make(file());
    if (c.wal) write_bytes(with_suffix(file(), "-wal"), *c.wal);
    // Taken before the open, which moves the file away and puts a fresh one in its place.
    const std::string original = read_bytes(file());
    log_.clear();
    {
      auto store = open();
      EXPECT_TRUE(log_.contains("moved it to", LogLevel::Warning));
      EXPECT_FALSE(store->has_key("Key1"));
      ASSERT_TRUE(store->set_int("Fresh", 1));
    }
    // The file goes aside whole, with whatever SQLite kept next to it.
    auto aside = aside_files();
    ASSERT_GE(aside.size(), 1u);
    // Sorted order makes element 0 the database, and the loop below accepts only its "-shm" and
    // "-wal" as further entries. A second moved database would fail there.
    const fs::path base = aside[0];
    EXPECT_TRUE(is_aside_name(base.filename().string())) << base;
    EXPECT_EQ(read_bytes(base), original);
    for (std::size_t i = 1; i < aside.size(); ++i) {
      EXPECT_TRUE(aside[i] == with_suffix(base, "-shm") || aside[i] == with_suffix(base, "-wal"))
          << aside[i];
    }
    // SQLite finds a write-ahead log by the database's name plus "-wal", so the log has to move
    // under the new base name to stay paired with its file.
    if (c.wal) {
      EXPECT_EQ(read_bytes(with_suffix(base, "-wal")), *c.wal);
    }
    // The fresh file is a working store and the moved file stays put.
    log_.clear();
    auto store = open();
    EXPECT_EQ(store->get_int("Fresh"), 1);
    EXPECT_EQ(log_.count(LogLevel::Warning), 0);
    // The same list as before the second open: a file already moved aside is neither moved again
    // nor deleted.
    EXPECT_EQ(aside_files(), aside);
  }
}

TEST_F(PrefsStoreTest, RepeatedCorruptionKeepsEveryCopy) {
  write_bytes(file(), "first");
  // Opening moves the bad file aside, and reset() closes the fresh store so that the next write
  // can replace its file.
  open().reset();
  write_bytes(file(), "second");
  open().reset();
  auto aside = aside_files();
  // Both opens can fall within the same second, where the time stamp alone would give the two
  // copies one name. Two entries show that the second did not overwrite the first.
  ASSERT_EQ(aside.size(), 2u);
  std::vector<std::string> contents = {read_bytes(aside[0]), read_bytes(aside[1])};
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first", "second"}));
}

TEST_F(PrefsStoreTest, EmptyFileIsAFreshStore) {
  // SQLite treats a zero-length file as a new, empty database, so there is nothing to keep and no
  // reason to warn.
  write_bytes(file(), "");
  {
    auto store = open();
    ASSERT_TRUE(store->set_int("Level", 2));
  }
  EXPECT_TRUE(aside_files().empty());
  EXPECT_EQ(log_.count(LogLevel::Warning), 0);
  EXPECT_EQ(open()->get_int("Level"), 2);
}

TEST_F(PrefsStoreTest, FileFromANewerGameIsLeftAlone) {
  // A foreign prefs layout on its own gets a file moved aside, as the table in
  // UnreadableFileIsMovedAsideAndKept shows. Here user_version is set as well, and it has to take
  // precedence over the layout.
  sql(file(), "CREATE TABLE prefs (k, v, w, x); PRAGMA user_version = 7;");
  const std::string before = read_bytes(file());
  {
    auto store = PrefsStore::open(dir_);
    EXPECT_FALSE(store->persistent());
    EXPECT_TRUE(log_.contains("newer version", LogLevel::Warning));
    // Gives the store a pending change when it is destroyed, so the byte comparison below also
    // covers the destructor's flush.
    ASSERT_TRUE(store->set_int("Level", 2));
  }
  EXPECT_TRUE(aside_files().empty());
  EXPECT_EQ(read_bytes(file()), before);
}

TEST_F(PrefsStoreTest, UnusableDataDirFallsBackToMemory) {
  write_bytes(dir_ / "file", "not a directory");
  // The first path needs a directory created beneath a regular file, and the second is that file
  // itself; neither can hold a store.
  for (const fs::path& data_dir : {dir_ / "file" / "sub", dir_ / "file"}) {
    SCOPED_TRACE(data_dir.string());
    log_.clear();
    auto store = PrefsStore::open(data_dir);
    EXPECT_FALSE(store->persistent());
    EXPECT_TRUE(store->file().empty());
    EXPECT_TRUE(log_.contains("will not be saved", LogLevel::Warning));
    ASSERT_TRUE(store->set_int("Level", 2));
    EXPECT_EQ(store->get_int("Level"), 2);
    // With no file behind the store, flush() has nothing to write and reports success, so a true
    // result does not prove that anything was saved; persistent() tells the two apart.
    EXPECT_TRUE(store->flush());
    store->delete_key("Level");
    EXPECT_FALSE(store->has_key("Level"));
  }
  EXPECT_EQ(read_bytes(dir_ / "file"), "not a directory");
}

TEST_F(PrefsStoreTest, CreatesMissingDirectories) {
  const fs::path nested = dir_ / "a" / "b" / "c";
  {
    auto store = PrefsStore::open(nested);
    ASSERT_TRUE(store->persistent());
    EXPECT_EQ(store->file(), nested / "prefs.sqlite");
    ASSERT_TRUE(store->set_int("Level", 2));
  }
  EXPECT_TRUE(fs::is_regular_file(nested / "prefs.sqlite"));
  EXPECT_EQ(PrefsStore::open(nested)->get_int("Level"), 2);
}

TEST_F(PrefsStoreTest, FailedFlushKeepsChangesForTheNextOne) {
  auto store = open();
  ASSERT_TRUE(store->set_int("Coins", 5));
  ASSERT_TRUE(store->set_int("Doomed", 1));
  ASSERT_TRUE(store->flush());

  // Another connection (say a second copy of the game) holds the write lock.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, without writing anything, and holds it
  // until the ROLLBACK below.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  store->delete_all();
  ASSERT_TRUE(store->set_int("Coins", 6));
  ASSERT_TRUE(store->set_string("Name", "Hunter"));
  EXPECT_FALSE(store->flush());
  EXPECT_TRUE(log_.contains("could not save", LogLevel::Error));
  // Reads come from memory, so the session sees its own changes although the file still has
  // Coins=5 and Doomed=1.
  EXPECT_EQ(store->get_int("Coins"), 6);
  EXPECT_FALSE(store->has_key("Doomed"));

  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The retry has to repeat the delete_all as well as the two writes; otherwise Doomed=1 from the
  // first flush would survive in the file.
  EXPECT_TRUE(store->flush());
  // Closed explicitly, because the assignment below evaluates open() before it releases the old
  // store, and the two would overlap.
  store.reset();

  store = open();
  EXPECT_EQ(store->get_int("Coins"), 6);
  EXPECT_EQ(store->get_string("Name"), "Hunter");
  EXPECT_FALSE(store->has_key("Doomed"));
}

TEST_F(PrefsStoreTest, VanishedFileIsRewrittenFromMemory) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& dir)> remove;
  };
  const std::vector<Case> cases = {
      {"file deleted",
       [](const fs::path& dir) {
         for (const char* f : {"prefs.sqlite", "prefs.sqlite-wal", "prefs.sqlite-shm"}) {
           fs::remove(dir / f);
         }
       }},
      {"directory deleted", [](const fs::path& dir) { fs::remove_all(dir); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A subdirectory, so that the case deleting the whole directory leaves the fixture's own one
    // in place.
    const fs::path data_dir = dir_ / "data";
    {
      auto store = PrefsStore::open(data_dir);
      store->delete_all();
      ASSERT_TRUE(store->set_int("Flushed", 1));
      ASSERT_TRUE(store->flush());
      c.remove(data_dir);
      ASSERT_TRUE(store->set_int("Later", 2));
      log_.clear();
      // On POSIX a deleted file stays writable through an open descriptor, so a write could appear
      // to succeed and still be lost. The store has to notice that the path no longer leads to its
      // file and report this flush as failed.
      EXPECT_FALSE(store->flush());
      EXPECT_TRUE(log_.contains("removed or replaced", LogLevel::Error));
      EXPECT_EQ(store->get_int("Later"), 2);
      // This flush has to write all of memory, not just pending changes: Flushed was saved only in
      // the file that is gone. In the second case the directory has to be created again too.
      EXPECT_TRUE(store->flush());
    }
    auto store = PrefsStore::open(data_dir);
    EXPECT_EQ(store->get_int("Flushed"), 1);
    EXPECT_EQ(store->get_int("Later"), 2);
  }
}

TEST_F(PrefsStoreTest, LogsNeverShowValues) {
  {
    auto store = open();
    ASSERT_TRUE(store->set_string("Secret", "s3cr3t-value"));
    ASSERT_TRUE(store->set_int("Number", 987654321));
    // 2 << 20 is 2097152 bytes of padding, enough for the write to be refused, so the error
    // message for a rejected value is searched as well.
    EXPECT_FALSE(store->set_string("Secret", "s3cr3t-value" + std::string(2 << 20, 'x')));
  }
  open().reset();
  for (const LogMessage& m : log_.messages()) {
    // Searching for the start of the value also catches a message that quotes it cut short.
    EXPECT_EQ(m.text.find("s3cr3t"), std::string::npos) << m.text;
    EXPECT_EQ(m.text.find("987654321"), std::string::npos) << m.text;
  }
}

TEST(PrefsDataDirTest, FollowsXdgThenHome) {
  struct Case {
    const char* xdg;   // nullptr: unset
    const char* home;  // nullptr: unset
    const char* want;
  };
  // An empty or relative XDG_DATA_HOME counts as unset and HOME decides; an empty HOME is likewise
  // treated as missing, which leaves the relative fallback.
  const Case cases[] = {
      {"/data/xdg", "/home/h", "/data/xdg/longshot"},
      {"", "/home/h", "/home/h/.local/share/longshot"},
      {"relative/dir", "/home/h", "/home/h/.local/share/longshot"},
      {nullptr, "/home/h", "/home/h/.local/share/longshot"},
      {nullptr, "", "./longshot-data"},
      {nullptr, nullptr, "./longshot-data"},
  };
  // Copies the value into a string, because the pointer from getenv may stop being valid once
  // setenv or unsetenv changes that variable.
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto put = [](const char* name, const char* v) {
    // A null pointer unsets the variable, which differs from setting it to "". The final 1 makes
    // setenv replace an existing value.
    if (v) {
      setenv(name, v, 1);
    } else {
      unsetenv(name);
    }
  };
  const auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
  for (const Case& c : cases) {
    put("XDG_DATA_HOME", c.xdg);
    put("HOME", c.home);
    // EXPECT keeps the loop going after a mismatch, so the lines that restore the variables still
    // run; the environment is shared by the whole process.
    EXPECT_EQ(default_data_dir(), fs::path(c.want))
        << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
  }
  put("XDG_DATA_HOME", xdg ? xdg->c_str() : nullptr);
  put("HOME", home ? home->c_str() : nullptr);
}

}  // namespace
}  // namespace eng
