// The build's store and privacy addresses: the shipped file, and what a
// damaged one gives.
#include "content/settings/store_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/platform/open_url.h"

namespace {

namespace fs = std::filesystem;

// The capture is opened before the read, so an error logged while the file is read is counted at
// the end. The loop asks for each address through its link value, as a button would, and a failure
// prints both the link and the address it got.
TEST(StoreSettings, TheShippedFileHasAnHttpsAddressForEveryButton) {
  eng::LogCapture log(eng::LogLevel::Warning);
  StoreAddresses a =
      content::settings::read_store_settings(content::settings::store_settings_file());
  for (StoreLink link : {StoreLink::AppPage, StoreLink::MakerPage, StoreLink::PrivacyPolicy})
    EXPECT_TRUE(eng::is_openable_url(a.of(link))) << to_string(link) << ": '" << a.of(link) << "'";
  EXPECT_EQ(log.count(eng::LogLevel::Error), 0);
}

// Each case rewrites one temporary file, reads it back and checks which addresses came out
// non-empty. Entries are judged one by one, so a good address survives beside bad ones, while text
// that does not parse to an object leaves all three empty.
TEST(StoreSettings, BadEntriesAreLoggedAndLeftEmpty) {
  // The process id in the name keeps test processes that run at the same time from overwriting
  // each other's file.
  fs::path file =
      fs::temp_directory_path() / ("longshot-store-" + std::to_string(getpid()) + ".json");
  struct Case {
    const char* name;
    const char* text;  // null: no file
    bool app, maker, privacy;
  } cases[] = {
      {"no file", nullptr, false, false, false},
      {"not JSON", "{\"app_page\": ", false, false, false},
      {"not an object", "[\"https://example.com\"]", false, false, false},
      {"one plain http address, one number, one missing",
       R"({"app_page": "https://example.com/app", "maker_page": "http://example.com/dev", "privacy_policy": 7})",
       true, false, false},
      {"a shell trick",
       R"({"app_page": "https://example.com/`reboot`", "maker_page": "https://example.com/d",
         "privacy_policy": "https://example.com/p"})",
       false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the first case could find a file left behind earlier. Removing a path that does
    // not exist is not an error.
    fs::remove(file);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    if (c.text) std::ofstream(file) << c.text;
    eng::LogCapture log(eng::LogLevel::Error);
    StoreAddresses a = content::settings::read_store_settings(file);
    EXPECT_EQ(!a.appPage.empty(), c.app);
    EXPECT_EQ(!a.makerPage.empty(), c.maker);
    EXPECT_EQ(!a.privacyPolicy.empty(), c.privacy);
    // A lower bound, because one case can hold several bad entries.
    EXPECT_GE(log.count(eng::LogLevel::Error), 1);
  }
  fs::remove(file);
}

}  // namespace
