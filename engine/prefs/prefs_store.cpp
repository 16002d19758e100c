#include "engine/prefs/prefs_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <system_error>

#include "engine/core/log.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "prefs.sqlite";
// Bump when the table layout changes; files from a newer game are left alone.
constexpr int kSchemaVersion = 1;
// Another copy of the game may hold the write lock for a moment.
constexpr int kBusyTimeoutMs = 200;

// Stored in the `type` column.
enum StoredType : int { kStoredInt = 1, kStoredFloat = 2, kStoredString = 3 };

// Companion files SQLite keeps next to the database.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
// 0xff is 11, SQLITE_CORRUPT. Busy, I/O and permission errors give false, so a file is not moved
// aside for a passing problem.
bool is_unreadable(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// SQLite has no code of its own for a header naming a schema format it does
// not know: only this message (plain SQLITE_ERROR) tells it apart.
bool is_unsupported_format(int rc, const char* message) {
  return (rc & 0xff) == SQLITE_ERROR && message &&
         std::string_view(message).find("unsupported file format") != std::string_view::npos;
}

// Whether we may write both the file and its directory: then a store SQLite
// opens read-only is read-only because its header says so (damage), not
// because of permissions.
bool writable_here(const fs::path& file) {
  return ::access(file.c_str(), W_OK) == 0 &&
         ::access(file.parent_path().c_str(), W_OK | X_OK) == 0;
}

// += glues the suffix to the file name, giving "prefs.sqlite-wal"; the / operator would make it a
// child path.
fs::path with_suffix(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  out += suffix;
  return out;
}

// Resolution is one second, so two calls can return the same text; move_aside deals with that
// clash.
std::string utc_stamp() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// Looks at the link itself, so a dangling symlink counts as taken. A lookup error counts as
// absent.
bool exists_quiet(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// Renames a broken database (and whatever SQLite kept next to it) to
// <file>.corrupt-<UTC time>, keeping SQLite's naming so the set can still be
// opened for a look. Never deletes anything. Returns the new name, or empty
// (with *why set) when the main file could not be moved.
fs::path move_aside(const fs::path& file, std::string* why) {
  fs::path base = with_suffix(file, fmt::format(".corrupt-{}", utc_stamp()));
  fs::path target = base;
  // A name is free only if the companion names are free too, since a rename would replace what is
  // there. Numbers go onto base, not onto the last try, so the names end in -2, then -3, and not
  // in -2-3.
  for (int n = 2;; ++n) {
    bool taken = exists_quiet(target);
    for (const char* suffix : kCompanions) {
      taken = taken || exists_quiet(with_suffix(target, suffix));
    }
    if (!taken) break;
    target = with_suffix(base, fmt::format("-{}", n));
  }
  std::error_code ec;
  // The main file goes first: if this fails, nothing has been moved yet.
  fs::rename(file, target, ec);
  if (ec) {
    *why = ec.message();
    return {};
  }
  for (const char* suffix : kCompanions) {
    fs::path from = with_suffix(file, suffix);
    if (!exists_quiet(from)) continue;
    // A companion that will not move also gives an empty result, which stops connect_or_replace
    // from creating a new file beside it.
    fs::rename(from, with_suffix(target, suffix), ec);
    if (ec) {
      // A stale -wal next to a fresh database would be replayed into it.
      *why = "could not move " + from.string() + ": " + ec.message();
      return {};
    }
  }
  return target;
}

}  // namespace

// One open SQLite connection with the statements the store runs.
struct PrefsStore::Connection {
  // All pointers start null and connect() fills them one by one. sqlite3_finalize accepts null, so
  // a half-built connection can be destroyed at any step.
  sqlite3* db = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* erase = nullptr;
  sqlite3_stmt* clear = nullptr;
  // Set for a file we are about to move aside: closing must not checkpoint
  // the WAL into it (or delete the WAL).
  bool leave_untouched = false;

  ~Connection() {
    // Statements go before the handle, because sqlite3_close refuses to close while any of them is
    // left.
    for (sqlite3_stmt* s : {begin, commit, rollback, upsert, erase, clear}) sqlite3_finalize(s);
    if (!db) return;
    if (leave_untouched) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
  }

  // SQLite leaves the handle null only when it could not allocate one; other open failures still
  // give a handle that carries the message.
  std::string error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

  int prepare(const char* sql, sqlite3_stmt** out) {
    // PERSISTENT tells SQLite that the statement will be kept for long and reused often.
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
  }

  // Runs a statement to completion and makes it ready for the next use.
  int run(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    // Reset is needed after failures too, or the statement stays active. Its return value only
    // repeats the step's error, so rc keeps the first one. Clearing the bindings drops pointers to
    // strings that SQLite did not copy.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    // Callers compare with SQLITE_DONE alone, so a returned row counts as finished; its contents
    // are dropped.
    return rc == SQLITE_ROW ? SQLITE_DONE : rc;
  }

  // Runs a one-row PRAGMA; *text gets the first column.
  int pragma(const char* sql, std::string* text) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(s);
      // Only the first row is read. A row and an empty result both become SQLITE_OK, the latter
      // with empty text.
      if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(s, 0);
        if (text) *text = t ? reinterpret_cast<const char*>(t) : "";
        rc = SQLITE_OK;
      } else if (rc == SQLITE_DONE) {
        if (text) text->clear();
        rc = SQLITE_OK;
      }
    }
    sqlite3_finalize(s);
    return rc;
  }

  // True when the file we have open is no longer the one at its path
  // (deleted or replaced behind our back).
  bool file_moved() {
    int moved = 0;
    // If the file layer cannot answer, the file is taken to be in place and flush() carries on.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) return false;
    return moved != 0;
  }
};

