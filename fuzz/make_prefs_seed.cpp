// Writes the preference store of a game a few levels in (through the store
// the game uses, with the keys it writes) as seeds for the prefs_store
// fuzzer: the bare file, and the file followed by a short script.
//
//   make_prefs_seed <corpus dir>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "game/flow/PrefsKeys.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_prefs_seed <corpus dir>\n");
    return 2;
  }
  eng::Log::instance().set_console(false);
  const fs::path out = argv[1];
  const fs::path scratch = out / ".store";
  fs::remove_all(scratch);
  {
    auto store = eng::PrefsStore::open(scratch);
    if (!store || !store->persistent()) return 1;
    store->set_int(PrefsKeys::Level, 4);
    store->set_int(PrefsKeys::unlocking_no_pref, 4);
    store->set_int(PrefsKeys::RateUsDialogCount, 3);
    store->set_int(PrefsKeys::IsSoundOn, 1);
    store->set_float(PrefsKeys::TotalCoins, 1250.0f);
    store->set_string(PrefsKeys::localaizedFileName, "localizedText_fr");
    store->set_string(PrefsKeys::LevelEnd, "complete");
    if (!store->flush()) return 1;
  }  // closed: the write-ahead log is folded back into the file
  std::ifstream in(scratch / "prefs.sqlite", std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove_all(scratch);
  fs::create_directories(out);
  std::ofstream(out / "game_store", std::ios::binary) << file;
  // The same file with a few bytes of script after it.
  static const char kScript[] =
      "\x00\x01Level\x05\x00\x00\x00\x07\x04\x02\x03"
      "abc\x07\x04";
  std::ofstream(out / "game_store_ops", std::ios::binary)
      << file << "#ops\n"
      << std::string(kScript, sizeof kScript - 1);
  return 0;
}
