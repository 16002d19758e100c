// Stores a player could hand us: damaged, truncated, hand-edited, held by
// another copy of the game, on a full disk or in a folder we may not write.
// Each one must still give a store the game can start on, and nothing the
// player had may vanish without a word: the file is either used, moved aside
// whole, or left exactly as it was with the session saying it cannot save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "support/temp_dir.h"
#include "tests/engine/prefs/store_files.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
using store_files::read_bytes;
using store_files::sql;
using store_files::write_bytes;

// The files moved aside (without the companions SQLite keeps next to them).
std::vector<fs::path> aside_files(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("prefs.sqlite.corrupt-", 0) != 0) continue;
    if (name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal")) continue;
    out.push_back(e.path());
  }
  return out;
}

// What the game does with a store after it has opened.
enum class Outcome {
  Used,        // the file is the store; progress is kept
  MovedAside,  // the file went aside whole; a fresh store keeps progress
  LeftAlone,   // the file is untouched; this session cannot save and says so
};

class HostileStores : public ::testing::Test {
 protected:
  // A store file as the game writes it, with a little progress in it.
  std::string good_store() {
    const fs::path dir = root_ / "template";
    {
      auto store = PrefsStore::open(dir);
      store->set_int("unlocking_no_pref", 7);
      store->set_string("localaizedFileName", "localizedText_de");
      for (int i = 0; i < 60; ++i)
        store->set_string("Filler" + std::to_string(i), std::string(200, 'x'));
    }
    std::string bytes = read_bytes(dir / "prefs.sqlite");
    fs::remove_all(dir);
    return bytes;
  }

  test::TempDir tmp_{"longshot-hostile"};
  const fs::path root_ = tmp_.path();
};