PrefsStore::PrefsStore() = default;

PrefsStore::~PrefsStore() {
  if (persistent()) flush();  // logs on failure; nothing more we can do here
}

std::unique_ptr<PrefsStore> PrefsStore::open_in_memory() {
  return std::unique_ptr<PrefsStore>(new PrefsStore());
}

std::unique_ptr<PrefsStore> PrefsStore::open(const fs::path& data_dir) {
  std::unique_ptr<PrefsStore> store(new PrefsStore());
  std::error_code ec;
  fs::create_directories(data_dir, ec);
  if (ec) {
    log::warn(
        "prefs: cannot create data directory '{}' ({}); settings and progress will not be "
        "saved this session",
        data_dir.string(), ec.message());
    store->fell_back_ = true;
    return store;
  }
  store->file_ = data_dir / kFileName;
  Table loaded;
  std::string why;
  if (store->connect_or_replace(&loaded, &why) != ConnectResult::Ok) {
    log::warn("prefs: cannot use '{}' ({}); settings and progress will not be saved this session",
              store->file_.string(), why);
    store->file_.clear();
    store->fell_back_ = true;
    return store;
  }
  store->table_ = std::move(loaded);
  log::info("prefs: opened '{}' ({} keys)", store->file_.string(), store->table_.size());
  return store;
}

PrefsStore::ConnectResult PrefsStore::connect_or_replace(Table* loaded, std::string* why) {
  // The failed connection is destroyed before connect() returns, so the file is already closed
  // when move_aside renames it.
  ConnectResult result = connect(loaded, why);
  if (result != ConnectResult::Unreadable) return result;
  std::string move_why;
  fs::path aside = move_aside(file_, &move_why);
  if (aside.empty()) {
    why->append("; could not move it aside: ").append(move_why);
    return ConnectResult::Failed;
  }
  log::warn(
      "prefs: '{}' is not a readable prefs database ({}); moved it to '{}' and starting "
      "with fresh settings",
      file_.string(), *why, aside.string());
  // Damage may turn up after some rows were read; they must not mix with the fresh file.
  if (loaded) loaded->clear();
  // One retry only: if the new file is unreadable too, that result goes to the caller instead of
  // looping.
  return connect(loaded, why);
}

