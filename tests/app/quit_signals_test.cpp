// Signals end the game the way a player means them, whatever the game is
// doing: Ctrl-C and SIGTERM end even a frame that never returns (with what
// was saved kept), and a file-size limit makes writes fail instead of
// killing the game.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/prefs/prefs_store.h"
#include "tests/app/longshot_child.h"

namespace {

namespace fs = std::filesystem;
using longshot_child::Child;
using namespace std::chrono_literals;

fs::path FreshDir(const std::string& name) {
  return longshot_child::FreshDir("quit", name);
}

class StuckFrameQuit : public ::testing::TestWithParam<int> {};

// The frame saves a mark, then spins for ever: the signal must still end the
// game, with the signal's exit code, and the saved mark must be in the store.
TEST_P(StuckFrameQuit, EndsTheGameWithWhatWasSavedKept) {
  const int signal = GetParam();
  const fs::path dir = FreshDir(std::to_string(signal));
  Child game({"--headless", "--frames", "100000", "--stuck-frame", "3", "--data-dir",
              (dir / "data").string()},
             dir);
  ASSERT_TRUE(game.WaitFor("stuck frame: spinning", 120s)) << game.Out() << game.Err();
  game.Signal(signal);
  auto status = game.Wait(30s);
  ASSERT_TRUE(status) << "the game ignored the signal in a stuck frame";
  ASSERT_TRUE(WIFEXITED(*status)) << "killed instead of ending: " << WTERMSIG(*status);
  EXPECT_EQ(WEXITSTATUS(*status), 128 + signal);
  EXPECT_NE(game.Err().find("a frame does not return"), std::string::npos) << game.Err();
  auto store = eng::PrefsStore::open(dir / "data");
  EXPECT_EQ(store->get_int("StuckFrameMark"), 1);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Signals, StuckFrameQuit, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "Term" : "Int"; });

// Past `ulimit -f` the kernel sends SIGXFSZ, whose default kills the game.
// Ignored, the write fails like a full disk: the store says it cannot save
// and the game plays on to its end.
TEST(FileSizeLimit, FailsTheWritesInsteadOfKillingTheGame) {
  const fs::path dir = FreshDir("fsize");
  Child game({"--headless", "--level", "2", "--frames", "5", "--data-dir", (dir / "data").string()},
             dir, 2048);  // room for the log, not for a database
  auto status = game.Wait(120s);
  ASSERT_TRUE(status);
  ASSERT_FALSE(WIFSIGNALED(*status)) << "killed by signal " << WTERMSIG(*status);
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 3) << "a run whose progress was not kept says so";
  EXPECT_NE(game.Out().find("scene 8: GamePlay"), std::string::npos) << game.Out();
  EXPECT_NE(game.Err().find("will not be saved"), std::string::npos) << game.Err();
  fs::remove_all(dir);
}

}  // namespace
