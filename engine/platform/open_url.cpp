/*
 * Checks web addresses and hands the accepted ones to an external program. UrlOpener::open runs
 * the check, records the address, and then either logs it or spawns the handler, depending on
 * use_system_browser. Failures come back as false with a reason in `why`, which open() writes to
 * the log.
 */
#include "engine/platform/open_url.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/core/log.h"

extern char** environ;

namespace eng {

namespace {

bool host_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-';
}

bool path_char(char c) {
  // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
  // unsigned, they fail the second.
  if (c <= 0x20 || c >= 0x7f) return false;  // controls, space, DEL, non-ASCII
  switch (c) {
    case '"':
    case '\'':
    case '\\':
    case '`':
    case '<':
    case '>':
      return false;
    default:
      return true;
  }
}

bool fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

}  // namespace

bool is_openable_url(std::string_view url, std::string* why) {
  constexpr std::string_view kScheme = "https://";
  if (url.substr(0, kScheme.size()) != kScheme)
    return fail(why, "only https:// addresses are opened");
  std::string_view rest = url.substr(kScheme.size());
  // An '@' does not end the host, so "user@site" fails the character test below.
  size_t host_end = rest.find_first_of(":/?#");
  std::string_view host = rest.substr(0, host_end);
  if (host.empty()) return fail(why, "the address has no host");
  for (char c : host)
    if (!host_char(c)) return fail(why, "the host may hold only letters, digits, dots and dashes");
  if (host.front() == '.' || host.front() == '-' || host.find("..") != std::string_view::npos)
    return fail(why, "the host is malformed");
  std::string_view tail =
      host_end == std::string_view::npos ? std::string_view{} : rest.substr(host_end);
  if (!tail.empty() && tail.front() == ':') {
    size_t digits = 1;
    while (digits < tail.size() && tail[digits] >= '0' && tail[digits] <= '9') ++digits;
    // `digits` counts the colon too: ":443" gives 4, a bare ":" gives 1, and 6 means the longest
    // port allowed, five digits.
    if (digits == 1 || digits > 6) return fail(why, "the port is malformed");
    tail = tail.substr(digits);
    if (!tail.empty() && tail.front() != '/' && tail.front() != '?' && tail.front() != '#')
      return fail(why, "the port is malformed");
  }
  for (char c : tail)
    if (!path_char(c))
      return fail(why, "the address holds a space, a quote or a control character");
  return true;
}

bool spawn_url_handler(const std::string& url, std::string* why, const std::string& program) {
  // argv takes pointers to writable characters, hence the local copies.
  std::string arg0 = program;
  std::string arg1 = url;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so rc and not errno goes to strerror.
  int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) return fail(why, fmt::format("cannot start {}: {}", program, std::strerror(rc)));
  // xdg-open hands the page to the browser and exits; reap it off the game
  // thread so it leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    // A signal can interrupt the wait before the child has exited; then it is tried again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

bool UrlOpener::open(std::string_view url) {
  std::string why;
  if (!is_openable_url(url, &why)) {
    log::warn("links: not opening '{}': {}", url, why);
    return false;
  }
  // Recorded before the launch, so an address stays in the list even if the handler fails to
  // start.
  requests_.emplace_back(url);
  if (!use_system_browser) {
    log::info("links: would open {}", url);
    return true;
  }
  if (!spawn_url_handler(requests_.back(), &why, handler)) {
    log::warn("links: {}; open {} in a browser yourself", why, url);
    return false;
  }
  log::info("links: opened {}", url);
  return true;
}

UrlOpener& url_opener(Engine& engine) {
  return engine.add_service<UrlOpener>();
}

}  // namespace eng
