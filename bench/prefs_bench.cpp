// Preference store costs: a write and a read (memory only) and a flush of a
// handful of changed keys to a real file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"

namespace {

namespace fs = std::filesystem;

// A store on a file in a fresh temp dir, with a realistic number of keys.
class BenchStore {
 public:
  // The 500 seeded keys are flushed here, so that the timed loops start from a filled file and
  // their own flushes carry just the keys they set.
  BenchStore() {
    eng::Log::instance().set_min_level(eng::LogLevel::Warning);
    std::string pattern = (fs::temp_directory_path() / "longshot-prefs-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, hence the writable string that is
    // copied to dir_ afterwards.
    if (!mkdtemp(pattern.data())) std::abort();
    dir_ = pattern;
    store_ = eng::PrefsStore::open(dir_);
    if (!store_->persistent()) std::abort();
    for (int i = 0; i < 500; ++i) store_->set_int("Level" + std::to_string(i) + "Stars", i % 4);
    store_->flush();
  }
  ~BenchStore() {
    // Released by hand, because members outlive the destructor's body and the store would
    // otherwise still be open while its directory is deleted.
    store_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  eng::PrefsStore& operator*() { return *store_; }

 private:
  fs::path dir_;
  std::unique_ptr<eng::PrefsStore> store_;
};

void BM_PrefsWriteInt(benchmark::State& state) {
  BenchStore store;
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize((*store).set_int("TotalCoins", ++i));
}
BENCHMARK(BM_PrefsWriteInt);

void BM_PrefsWriteString(benchmark::State& state) {
  BenchStore store;
  const std::string names[2] = {"Hunter", "Ranger of the northern ridge"};
  int i = 0;
  // The index alternates 1, 0, 1, so each write replaces a different value instead of repeating
  // the stored one.
  for (auto _ : state) benchmark::DoNotOptimize((*store).set_string("PlayerName", names[++i & 1]));
}
BENCHMARK(BM_PrefsWriteString);

void BM_PrefsReadInt(benchmark::State& state) {
  BenchStore store;
  (*store).set_int("TotalCoins", 1234);
  for (auto _ : state) benchmark::DoNotOptimize((*store).get_int("TotalCoins"));
}
BENCHMARK(BM_PrefsReadInt);

void BM_PrefsFlushFiveKeys(benchmark::State& state) {
  BenchStore store;
  int i = 0;
  for (auto _ : state) {
    // The new i changes all five values from the pass before, so no set repeats what is stored.
    ++i;
    (*store).set_int("TotalCoins", i);
    (*store).set_int("Level3Stars", i % 4);
    (*store).set_float("BestTime", static_cast<float>(i) * 0.25f);
    (*store).set_float("Sensitivity", 1.0f + static_cast<float>(i % 10) * 0.1f);
    (*store).set_string("LastRifle", i % 2 ? "Marksman" : "Scout");
    if (!(*store).flush()) state.SkipWithError("flush failed");
  }
}
// Real time counts the waiting on the file, which CPU time would leave out.
BENCHMARK(BM_PrefsFlushFiveKeys)->UseRealTime();

}  // namespace
