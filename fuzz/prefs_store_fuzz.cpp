// The preference store against a file of any bytes and any keys and values.
//
// An input is the bytes of prefs.sqlite, then (after a line "#ops") a script
// of writes, reads, deletions, flushes and reopenings drawn from the rest.
// The store must open whatever the file holds, and a model of the keys the
// script touched must read back the same, also after a flush and a reopen:
// a flushed write is never lost.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/prefs/prefs_store.h"
#include "fuzz/fuzz_support.h"
#include "game/flow/PrefsKeys.h"

namespace fs = std::filesystem;

namespace {

using Value = std::variant<int, std::uint32_t, std::string>;  // float kept as its bits
using Model = std::map<std::string, std::optional<Value>, std::less<>>;

constexpr std::string_view kOpsMarker = "#ops\n";

void check(const eng::PrefsStore& store, const Model& model) {
  for (const auto& [key, value] : model) {
    if (!value) {
      if (store.has_key(key)) fuzz::fail("a deleted key came back");
      continue;
    }
    if (!store.has_key(key)) fuzz::fail("a written key is missing");
    if (const int* i = std::get_if<int>(&*value)) {
      if (store.get_int(key, ~*i) != *i) fuzz::fail("an int reads back wrong");
    } else if (const auto* bits = std::get_if<std::uint32_t>(&*value)) {
      const float want = std::bit_cast<float>(*bits);
      const float got = store.get_float(key, std::bit_cast<float>(~*bits));
      // SQLite keeps no NaN: the store brings every NaN back as the quiet one.
      const bool same =
          std::isnan(want) ? std::isnan(got) : std::bit_cast<std::uint32_t>(got) == *bits;
      if (!same) fuzz::fail("a float reads back wrong");
    } else {
      const auto& s = std::get<std::string>(*value);
      if (store.get_string(key, s + "?") != s) fuzz::fail("a string reads back wrong");
    }
  }
}

std::string key_from(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:  // one over the limit: refused
      return std::string(eng::PrefsStore::kMaxKeyBytes + 1, 'k');
    case 1:  // keys the game uses, so reads meet real rows of a real store
      return std::string(in.PickValueInArray({PrefsKeys::Level, PrefsKeys::unlocking_no_pref,
                                              PrefsKeys::TotalCoins, PrefsKeys::localaizedFileName,
                                              PrefsKeys::RateUsDialogCount, PrefsKeys::IsSoundOn}));
    default:
      return in.ConsumeRandomLengthString(48);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quiet_log();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find(kOpsMarker);
  const std::string_view file_bytes = input.substr(0, split);
  const std::string_view script = split == std::string_view::npos
                                      ? std::string_view{}
                                      : input.substr(split + kOpsMarker.size());

  static const fs::path dir = fuzz::scratch_dir("prefs");
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  if (!file_bytes.empty()) {
    std::ofstream out(dir / "prefs.sqlite", std::ios::binary);
    out.write(file_bytes.data(), static_cast<std::streamsize>(file_bytes.size()));
  }

  auto store = eng::PrefsStore::open(dir);
  if (!store) fuzz::fail("open gave no store");
  Model model;
  FuzzedDataProvider in(reinterpret_cast<const std::uint8_t*>(script.data()), script.size());
  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
      case 0: {
        std::string key = key_from(in);
        int v = in.ConsumeIntegral<int>();
        if (store->set_int(key, v)) model[key] = Value(v);
        break;
      }
      case 1: {
        std::string key = key_from(in);
        auto bits = in.ConsumeIntegral<std::uint32_t>();  // NaNs and infinities too
        if (store->set_float(key, std::bit_cast<float>(bits))) model[key] = Value(bits);
        break;
      }
      case 2: {
        std::string key = key_from(in);
        std::string v = in.ConsumeRandomLengthString(256);
        if (in.ConsumeBool()) v.resize(eng::PrefsStore::kMaxStringBytes + 1, 'v');
        if (store->set_string(key, v)) model[key] = Value(std::move(v));
        break;
      }
      case 3: {
        std::string key = key_from(in);
        store->delete_key(key);
        if (!key.empty() && key.size() <= eng::PrefsStore::kMaxKeyBytes) model[key] = std::nullopt;
        break;
      }
      case 4:
        check(*store, model);
        break;
      case 5:
        store->flush();
        break;
      case 6:
        store->delete_all();
        for (auto& [key, value] : model) value = std::nullopt;
        break;
      case 7: {
        const bool kept = store->persistent() && store->flush();
        store.reset();
        store = eng::PrefsStore::open(dir);
        if (!store) fuzz::fail("reopen gave no store");
        if (!kept) {
          model.clear();  // a memory-only session keeps nothing
        } else if (!store->persistent()) {
          fuzz::fail("a store the game just wrote cannot be opened");
        }
        break;
      }
    }
  }
  check(*store, model);
  return 0;
}
