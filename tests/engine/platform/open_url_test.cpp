// Opening store and privacy pages: which addresses pass, that the browser
// gets the address as one argument with no shell in between, and that every
// failure is logged while the game goes on.
#include "engine/platform/open_url.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/log.h"
#include "support/engine_fixture.h"

namespace {

namespace fs = std::filesystem;

TEST(OpenUrl, OnlyPlainHttpsAddressesPass) {
  const char* accepted[] = {
      "https://play.google.com/store/apps/details?id=com.longshotgames.longshot",
      "https://example.com", "https://shop.example.com:8443/a/b?x=1&y=2#top",
      "https://example.com/path;param=$1(two)",  // no shell ever reads it
  };
  for (const char* url : accepted) EXPECT_TRUE(eng::is_openable_url(url)) << url;

  const char* refused[] = {
      "http://example.com",                 // not encrypted
      "file:///etc/passwd",                 // not a web page
      "javascript:alert(1)",                //
      "https://",                           // no host
      "https:///etc/passwd",                //
      "https://exa mple.com",               // a space in the host
      "https://example.com/a b",            // a space in the path
      "https://example.com/\"x\"",          // quotes
      "https://example.com/`id`",           // backticks
      "https://example.com/\nsecond-line",  // a control character
      "https://-option.example.com",        // reads like a program option
      "https://example..com",               //
      "https://example.com:/x",             // an empty port
      "https://user@example.com",           // credentials in the address
      "https://example.com/\xc3\xa9",       // not ASCII
  };
  for (const char* url : refused) {
    std::string why;
    EXPECT_FALSE(eng::is_openable_url(url, &why)) << url;
    EXPECT_FALSE(why.empty()) << url;
  }
}

class Opener : public test::EngineTest {
 protected:
  eng::UrlOpener& opener = eng::url_opener(engine);
};

TEST_F(Opener, WithoutTheSystemBrowserRequestsAreOnlyRecorded) {
  eng::LogCapture log(eng::LogLevel::Info);
  opener.handler = "/nonexistent/never-started";  // would fail loudly if it were used
  EXPECT_TRUE(opener.open("https://example.com/privacy"));
  EXPECT_FALSE(opener.open("http://example.com/privacy"));
  ASSERT_EQ(opener.requests().size(), 1u);
  EXPECT_EQ(opener.requests()[0], "https://example.com/privacy");
  EXPECT_TRUE(log.contains("would open https://example.com/privacy"));
  EXPECT_TRUE(log.contains("only https://"));
  EXPECT_EQ(&eng::url_opener(engine), &opener);  // one per engine
}

TEST_F(Opener, AMissingBrowserIsLoggedAndTheGameGoesOn) {
  eng::LogCapture log(eng::LogLevel::Warning);
  opener.use_system_browser = true;
  opener.handler = "longshot-no-such-browser";
  EXPECT_FALSE(opener.open("https://example.com/"));
  EXPECT_TRUE(log.contains("cannot start longshot-no-such-browser"));
  frames(2);  // still running
}

TEST(OpenUrlSpawn, TheAddressReachesTheBrowserAsOneArgumentWithoutAShell) {
  fs::path dir = fs::temp_directory_path() / ("longshot-open-url-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path out = dir / "args.txt";
  const fs::path marker = dir / "pwned";
  const fs::path browser = dir / "fake-browser";
  {
    std::ofstream script(browser);
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << out.string() << ".tmp'\nmv '"
           << out.string() << ".tmp' '" << out.string() << "'\n";
  }
  fs::permissions(browser, fs::perms::owner_all);

  // Handed straight to the spawn, past the address check: even this stays
  // one inert argument.
  const std::string url = "https://example.com/?q=$(touch " + marker.string() + ");x";
  std::string why;
  ASSERT_TRUE(eng::spawn_url_handler(url, &why, browser.string())) << why;
  for (int i = 0; i < 500 && !fs::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(out);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "1\n" + url + "\n");
  EXPECT_FALSE(fs::exists(marker));

  EXPECT_FALSE(eng::spawn_url_handler(url, &why, (dir / "missing").string()));
  EXPECT_NE(why.find("cannot start"), std::string::npos) << why;
  fs::remove_all(dir);
}

}  // namespace
