// The preference store: every setting and every bit of player progress lives
// here as string keys holding an int, a float or a string.
//
// Reads and writes only touch an in-memory table; flush() writes everything
// that changed since the last flush to <data_dir>/prefs.sqlite in a single
// transaction. A crash (or a SIGKILL) at any moment leaves the file holding
// exactly the last flushed state. The store never stops the game: a broken
// file is moved aside and replaced, an unusable data directory gives a store
// that only lives in memory for this session.
//
// Used from the main thread only, like the rest of the engine.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace eng {

class PrefsStore {
 public:
  // Writes beyond these are refused (logged, store unchanged).
  static constexpr std::size_t kMaxKeyBytes = 1024;
  static constexpr std::size_t kMaxStringBytes = 1024 * 1024;

  // Opens (creating) <data_dir>/prefs.sqlite, creating the directory too.
  // Never fails: see the notes at the top of the file.
  static std::unique_ptr<PrefsStore> open(const std::filesystem::path& data_dir);
  static std::unique_ptr<PrefsStore> open_in_memory();

  ~PrefsStore();  // flushes
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  // A read of a missing key, or of a key holding another type, returns the
  // default: there is no conversion between types.
  int get_int(std::string_view key, int default_value = 0) const;
  float get_float(std::string_view key, float default_value = 0.0f) const;
  std::string get_string(std::string_view key, std::string_view default_value = {}) const;

  // Writing a key with another type replaces it with the new type. Returns
  // false (and logs an error) when the key or value is refused.
  bool set_int(std::string_view key, int value);
  bool set_float(std::string_view key, float value);
  bool set_string(std::string_view key, std::string_view value);

  bool has_key(std::string_view key) const;
  void delete_key(std::string_view key);
  void delete_all();

  // Commits every change since the last flush atomically. On failure the
  // changes stay in memory, still pending, for the next flush.
  bool flush();

  bool persistent() const { return !file_.empty(); }
  // False when what the game writes will not outlive the session: the file
  // could not be used when the store opened (so it lives in memory), or the
  // last flush failed. A store opened in memory on purpose keeps progress
  // as far as anyone asked of it.
  bool keeps_progress() const { return !fell_back_ && !flush_failed_; }
  // True once per store, the first time it is asked while progress is not
  // being kept: the screens tell the player once, not on every screen.
  bool take_save_warning();
  const std::filesystem::path& file() const { return file_; }

 private:
  struct Connection;
  // Unreadable: the file is damaged or not a prefs database (move it aside).
  // Failed: the file can't be used right now (permissions, locks, I/O).
  enum class ConnectResult { Ok, Unreadable, Failed };

  using Value = std::variant<int, float, std::string>;
  struct Slot {
    Value value;
    bool live = false;   // false: deleted, kept until the deletion is flushed
    bool dirty = false;  // listed in dirty_
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Table = std::unordered_map<std::string, Slot, KeyHash, std::equal_to<>>;

  PrefsStore();

  const Value* find_live(std::string_view key) const;
  Table::value_type* entry_for_write(std::string_view key);
  void mark_dirty(Table::value_type& entry);
  ConnectResult connect(Table* loaded, std::string* why);
  ConnectResult connect_or_replace(Table* loaded, std::string* why);
  bool reconnect();

  std::filesystem::path file_;
  std::unique_ptr<Connection> db_;
  Table table_;
  // Entries changed since the last flush. Nodes of an unordered_map keep
  // their address until erased, so plain pointers are safe here.
  std::vector<Table::value_type*> dirty_;
  bool clear_pending_ = false;  // delete_all() not yet flushed
  bool fell_back_ = false;      // open() wanted a file and got memory only
  bool flush_failed_ = false;   // the last flush did not reach the file
  bool warned_ = false;         // take_save_warning() has said yes
};

// Where the game keeps its data: $XDG_DATA_HOME/longshot, else
// $HOME/.local/share/longshot, else ./longshot-data.
std::filesystem::path default_data_dir();

}  // namespace eng
