// Opening web pages (store pages, the privacy policy) in the desktop's
// browser.
//
// Only plain https:// addresses are handed on, and the browser is started
// through xdg-open as a program with the address as its one argument: no
// shell ever sees it. Whatever goes wrong (a refused address, no xdg-open,
// a failed start) is logged and the game carries on.
//
// Headless runs and tests never start a browser: the opener records each
// request instead, until the desktop build turns use_system_browser on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"

namespace eng {

// Whether `url` is an address the game may open: "https://", a host of
// letters, digits, dots and dashes (an optional :port), then printable
// ASCII without spaces, quotes, backslashes, backticks or angle brackets.
// On false, `why` (when given) says what is wrong.
bool is_openable_url(std::string_view url, std::string* why = nullptr);

// Starts `program` (looked up on PATH) with `url` as its only argument and
// does not wait for it. False, with the reason, when it cannot be started.
bool spawn_url_handler(const std::string& url, std::string* why,
                       const std::string& program = "xdg-open");

class UrlOpener : public Service {
 public:
  // Off: requests are only recorded and logged (headless, tests).
  bool use_system_browser = false;
  // The program that opens an address on the desktop.
  std::string handler = "xdg-open";

  // Checks the address, records it, and opens it when use_system_browser
  // is on. True when it was accepted (and, with a browser, started).
  bool open(std::string_view url);

  // Every accepted address, in order.
  const std::vector<std::string>& requests() const { return requests_; }

 private:
  std::vector<std::string> requests_;
};

// The engine's opener (added on first use).
UrlOpener& url_opener(Engine& engine);

}  // namespace eng