PrefsStore::ConnectResult PrefsStore::connect(Table* loaded, std::string* why) {
  auto conn = std::make_unique<Connection>();
  auto failed = [&](ConnectResult result, std::string what) {
    *why = std::move(what);
    if (result == ConnectResult::Unreadable) conn->leave_untouched = true;
    return result;
  };
  auto by_code = [&](int rc) {
    const bool damaged = is_unreadable(rc) ||
                         is_unsupported_format(rc, conn->db ? sqlite3_errmsg(conn->db) : nullptr);
    return failed(damaged ? ConnectResult::Unreadable : ConnectResult::Failed, conn->error());
  };

  // A directory (or a pipe, which would block the open) where the file
  // should be: not ours to use, but ours to move aside whole.
  std::error_code ec;
  const fs::file_status status = fs::status(file_, ec);
  if (!ec && fs::exists(status) && !fs::is_regular_file(status)) {
    return failed(ConnectResult::Unreadable, "it is not a regular file");
  }

  int rc =
      sqlite3_open_v2(file_.c_str(), &conn->db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) return failed(ConnectResult::Failed, conn->error());
  sqlite3_extended_result_codes(conn->db, 1);
  sqlite3_busy_timeout(conn->db, kBusyTimeoutMs);

  // The first read of the file: a text file or random bytes fail here.
  std::string text;
  if ((rc = conn->pragma("PRAGMA quick_check", &text)) != SQLITE_OK) return by_code(rc);
  if (text != "ok") return failed(ConnectResult::Unreadable, "integrity check: " + text);
  if (sqlite3_db_readonly(conn->db, "main") == 1) {
    if (writable_here(file_)) {
      return failed(ConnectResult::Unreadable, "its header marks it read-only");
    }
    return failed(ConnectResult::Failed, "the file is read-only");
  }
  if ((rc = conn->pragma("PRAGMA user_version", &text)) != SQLITE_OK) return by_code(rc);
  int version = std::atoi(text.c_str());
  if (version > kSchemaVersion) {
    return failed(ConnectResult::Failed,
                  "written by a newer version of the game (layout " + text + ")");
  }

  // Nothing may change the file before we know it is ours: a database of
  // another program must go aside exactly as it was.
  bool has_table = false;
  {
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(
        conn->db, "SELECT name FROM sqlite_schema WHERE name NOT LIKE 'sqlite!_%' ESCAPE '!'", -1,
        &s, nullptr);
    std::string foreign;
    if (rc != SQLITE_OK) return by_code(rc);
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      const char* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      if (name && std::string_view(name) == "prefs") {
        has_table = true;
      } else if (foreign.empty()) {
        foreign = name ? name : "?";
      }
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) return by_code(rc);
    if (!foreign.empty()) {
      return failed(ConnectResult::Unreadable,
                    "it holds another program's table '" + foreign + "'");
    }
  }
  if (has_table) {
    sqlite3_stmt* select = nullptr;
    rc = sqlite3_prepare_v2(conn->db, "SELECT key, type, value FROM prefs", -1, &select, nullptr);
    if (rc != SQLITE_OK) {
      return failed(ConnectResult::Unreadable, "its prefs table has another layout");
    }
    int skipped = 0;
    while (loaded && (rc = sqlite3_step(select)) == SQLITE_ROW) {
      const char* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
      std::size_t key_size = static_cast<std::size_t>(sqlite3_column_bytes(select, 0));
      int value_type = sqlite3_column_type(select, 2);
      Slot slot;
      slot.live = true;
      switch (sqlite3_column_int(select, 1)) {
        case kStoredInt: {
          sqlite3_int64 v = sqlite3_column_int64(select, 2);
          if (value_type != SQLITE_INTEGER || v < std::numeric_limits<int>::min() ||
              v > std::numeric_limits<int>::max()) {
            slot.live = false;
          }
          slot.value = static_cast<int>(v);
          break;
        }
        case kStoredFloat:
          if (value_type == SQLITE_NULL) {
            slot.value = std::numeric_limits<float>::quiet_NaN();  // SQLite stores NaN as NULL
          } else if (value_type == SQLITE_FLOAT || value_type == SQLITE_INTEGER) {
            slot.value = static_cast<float>(sqlite3_column_double(select, 2));
          } else {
            slot.live = false;
          }
          break;
        case kStoredString: {
          if (value_type != SQLITE_TEXT && value_type != SQLITE_BLOB) {
            slot.live = false;
            break;
          }
          const char* v = static_cast<const char*>(sqlite3_column_blob(select, 2));
          std::size_t size = static_cast<std::size_t>(sqlite3_column_bytes(select, 2));
          slot.value = std::string(v ? v : "", v ? size : 0);
          break;
        }
        default:
          slot.live = false;
      }
      if (!key || !slot.live) {
        ++skipped;
        continue;
      }
      loaded->insert_or_assign(std::string(key, key_size), std::move(slot));
    }
    sqlite3_finalize(select);
    if (loaded && rc != SQLITE_DONE) return by_code(rc);
    if (skipped > 0) {
      log::warn("prefs: ignored {} entries of unknown type in '{}'", skipped, file_.string());
    }
  }

  // WAL: a commit is one append to the log, so a crash at any point leaves
  // either the old or the new state. FULL: the log is synced on every commit,
  // so a flushed state also survives a power cut.
  if ((rc = conn->pragma("PRAGMA journal_mode=WAL", &text)) != SQLITE_OK) return by_code(rc);
  if (text != "wal") {
    log::warn("prefs: '{}' runs in journal mode '{}' instead of WAL", file_.string(), text);
  }
  if ((rc = conn->exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return by_code(rc);
  if (!has_table || version < kSchemaVersion) {
    const std::string create = fmt::format(
        "CREATE TABLE IF NOT EXISTS prefs ("
        " key TEXT PRIMARY KEY NOT NULL,"
        " type INTEGER NOT NULL,"
        " value"  // no declared type: values keep exactly what was bound
        ") WITHOUT ROWID;"
        "PRAGMA user_version={};",
        kSchemaVersion);
    rc = conn->exec(create.c_str());
    if (rc != SQLITE_OK) return by_code(rc);
  }

  struct {
    const char* sql;
    sqlite3_stmt** out;
  } statements[] = {
      {"BEGIN IMMEDIATE", &conn->begin},
      {"COMMIT", &conn->commit},
      {"ROLLBACK", &conn->rollback},
      {"INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
       " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
       &conn->upsert},
      {"DELETE FROM prefs WHERE key = ?1", &conn->erase},
      {"DELETE FROM prefs", &conn->clear},
  };
  for (auto& st : statements) {
    if ((rc = conn->prepare(st.sql, st.out)) != SQLITE_OK) return by_code(rc);
  }

  db_ = std::move(conn);
  return ConnectResult::Ok;
}

bool PrefsStore::reconnect() {
  std::error_code ec;
  // The folder may have gone with the file. An error here is not tested, because connecting then
  // fails and reports it.
  fs::create_directories(file_.parent_path(), ec);
  std::string why;
  if (connect_or_replace(nullptr, &why) != ConnectResult::Ok) {
    log::error("prefs: cannot recreate '{}' ({}); changes stay in memory", file_.string(), why);
    return false;
  }
  // Whatever is in the file now is not what the player had: write it all.
  clear_pending_ = true;
  // Deleted entries need no marking, as the pending clear removes their rows anyway. Those already
  // queued are not added twice.
  for (auto& entry : table_) {
    if (entry.second.live) mark_dirty(entry);
  }
  log::warn("prefs: recreated '{}' from the {} keys in memory", file_.string(), table_.size());
  return true;
}

const PrefsStore::Value* PrefsStore::find_live(std::string_view key) const {
  auto it = table_.find(key);
  // An entry deleted but not yet flushed is still in the table, and readers must see it as absent.
  if (it == table_.end() || !it->second.live) return nullptr;
  return &it->second.value;
}

// Types are not converted: a key written with set_float gives default_value here, though has_key
// says true.
int PrefsStore::get_int(std::string_view key, int default_value) const {
  const Value* v = find_live(key);
  const int* i = v ? std::get_if<int>(v) : nullptr;
  return i ? *i : default_value;
}

float PrefsStore::get_float(std::string_view key, float default_value) const {
  const Value* v = find_live(key);
  const float* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : default_value;
}

std::string PrefsStore::get_string(std::string_view key, std::string_view default_value) const {
  const Value* v = find_live(key);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(default_value);
}

bool PrefsStore::take_save_warning() {
  if (keeps_progress() || warned_) return false;
  warned_ = true;
  return true;
}

bool PrefsStore::has_key(std::string_view key) const {
  return find_live(key) != nullptr;
}

// Finds the entry for a key or adds one; null means the key was refused and logged. The caller
// still has to set value and live, and to call mark_dirty.
PrefsStore::Table::value_type* PrefsStore::entry_for_write(std::string_view key) {
  if (key.empty()) {
    log::error("prefs: refused a write with an empty key");
    return nullptr;
  }
  // A key of exactly kMaxKeyBytes is accepted.
  if (key.size() > kMaxKeyBytes) {
    log::error("prefs: refused a key of {} bytes (the limit is {})", key.size(), kMaxKeyBytes);
    return nullptr;
  }
  auto it = table_.find(key);
  if (it == table_.end()) it = table_.emplace(std::string(key), Slot{}).first;
  return &*it;
}

void PrefsStore::mark_dirty(Table::value_type& entry) {
  // Nothing to write back in memory-only mode.
  if (!persistent() || entry.second.dirty) return;
  entry.second.dirty = true;
  // The address stays queued while other keys are added, so Table must be a container whose
  // entries do not move. The dirty flag keeps each entry in the queue once: ten writes to a key
  // before a flush save only the last value.
  dirty_.push_back(&entry);
}

// True means the value is held in memory, not that it is on disk; only flush() tells that.
bool PrefsStore::set_int(std::string_view key, int value) {
  auto* entry = entry_for_write(key);
  if (!entry) return false;
  Slot& slot = entry->second;
  const int* old = std::get_if<int>(&slot.value);
  // Writing the same value again costs no disk write. A float 5 replaced by an int 5 is a change,
  // because old is null for another type.
  if (slot.live && old && *old == value) return true;
  slot.value = value;
  slot.live = true;
  mark_dirty(*entry);
  return true;
}

bool PrefsStore::set_float(std::string_view key, float value) {
  auto* entry = entry_for_write(key);
  if (!entry) return false;
  Slot& slot = entry->second;
  const float* old = std::get_if<float>(&slot.value);
  // Bitwise, so that -0 replaces 0 and a NaN does not dirty the key forever.
  if (slot.live && old && std::bit_cast<std::uint32_t>(*old) == std::bit_cast<std::uint32_t>(value))
    return true;
  slot.value = value;
  slot.live = true;
  mark_dirty(*entry);
  return true;
}

bool PrefsStore::set_string(std::string_view key, std::string_view value) {
  // Tested before entry_for_write, so a refused value does not leave a new entry behind.
  if (value.size() > kMaxStringBytes) {
    log::error("prefs: refused a value of {} bytes for key '{}' (the limit is {})", value.size(),
               key.substr(0, 64), kMaxStringBytes);
    return false;
  }
  auto* entry = entry_for_write(key);
  if (!entry) return false;
  Slot& slot = entry->second;
  std::string* old = std::get_if<std::string>(&slot.value);
  if (slot.live && old && *old == value) return true;
  if (old) {
    old->assign(value);  // keeps the buffer
  } else {
    slot.value = std::string(value);
  }
  slot.live = true;
  mark_dirty(*entry);
  return true;
}

void PrefsStore::delete_key(std::string_view key) {
  auto it = table_.find(key);
  if (it == table_.end() || !it->second.live) return;
  if (!persistent()) {
    table_.erase(it);
    return;
  }
  // The entry stays as a marker so that flush() knows which row to delete. If the key is set again
  // first, live returns to true and the same queued entry is written instead.
  it->second.live = false;
  it->second.value = 0;  // drop a big string now rather than at the flush
  mark_dirty(*it);
}

void PrefsStore::delete_all() {
  // The queue points into the table, so the two must be emptied together.
  table_.clear();
  dirty_.clear();
  // flush() clears the SQL table before it writes the queue, so keys set after this call survive:
  // delete_all then set_int("a", 1) leaves just that row.
  if (persistent()) clear_pending_ = true;
}

bool PrefsStore::flush() {
  if (!persistent()) return true;
  if (db_ && dirty_.empty() && !clear_pending_) return true;
  // Cleared again only by a flush that reaches the file.
  flush_failed_ = true;
  if (!db_ && !reconnect()) return false;
  Connection& c = *db_;

  if (c.file_moved()) {
    log::error(
        "prefs: '{}' was removed or replaced while the game was running; {} changes are "
        "kept in memory and everything will be written again on the next save",
        file_.string(), dirty_.size());
    db_.reset();
    return false;
  }

  auto fail = [&](const char* step) {
    log::error("prefs: could not save {} changes to '{}' ({}: {})", dirty_.size(), file_.string(),
               step, c.error());
    if (!sqlite3_get_autocommit(c.db)) c.run(c.rollback);
    return false;
  };

  if (c.run(c.begin) != SQLITE_DONE) return fail("begin");
  if (clear_pending_ && c.run(c.clear) != SQLITE_DONE) return fail("clear");
  for (Table::value_type* entry : dirty_) {
    const std::string& key = entry->first;
    const Slot& slot = entry->second;
    sqlite3_stmt* s = slot.live ? c.upsert : c.erase;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (slot.live) {
      if (const int* i = std::get_if<int>(&slot.value)) {
        sqlite3_bind_int(s, 2, kStoredInt);
        sqlite3_bind_int(s, 3, *i);
      } else if (const float* f = std::get_if<float>(&slot.value)) {
        sqlite3_bind_int(s, 2, kStoredFloat);
        sqlite3_bind_double(s, 3, *f);
      } else {
        const std::string& str = std::get<std::string>(slot.value);
        sqlite3_bind_int(s, 2, kStoredString);
        sqlite3_bind_text(s, 3, str.data(), static_cast<int>(str.size()), SQLITE_STATIC);
      }
    }
    if (c.run(s) != SQLITE_DONE) return fail(slot.live ? "write" : "delete");
  }
  if (c.run(c.commit) != SQLITE_DONE) return fail("commit");

  for (Table::value_type* entry : dirty_) {
    entry->second.dirty = false;
    if (!entry->second.live) table_.erase(table_.find(entry->first));
  }
  dirty_.clear();
  clear_pending_ = false;
  flush_failed_ = false;
  return true;
}

fs::path default_data_dir() {
  // Relative XDG paths are invalid and must be ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // XDG_DATA_HOME=/data gives /data/longshot; if it is unset, empty or relative, HOME=/h gives
  // /h/.local/share/longshot.
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "longshot";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "share" / "longshot";
  // With neither variable usable, the folder depends on the directory the game was started from.
  return fs::path(".") / "longshot-data";
}

}  // namespace eng
