// A replay is the game's bug report: a scripted hunt recorded with --record
// plays back with --replay to the same state hash; a changed input gives
// another game, and the replay says so; a damaged replay is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "tests/app/longshot_child.h"

namespace {

namespace fs = std::filesystem;
using longshot_child::Child;
using longshot_child::Slurp;
using namespace std::chrono_literals;

std::string HashIn(const std::string& out) {
  std::smatch m;
  return std::regex_search(out, m, std::regex("state hash: ([0-9a-f]{16})")) ? m[1].str() : "";
}

struct GameRun {
  int exit_code = -1;
  std::string out, err;
};

GameRun Play(const std::vector<std::string>& args, const fs::path& dir) {
  fs::create_directories(dir);
  Child game(args, dir);
  auto status = game.Wait(240s);
  GameRun run{status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, game.Out(), game.Err()};
  return run;
}

class ReplayRun : public ::testing::Test {
 protected:
  // One recorded hunt for every test: level 1, won by the scripted hunter.
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("longshot-replay-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    recorded_ = Play({"--headless", "--level", "1", "--autoplay", "--seed", "77", "--data-dir",
                      (dir_ / "data").string(), "--record", (dir_ / "hunt.replay").string()},
                     dir_ / "record");
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static fs::path dir_;
  static GameRun recorded_;
};
fs::path ReplayRun::dir_;
GameRun ReplayRun::recorded_;

TEST_F(ReplayRun, AScriptedHuntReplaysToTheSameHash) {
  ASSERT_EQ(recorded_.exit_code, 0) << recorded_.out << recorded_.err;
  ASSERT_NE(recorded_.out.find("LevelEnd: complete"), std::string::npos) << recorded_.out;
  const std::string hash = HashIn(recorded_.out);
  ASSERT_FALSE(hash.empty()) << recorded_.out;
  // No options but the file: the seed, the level and the scripted player
  // come from it, and its store is its own (the first run's progress, now
  // in data/, would give another hunt).
  GameRun replayed =
      Play({"--headless", "--replay", (dir_ / "hunt.replay").string()}, dir_ / "replay");
  EXPECT_EQ(replayed.exit_code, 0) << replayed.out << replayed.err;
  EXPECT_EQ(HashIn(replayed.out), hash);
  EXPECT_NE(replayed.out.find("replay: the same state hash as recorded"), std::string::npos);
  EXPECT_NE(replayed.out.find("LevelEnd: complete"), std::string::npos);
}

TEST_F(ReplayRun, AChangedInputPlaysAnotherGame) {
  ASSERT_EQ(recorded_.exit_code, 0);
  // The trigger (the pad's right trigger, the last axis) never pulled.
  std::ifstream in(dir_ / "hunt.replay");
  std::ofstream out(dir_ / "changed.replay");
  int changed = 0;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    static const std::regex pulled("^(i .*) 1 (\\d+)$");  // the right trigger, then the fingers
    if (std::regex_match(line, m, pulled) && m[2] == "0") line = m[1].str() + " 0 0", ++changed;
    out << line << "\n";
  }
  out.close();
  ASSERT_GT(changed, 0) << "the recorded hunt never pulled the trigger";
  GameRun replayed =
      Play({"--headless", "--replay", (dir_ / "changed.replay").string()}, dir_ / "changed");
  EXPECT_EQ(replayed.exit_code, 1) << replayed.out << replayed.err;
  EXPECT_FALSE(HashIn(replayed.out).empty());
  EXPECT_NE(HashIn(replayed.out), HashIn(recorded_.out));
  EXPECT_NE(replayed.out.find("replay: the state hash differs"), std::string::npos);
}

TEST_F(ReplayRun, ADamagedReplayIsRefused) {
  ASSERT_EQ(recorded_.exit_code, 0);
  std::string text = Slurp(dir_ / "hunt.replay");
  text.resize(text.size() / 2);  // cut in the middle of a line
  text += "\xff\xfe garbage\n";
  std::ofstream(dir_ / "damaged.replay") << text;
  GameRun refused =
      Play({"--headless", "--replay", (dir_ / "damaged.replay").string()}, dir_ / "damaged");
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_NE(refused.err.find("longshot: cannot replay:"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("damaged.replay' line"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.out.find("scene "), std::string::npos) << "it started playing";
}

}  // namespace
