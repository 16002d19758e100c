// Engine log: levelled messages, printed to stderr and fanned out to
// listeners (the in-game console, tests that capture what was said).
#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

std::string_view to_string(LogLevel level);

struct LogMessage {
  LogLevel level;
  std::string text;
};

// The process-wide log. Every engine instance and every component writes
// here; listeners are called on the thread that logs (the main thread).
class Log {
 public:
  using Listener = std::function<void(const LogMessage&)>;
  using ListenerId = int;

  static Log& instance();

  void write(LogLevel level, std::string text);

  ListenerId add_listener(Listener listener);
  void remove_listener(ListenerId id);

  // Messages below this level are dropped before anyone sees them.
  void set_min_level(LogLevel level) { min_level_ = level; }
  LogLevel min_level() const { return min_level_; }

  // Whether messages are also printed to stderr (tests turn it off).
  void set_console(bool on) { console_ = on; }
  bool console() const { return console_; }

 private:
  struct Entry {
    ListenerId id;
    Listener fn;
  };
  std::vector<Entry> listeners_;
  ListenerId next_id_ = 1;
  LogLevel min_level_ = LogLevel::Info;
  bool console_ = true;
  int depth_ = 0;  // a listener that logs must not recurse forever
};

namespace log {
// Formats only when someone will see the line.
template <typename... Args>
void write(LogLevel level, fmt::format_string<Args...> f, Args&&... args) {
  Log& log = Log::instance();
  if (level >= log.min_level()) log.write(level, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void debug(fmt::format_string<Args...> f, Args&&... args) {
  write(LogLevel::Debug, f, std::forward<Args>(args)...);
}
template <typename... Args>
void info(fmt::format_string<Args...> f, Args&&... args) {
  write(LogLevel::Info, f, std::forward<Args>(args)...);
}
template <typename... Args>
void warn(fmt::format_string<Args...> f, Args&&... args) {
  write(LogLevel::Warning, f, std::forward<Args>(args)...);
}
template <typename... Args>
void error(fmt::format_string<Args...> f, Args&&... args) {
  write(LogLevel::Error, f, std::forward<Args>(args)...);
}
}  // namespace log

// Collects every message while alive; used by tests and the console.
class LogCapture {
 public:
  explicit LogCapture(LogLevel min = LogLevel::Debug, bool quiet = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogMessage>& messages() const { return messages_; }
  bool contains(std::string_view needle, LogLevel level) const;
  bool contains(std::string_view needle) const;
  int count(LogLevel level) const;
  void clear() { messages_.clear(); }

 private:
  std::vector<LogMessage> messages_;
  Log::ListenerId id_;
  LogLevel saved_min_;
  bool saved_console_;
};

}  // namespace eng
