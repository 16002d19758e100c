// The game from the outside: `longshot --headless --autoplay` in a fresh
// data directory walks from the start-up screen through the menus into
// level 1, wins it, and goes on into level 2; a second start of the game
// finds level 2 open.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/prefs/prefs_store.h"
#include "game/flow/PrefsKeys.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct GameRun {
  int exit_code = -1;
  std::string out;
};

// Runs the game with `args`, standard output into a file; kills it after
// `timeout`.
GameRun Longshot(const std::vector<std::string>& args, const fs::path& log,
                 std::chrono::seconds timeout) {
  std::vector<std::string> words{LONGSHOT_EXE};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  GameRun run;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return run;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  run.out = text.str();
  return run;
}

// The scene names in the order the game printed their loads ("scene 3:
// LevelSelection2").
std::vector<std::string> SceneLoads(const std::string& out) {
  std::vector<std::string> scenes;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("scene ", 0) == 0 && line.size() > 6 &&
        std::isdigit(static_cast<unsigned char>(line[6])) && line.find(": ") != std::string::npos)
      scenes.push_back(line.substr(line.find(": ") + 2));
  return scenes;
}

class AutoplayFlow : public ::testing::Test {
 protected:
  AutoplayFlow() {
    dir = fs::temp_directory_path() /
          ("longshot-flow-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
  }
  ~AutoplayFlow() override { fs::remove_all(dir); }

  GameRun Walk() {
    fs::create_directories(dir);
    return Longshot({"--headless", "--autoplay", "--data-dir", (dir / "data").string()},
                    dir / "out.txt", std::chrono::seconds(240));
  }
  int Stored(std::string_view key) { return eng::PrefsStore::open(dir / "data")->get_int(key); }

  fs::path dir;
};

TEST_F(AutoplayFlow, AFreshGameWalksFromStartUpIntoLevelTwo) {
  GameRun run = Walk();
  ASSERT_EQ(run.exit_code, 0) << run.out;
  const std::vector<std::string> expected{
      "StartUp",        "Home",           "LevelSelection2", "Garage",
      "CarChooseScene", "GamePlay",       "LevelComplet",    "LevelSelection2",
      "Garage",         "CarChooseScene", "GamePlay"};
  EXPECT_EQ(SceneLoads(run.out), expected) << run.out;
  EXPECT_NE(run.out.find("unlocking_no_pref: 0"), std::string::npos);  // a fresh install
  EXPECT_NE(run.out.find("Game Completed"), std::string::npos);
  // The results' Next opened the level selection on level 2, chosen.
  EXPECT_NE(run.out.find("autoplay: the level selection opened on level 2 (Level 2)"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("unlocking_no_pref: 2\nLevel: 2\n"), std::string::npos) << run.out;
  EXPECT_EQ(Stored(PrefsKeys::unlocking_no_pref), 2);
}

TEST_F(AutoplayFlow, ARestartFindsLevelTwoOpen) {
  ASSERT_EQ(Walk().exit_code, 0);
  GameRun again = Walk();
  ASSERT_EQ(again.exit_code, 0) << again.out;
  // Open from the first screen on, and the newest open level is chosen.
  EXPECT_EQ(again.out.find("unlocking_no_pref: 2"), again.out.find("unlocking_no_pref:"))
      << again.out;
  EXPECT_NE(again.out.find("autoplay: chose level 2 (Level 2)"), std::string::npos) << again.out;
  EXPECT_EQ(Stored(PrefsKeys::unlocking_no_pref), 3);
}

TEST_F(AutoplayFlow, OneHuntOfAChosenLevelStopsAtItsResults) {
  fs::create_directories(dir);
  GameRun run =
      Longshot({"--headless", "--level", "1", "--autoplay", "--data-dir", (dir / "data").string()},
               dir / "out.txt", std::chrono::seconds(240));
  ASSERT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(SceneLoads(run.out), (std::vector<std::string>{"GamePlay", "LevelComplet"}));
  // The results screen had its frame: the win is recorded and level 2 open.
  EXPECT_NE(run.out.find("LevelEnd: complete\nunlocking_no_pref: 2\nLevel: 1\n"), std::string::npos)
      << run.out;
  EXPECT_EQ(Stored(PrefsKeys::unlocking_no_pref), 2);
}

}  // namespace

// Whoever runs the game headless learns from the exit status when the
// progress of the run could not be kept; a damaged store that the game
// replaced is no such failure, and the run's progress is in the new one.
TEST_F(AutoplayFlow, TheExitStatusSaysWhenProgressCouldNotBeKept) {
  fs::create_directories(dir / "data");
  {
    auto store = eng::PrefsStore::open(dir / "data");
    store->set_int(PrefsKeys::unlocking_no_pref, 6);
  }
  // A header damaged so that SQLite would only ever read the file.
  {
    std::fstream f(dir / "data" / "prefs.sqlite", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(18);
    f.put('\x03');
  }
  auto run = [&](const fs::path& data) {
    return Longshot({"--headless", "--frames", "3", "--level", "4", "--data-dir", data.string()},
                    dir / "out.txt", std::chrono::seconds(120));
  };
  EXPECT_EQ(run(dir / "data").exit_code, 0);
  EXPECT_EQ(Stored(PrefsKeys::Level), 4);
  bool aside = false;
  for (const auto& e : fs::directory_iterator(dir / "data"))
    aside = aside || e.path().filename().string().rfind("prefs.sqlite.corrupt-", 0) == 0;
  EXPECT_TRUE(aside);

  std::ofstream(dir / "file") << "in the way of the data folder";
  EXPECT_EQ(run(dir / "file" / "data").exit_code, 3);
}
