// The soak's own verdicts (the long run itself is scripts/soak): a level
// that ends above the memory bound fails it, and a range it cannot play is
// refused before anything starts.
#include <gtest/gtest.h>

#include "tests/app/longshot_child.h"

namespace {

namespace fs = std::filesystem;
using longshot_child::Child;
using namespace std::chrono_literals;

fs::path FreshDir(const std::string& name) {
  return longshot_child::FreshDir("soak", name);
}

TEST(Soak, ALevelEndingAboveTheBoundFailsIt) {
  const fs::path dir = FreshDir("bound");
  Child game(
      {"--headless", "--soak", "1", "--soak-bound", "1", "--data-dir", (dir / "data").string()},
      dir);
  auto status = game.Wait(240s);
  ASSERT_TRUE(status && WIFEXITED(*status)) << game.Err();
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  const std::string out = game.Out();
  EXPECT_NE(out.find("soak: level  1 complete"), std::string::npos) << out;
  EXPECT_NE(out.find("OVER the bound of 1 MiB"), std::string::npos) << out;
  EXPECT_NE(out.find("soak: 1 levels (1 won)"), std::string::npos) << out;
  EXPECT_NE(out.find(": FAILED"), std::string::npos) << out;
  fs::remove_all(dir);
}

TEST(Soak, ARangeItCannotPlayIsRefused) {
  for (const char* range : {"0-3", "5-3", "1-21", "3-x", "2+4", "1-2-3"}) {
    const fs::path dir = FreshDir("range");
    Child game({"--headless", "--soak", range, "--data-dir", (dir / "data").string()}, dir);
    auto status = game.Wait(60s);
    ASSERT_TRUE(status && WIFEXITED(*status)) << range;
    EXPECT_EQ(WEXITSTATUS(*status), 2) << range;
    EXPECT_NE(game.Err().find("--soak takes FIRST-LAST"), std::string::npos) << game.Err();
    EXPECT_EQ(game.Out().find("scene "), std::string::npos) << range << ": it started";
    fs::remove_all(dir);
  }
}

}  // namespace
