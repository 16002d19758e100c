// The scripted hunter plays the first levels to the end in the game itself
// (headless, a fresh data directory): it walks up to the targets and shoots
// them with the weapon in its hands, turning first on any animal that comes
// for it; the level ends "complete" only if the shots really brought every
// target down. Standing still where a buffalo grazes, it is killed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/levels/level_table.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct GameRun {
  int status = -1;
  std::string out;
};

// The game with `args`, its standard output, at most `seconds` long.
GameRun run_game(std::vector<std::string> args, int seconds) {
  GameRun r;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  std::string program = LONGSHOT_APP;
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  char buf[4096];
  while (pid > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(pid, SIGKILL);
      r.out += "\n[killed: too slow]\n";
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    if (!p.revents) continue;
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    r.out.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (pid > 0) waitpid(pid, &r.status, 0);
  return r;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class ScriptedHunt : public ::testing::TestWithParam<int> {};

TEST_P(ScriptedHunt, CompletesTheLevelByShooting) {
  const int level = GetParam();
  const fs::path data =
      fs::temp_directory_path() /
      ("longshot-autoplay-" + std::to_string(getpid()) + "-" + std::to_string(level));
  fs::remove_all(data);
  fs::create_directories(data);
  GameRun r = run_game(
      {"--headless", "--level", std::to_string(level), "--autoplay", "--data-dir", data.string()},
      240);
  fs::remove_all(data);
  ASSERT_TRUE(WIFEXITED(r.status)) << r.out;
  EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.out;
  EXPECT_NE(r.out.find("LevelEnd: complete"), std::string::npos) << r.out;
  // Each kill came from the hunter's own shots.
  EXPECT_GE(count(r.out, " down ("), 1) << r.out;
  // The level's opening came first: tapped through shot by shot on an odd
  // level, watched to its end on an even one.
  EXPECT_EQ(count(r.out, "No more animation found"), 1) << r.out;
  EXPECT_EQ(count(r.out, "autoplay: skipping shot"), level % 2 ? 3 : 0) << r.out;
  EXPECT_EQ(r.out.find("error:"), std::string::npos) << r.out;
}

// Level 6 sends buffalo and a rhino at the hunter: it wins only by turning
// on them with a fast weapon before they strike it down.
INSTANTIATE_TEST_SUITE_P(Levels, ScriptedHunt, ::testing::Values(1, 2, 3, 6));

// Level 6 puts a buffalo 22 m from the start: a hunter who stands still is
// struck once a second until he dies, and the level fails.
TEST(ScriptedDeath, AHunterWhoStandsStillIsKilledByTheAnimals) {
  const fs::path data =
      fs::temp_directory_path() / ("longshot-autoplay-death-" + std::to_string(getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  GameRun r = run_game(
      {"--headless", "--level", "6", "--autoplay", "death", "--data-dir", data.string()}, 240);
  fs::remove_all(data);
  ASSERT_TRUE(WIFEXITED(r.status)) << r.out;
  EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.out;
  EXPECT_NE(r.out.find("comes for 'FPS Player'"), std::string::npos) << r.out;
  EXPECT_EQ(count(r.out, "player struck by an animal"), 10) << r.out;
  EXPECT_EQ(count(r.out, "die-----"), 1) << r.out;
  EXPECT_NE(r.out.find("LevelEnd: GameOver"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("error:"), std::string::npos) << r.out;
}

// A level the level file refuses (level 2's target turned by 1e300 degrees)
// is not started: the game says so and exits with an error, loading no scene.
TEST(RefusedLevel, AskingForItExitsWithAnError) {
  const fs::path data =
      fs::temp_directory_path() / ("longshot-autoplay-refused-" + std::to_string(getpid()));
  fs::remove_all(data);
  fs::create_directories(data / "levels");
  {
    std::ifstream in(content::levels::default_levels_file());
    nlohmann::json doc = nlohmann::json::parse(in);
    doc["levels"][1]["target_spawns"][0]["yaw"] = 1e300;
    std::ofstream(data / "levels" / "levels.json") << doc.dump();
  }
  setenv("LONGSHOT_DATA_DIR", data.c_str(), 1);
  GameRun refused = run_game({"--headless", "--level", "2", "--data-dir", data.string()}, 60);
  GameRun fine =
      run_game({"--headless", "--level", "1", "--frames", "2", "--data-dir", data.string()}, 60);
  unsetenv("LONGSHOT_DATA_DIR");
  fs::remove_all(data);
  ASSERT_TRUE(WIFEXITED(refused.status)) << refused.out;
  EXPECT_EQ(WEXITSTATUS(refused.status), 2) << refused.out;
  EXPECT_EQ(refused.out.find("scene "), std::string::npos) << refused.out;
  ASSERT_TRUE(WIFEXITED(fine.status)) << fine.out;
  EXPECT_EQ(WEXITSTATUS(fine.status), 0) << "the other levels still play: " << fine.out;
}

}  // namespace
