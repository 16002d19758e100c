// The address check in front of xdg-open (store and privacy links). An
// accepted address goes to a browser as a program argument, so it must be
// plain https:// with nothing a shell, a terminal or a quoted attribute
// could take as syntax.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/open_url.h"
#include "fuzz/fuzz_support.h"

namespace {

bool harmless(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u <= 0x20 || u >= 0x7f) return false;
  return std::string_view("\"'`\\<>").find(c) == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quiet_log();
  std::string_view url(reinterpret_cast<const char*>(data), size);
  std::string why;
  const bool ok = eng::is_openable_url(url, &why);
  if (!ok && why.empty()) fuzz::fail("a refusal without a reason");
  if (ok) {
    if (!url.starts_with("https://")) fuzz::fail("accepted an address that is not https://");
    for (char c : url)
      if (!harmless(c)) fuzz::fail("accepted an address with a control, space or quote");
  }
  // The opener used by headless runs records exactly what the check accepts.
  eng::UrlOpener opener;
  if (opener.open(url) != ok) fuzz::fail("the opener and the check disagree");
  if (opener.requests().size() != (ok ? 1u : 0u))
    fuzz::fail("the opener recorded the wrong requests");
  return 0;
}
