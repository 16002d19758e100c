/*
 * Drops messages below the minimum level, then prints the rest to stderr if enabled and passes
 * them to the registered listeners. LogCapture is one such listener: while it lives it may lower
 * the level and silence the console, and it stores matching messages. Its destructor puts both
 * settings back, so overlapping captures must end in reverse order of creation or an outdated
 * setting is restored.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

namespace eng {

std::string_view to_string(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

Log& Log::instance() {
  static Log log;
  return log;
}

void Log::write(LogLevel level, std::string text) {
  if (level < min_level_) return;
  if (console_) {
    std::fprintf(stderr, "[%.*s] %s\n", static_cast<int>(to_string(level).size()),
                 to_string(level).data(), text.c_str());
  }
  // Comes after printing, so only listeners are cut off. A message and two further levels logged
  // from inside listeners are delivered; a fourth level reaches stderr at most.
  if (depth_ > 2 || listeners_.empty()) return;
  ++depth_;
  LogMessage message{level, std::move(text)};
  // Copy: a listener may add or remove listeners while we call it.
  auto listeners = listeners_;
  for (auto& entry : listeners) entry.fn(message);
  --depth_;
}

Log::ListenerId Log::add_listener(Listener listener) {
  ListenerId id = next_id_++;
  listeners_.push_back({id, std::move(listener)});
  return id;
}

void Log::remove_listener(ListenerId id) {
  std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

LogCapture::LogCapture(LogLevel min, bool quiet) {
  auto& log = Log::instance();
  saved_min_ = log.min_level();
  saved_console_ = log.console();
  // The threshold is never raised: capturing Debug on an Info log lowers it to Debug, while
  // capturing Error leaves it at Info and the listener skips the lesser messages.
  log.set_min_level(std::min(min, saved_min_));
  if (quiet) log.set_console(false);
  id_ = log.add_listener([this, min](const LogMessage& m) {
    if (m.level >= min) messages_.push_back(m);
  });
}

LogCapture::~LogCapture() {
  auto& log = Log::instance();
  log.remove_listener(id_);
  log.set_min_level(saved_min_);
  log.set_console(saved_console_);
}

bool LogCapture::contains(std::string_view needle, LogLevel level) const {
  return std::any_of(messages_.begin(), messages_.end(), [&](const LogMessage& m) {
    return m.level == level && m.text.find(needle) != std::string::npos;
  });
}

bool LogCapture::contains(std::string_view needle) const {
  return std::any_of(messages_.begin(), messages_.end(),
                     [&](const LogMessage& m) { return m.text.find(needle) != std::string::npos; });
}

int LogCapture::count(LogLevel level) const {
  return static_cast<int>(std::count_if(messages_.begin(), messages_.end(),
                                        [&](const LogMessage& m) { return m.level == level; }));
}

}  // namespace eng