TEST_F(HostileStores, EveryStoreStartsAndNothingIsSilentlyLost) {
  const std::string good = good_store();
  ASSERT_GE(good.size(), 3 * 4096u);
  auto patched = [&](std::size_t at, std::string_view bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  const bool root = ::geteuid() == 0;

  struct Case {
    const char* name;
    std::function<void(const fs::path& dir)> make;
    Outcome outcome;
    const char* message;  // a part of the warning the player's log gets
  };
  const std::vector<Case> cases = {
      {"truncated",
       [&](const fs::path& d) { write_bytes(d / "prefs.sqlite", good.substr(0, 5000)); },
       Outcome::MovedAside, "moved it to"},
      {"random bytes",
       [&](const fs::path& d) {
         std::mt19937 rng(11);
         std::string s(6000, '\0');
         for (char& c : s) c = static_cast<char>(rng());
         write_bytes(d / "prefs.sqlite", s);
       },
       Outcome::MovedAside, "moved it to"},
      {"header: magic damaged",
       [&](const fs::path& d) { write_bytes(d / "prefs.sqlite", patched(0, "SQLite format 4")); },
       Outcome::MovedAside, "moved it to"},
      // SQLite says "unsupported file format" and would refuse every read.
      {"header: schema format 9",
       [&](const fs::path& d) {
         write_bytes(d / "prefs.sqlite", patched(44, std::string("\0\0\0\x09", 4)));
       },
       Outcome::MovedAside, "unsupported file format"},
      // SQLite opens it read-only: every save of every session would fail.
      {"header: write version 3",
       [&](const fs::path& d) { write_bytes(d / "prefs.sqlite", patched(18, "\x03")); },
       Outcome::MovedAside, "read-only"},
      {"header: read version 3",
       [&](const fs::path& d) { write_bytes(d / "prefs.sqlite", patched(19, "\x03")); },
       Outcome::MovedAside, "moved it to"},
      {"header: page size 3",
       [&](const fs::path& d) {
         write_bytes(d / "prefs.sqlite", patched(16, std::string("\0\x03", 2)));
       },
       Outcome::MovedAside, "moved it to"},
      {"a directory in place of the file",
       [&](const fs::path& d) {
         fs::create_directories(d / "prefs.sqlite" / "inside");
         write_bytes(d / "prefs.sqlite" / "inside" / "note", "kept");
       },
       Outcome::MovedAside, "not a regular file"},
      // Hand-edited: rows of the wrong type or out of range are skipped (and
      // stay in the file); the rest is the player's progress.
      {"wrong types and huge values",
       [&](const fs::path& d) {
         write_bytes(d / "prefs.sqlite", good);
         sql(d / "prefs.sqlite",
             "INSERT INTO prefs VALUES ('Level', 1, 'three'), ('TotalCoins', 2, x'00ff'),"
             " ('Reward', 9, 1), ('timeUp', 1, 99999999999), ('rate', 3, 5),"
             " ('RateUsDialogCount', 1, 2147483647), ('Skin_Player_Body', 1, -2147483648);");
       },
       Outcome::Used, "ignored 5 entries"},
      {"held by another running game",
       [&](const fs::path& d) { write_bytes(d / "prefs.sqlite", good); }, Outcome::LeftAlone,
       "locked"},
      {"damaged, in a folder we may not write",
       [&](const fs::path& d) {
         write_bytes(d / "prefs.sqlite", "not a database at all, just some text");
         fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
       },
       Outcome::LeftAlone, "could not move it aside"},
      {"good, in a folder we may not write",
       [&](const fs::path& d) {
         write_bytes(d / "prefs.sqlite", good);
         fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
       },
       Outcome::LeftAlone, "will not be saved"},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool needs_permissions = std::string(c.name).find("may not write") != std::string::npos;
    if (needs_permissions && root) {
      // Root writes through any permission bits: these rows cannot bite
      // (run the test as another user, e.g. under setpriv, to have them).
      std::printf("[ SKIPPED  ] %s: running as root\n", c.name);
      continue;
    }
    const fs::path dir = root_ / std::to_string(&c - cases.data());
    fs::create_directories(dir);
    c.make(dir);
    const bool file_was_regular = fs::is_regular_file(dir / "prefs.sqlite");
    const std::string before = file_was_regular ? read_bytes(dir / "prefs.sqlite") : "";

    // Another copy of the game writing, in the locking mode that shuts us out.
    sqlite3* other = nullptr;
    if (std::string(c.name) == "held by another running game") {
      ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &other), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                             nullptr, nullptr),
                SQLITE_OK);
    }

    LogCapture log(LogLevel::Info);
    {
      auto store = PrefsStore::open(dir);
      EXPECT_TRUE(log.contains(c.message)) << "expected a line with '" << c.message << "'";
      ASSERT_TRUE(store->set_int("Played", 1));
      EXPECT_TRUE(store->flush());
      switch (c.outcome) {
        case Outcome::Used:
          EXPECT_TRUE(store->keeps_progress());
          EXPECT_EQ(store->get_int("unlocking_no_pref"), 7);
          EXPECT_EQ(store->get_int("RateUsDialogCount"), INT_MAX);
          EXPECT_EQ(store->get_int("Skin_Player_Body"), INT_MIN);
          EXPECT_FALSE(store->has_key("Level"));
          EXPECT_FALSE(store->take_save_warning());
          break;
        case Outcome::MovedAside:
          EXPECT_TRUE(store->keeps_progress());
          EXPECT_FALSE(store->take_save_warning());
          break;
        case Outcome::LeftAlone:
          EXPECT_FALSE(store->keeps_progress());
          EXPECT_EQ(store->get_int("Played"), 1);  // the session itself goes on
          // The screens say so once, not on every screen.
          EXPECT_TRUE(store->take_save_warning());
          EXPECT_FALSE(store->take_save_warning());
          break;
      }
    }
    if (other) {
      sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(other);
    }

    const auto aside = aside_files(dir);
    if (c.outcome == Outcome::MovedAside) {
      EXPECT_EQ(aside.size(), 1u);
      if (aside.empty()) {
      } else if (file_was_regular) {
        EXPECT_EQ(read_bytes(aside[0]), before);
      } else {
        EXPECT_EQ(read_bytes(aside[0] / "inside" / "note"), "kept");
      }
    } else {
      EXPECT_TRUE(aside.empty());
    }
    if (c.outcome == Outcome::LeftAlone) EXPECT_EQ(read_bytes(dir / "prefs.sqlite"), before);

    // The next session: whatever could be kept was.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    auto next = PrefsStore::open(dir);
    EXPECT_TRUE(next->keeps_progress());
    EXPECT_EQ(next->get_int("Played"), c.outcome == Outcome::LeftAlone ? 0 : 1);
    if (c.outcome == Outcome::Used || before == good)
      EXPECT_EQ(next->get_int("unlocking_no_pref"), 7);
  }
}

// A full disk, through a file-size limit (as `ulimit -f` sets it) in a child
// process: the write fails, the session keeps the change in memory and says
// it cannot save, and the last saved progress is whole.
TEST_F(HostileStores, AFullDiskKeepsTheLastSavedProgressAndSaysSo) {
  const fs::path dir = root_ / "full";
  fs::create_directories(dir);
  write_bytes(dir / "prefs.sqlite", good_store());

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int code = 0;
    {
      LogCapture log(LogLevel::Info);
      auto store = PrefsStore::open(dir);
      if (!store->keeps_progress()) code |= 1;
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{64 * 1024, 64 * 1024};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      store->set_int("unlocking_no_pref", 8);
      store->set_string("Big", std::string(256 * 1024, 'b'));
      if (store->flush()) code |= 2;
      if (!log.contains("could not save", LogLevel::Error)) code |= 4;
      if (store->keeps_progress()) code |= 8;
      if (!store->take_save_warning()) code |= 16;
      if (store->get_int("unlocking_no_pref") != 8) code |= 32;
      store->delete_key("Big");  // leaves room again: the next save gets through
      if (!store->flush()) code |= 64;
      if (!store->keeps_progress()) code |= 128;
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bits): " << WEXITSTATUS(status);

  auto store = PrefsStore::open(dir);
  EXPECT_EQ(store->get_int("unlocking_no_pref"), 8);
  EXPECT_EQ(store->get_string("localaizedFileName"), "localizedText_de");
  EXPECT_FALSE(store->has_key("Big"));
}

}  // namespace
}  // namespace eng
