/*
 * Keeps the preferences map in one table of an SQLite file. Load runs Impl::Open, which has
 * TryOpen open, check and read the file; the Failure that comes back decides whether the file is
 * renamed and a fresh one created, or left as it is. A successful open leaves its connection in
 * Impl::db, which Save then uses to rewrite all rows in one transaction. While db is null after an
 * open attempt, Save returns false.
 */
#include "platform/prefs/SqlitePrefsBackend.h"

#include "platform/log/Log.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace kp {

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)";

// Journal files SQLite may keep beside the store; they move aside with it so that a
// stale journal is never replayed into the fresh store.
constexpr const char* kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

// Owns one prepared statement and finalizes it at the end of its scope. A failed prepare leaves it
// null, so callers test operator bool before stepping and read the cause from the connection.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
      sqlite3_finalize(statement_);
      statement_ = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  explicit operator bool() const { return statement_ != nullptr; }
  sqlite3_stmt* get() const { return statement_; }

  // The view points into SQLite's buffer for the current row and ends with the next step, reset or
  // finalize, so copy whatever must outlive the row. The length comes from sqlite3_column_bytes
  // rather than a terminator, so zero bytes inside a string survive. A NULL column gives an empty
  // view.
  std::string_view Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    if (text == nullptr) {
      return {};
    }
    return std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// Why a file could not be used. Unreadable files are moved aside; unavailable ones
// are left alone (they may be fine and merely locked or out of reach).
enum class Failure { None, Unreadable, Unavailable };

struct OpenResult {
  sqlite3* db = nullptr;
  PrefsValues values;
  Failure failure = Failure::None;
  std::string reason;
};

// Extended codes keep the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
// 0xff is 11, SQLITE_CORRUPT. Whatever does not clearly mean bad contents, such as a lock or an
// I/O error, falls to Unavailable, so that a good file is not moved aside.
Failure Classify(int code) {
  switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      return Failure::Unreadable;
    default:
      return Failure::Unavailable;
  }
}

// sqlite3_open_v2 leaves the handle null when it cannot allocate one, hence the fixed text. The
// message is copied because later calls on the connection may overwrite it.
std::string ErrorText(sqlite3* db) {
  return db != nullptr ? sqlite3_errmsg(db) : "out of memory";
}

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Accepts a value only when its storage class fits the row's type name. An empty result makes
// TryOpen reject the whole file instead of skipping the row. Column 2 is `value` in TryOpen's
// SELECT.
std::optional<PrefsValue> DecodeValue(const Statement& rows, std::string_view type) {
  sqlite3_stmt* row = rows.get();
  const int storage = sqlite3_column_type(row, 2);
  if (type == "int") {
    if (storage != SQLITE_INTEGER) {
      return std::nullopt;
    }
    // Read as 64 bits so that the range can be checked before narrowing: 2147483648 is refused
    // here, while a direct cast would turn it into -2147483648.
    const sqlite3_int64 value = sqlite3_column_int64(row, 2);
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
      return std::nullopt;
    }
    return PrefsValue(static_cast<std::int32_t>(value));
  }
  if (type == "float") {
    switch (storage) {
      case SQLITE_FLOAT:
        return PrefsValue(static_cast<float>(sqlite3_column_double(row, 2)));
      case SQLITE_INTEGER:  // a hand edit with the sqlite3 tool: "value = 1"
        return PrefsValue(static_cast<float>(sqlite3_column_int64(row, 2)));
      case SQLITE_NULL:
        return PrefsValue(std::numeric_limits<float>::quiet_NaN());
      default:
        return std::nullopt;
    }
  }
  if (type == "string") {
    if (storage != SQLITE_TEXT) {
      return std::nullopt;
    }
    return PrefsValue(std::string(rows.Text(2)));
  }
  return std::nullopt;
}

// Empty when the prefs table is exactly the one kCreateTable makes.
std::optional<std::string> SchemaProblem(sqlite3* db) {
  Statement columns(db, "SELECT name, type, pk, \"notnull\" FROM pragma_table_info('prefs')");
  if (!columns) {
    return ErrorText(db);
  }
  struct Column {
    const char* name;
    const char* type;
    int pk;
    int notNull;
  };
  static constexpr Column kExpected[] = {
      {"key", "TEXT", 1, 1}, {"type", "TEXT", 0, 1}, {"value", "", 0, 0}};
  std::size_t index = 0;
  while (sqlite3_step(columns.get()) == SQLITE_ROW) {
    if (index >= std::size(kExpected)) {
      return std::string("table prefs has extra columns");
    }
    const Column& expected = kExpected[index];
    if (columns.Text(0) != expected.name || columns.Text(1) != expected.type ||
        sqlite3_column_int(columns.get(), 2) != expected.pk ||
        sqlite3_column_int(columns.get(), 3) != expected.notNull) {
      return "table prefs has an unexpected column '" + std::string(columns.Text(0)) + "'";
    }
    ++index;
  }
  if (index != std::size(kExpected)) {
    return std::string("table prefs lacks columns");
  }
  Statement kind(db, "SELECT type FROM sqlite_schema WHERE name = 'prefs'");
  if (!kind || sqlite3_step(kind.get()) != SQLITE_ROW || kind.Text(0) != "table") {
    return std::string("prefs is not a table");
  }
  return std::nullopt;
}

// Opens `path`, creating an empty store when the file is new, and reads every row.
OpenResult TryOpen(const std::filesystem::path& path) {
  OpenResult result;
  // Failures leave through here, so a result with a Failure has neither a connection nor values:
  // if the tenth row is bad, the nine already read are dropped. The move is needed because result
  // is captured by reference and would otherwise be copied.
  auto fail = [&](Failure failure, std::string reason) {
    // A Statement of TryOpen may still be alive at this point. sqlite3_close_v2 then puts off the
    // real close until that statement is finalized, where sqlite3_close would refuse with
    // SQLITE_BUSY.
    sqlite3_close_v2(result.db);
    result.db = nullptr;
    result.values.clear();
    result.failure = failure;
    result.reason = std::move(reason);
    return std::move(result);
  };
  // The error text is taken while the connection is still open, since arguments are evaluated
  // before fail closes it.
  auto failWithCode = [&](int code) {
    return fail(Classify(code), ErrorText(result.db));
  };

  std::error_code code;
  // SQLite reports a directory as a file it cannot open, which Classify would count as
  // Unavailable. Caught here, it is moved aside like any unreadable store.
  if (std::filesystem::is_directory(path, code)) {
    return fail(Failure::Unreadable, "it is a directory");
  }
  int rc = sqlite3_open_v2(path.c_str(), &result.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  // Even a failed open usually hands back a connection; fail closes it.
  if (rc != SQLITE_OK) {
    return failWithCode(rc);
  }
  // Set before the first statement touches the file: extended codes give a finer cause, and a lock
  // held by another process is waited on for up to two seconds before SQLITE_BUSY.
  sqlite3_extended_result_codes(result.db, 1);
  sqlite3_busy_timeout(result.db, 2000);

  // The first statements read the header: a file that is not a database fails here.
  rc = sqlite3_exec(result.db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    return failWithCode(rc);
  }
  rc = sqlite3_exec(result.db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    return failWithCode(rc);
  }
  {
    // quick_check returns the single row "ok", or rows that describe problems; the first of these
    // is enough for the log.
    Statement check(result.db, "PRAGMA quick_check");
    if (!check) {
      return failWithCode(sqlite3_errcode(result.db));
    }
    rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) {
      return failWithCode(rc);
    }
    if (check.Text(0) != "ok") {
      return fail(Failure::Unreadable, "damaged: " + std::string(check.Text(0)));
    }
  }

  bool hasTable = false;
  bool hasOtherObjects = false;
  {
    Statement objects(result.db, "SELECT name FROM sqlite_schema");
    if (!objects) {
      return failWithCode(sqlite3_errcode(result.db));
    }
    // The text primary key makes SQLite add its own index, sqlite_autoindex_prefs_1, which must
    // not count as a foreign object; 17 is the length of the compared prefix. Other objects matter
    // only when prefs is absent.
    while ((rc = sqlite3_step(objects.get())) == SQLITE_ROW) {
      if (objects.Text(0) == "prefs") {
        hasTable = true;
      } else if (objects.Text(0).substr(0, 17) != "sqlite_autoindex_") {
        hasOtherObjects = true;
      }
    }
    if (rc != SQLITE_DONE) {
      return failWithCode(rc);
    }
  }
  // A new or empty file has no objects and gets the table here. A database that holds only other
  // things is not adopted by adding prefs to it.
  if (!hasTable) {
    if (hasOtherObjects) {
      return fail(Failure::Unreadable, "it holds other tables and no prefs table");
    }
    if (!Exec(result.db, kCreateTable)) {
      return failWithCode(sqlite3_errcode(result.db));
    }
    return result;
  }
  if (auto problem = SchemaProblem(result.db)) {
    return fail(Failure::Unreadable, "wrong schema: " + *problem);
  }

  Statement rows(result.db, "SELECT key, type, value, typeof(key) FROM prefs");
  if (!rows) {
    return failWithCode(sqlite3_errcode(result.db));
  }
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    const std::string key(rows.Text(0));
    // The column's TEXT affinity turns numbers into text on insert, but a blob stays a blob.
    // Text(0) would read it as text all the same, so the query asks for typeof(key).
    if (rows.Text(3) != "text") {
      return fail(Failure::Unreadable, "a row has a key that is not text");
    }
    const std::string type(rows.Text(1));
    std::optional<PrefsValue> value = DecodeValue(rows, type);
    if (!value) {
      return fail(Failure::Unreadable, "bad row for key '" + key + "' of type '" + type + "'");
    }
    result.values.emplace(key, std::move(*value));
  }
  // Any end other than SQLITE_DONE means that rows are still unread. They must not be taken as
  // absent, because the next Save would delete them.
  if (rc != SQLITE_DONE) {
    return failWithCode(rc);
  }
  return result;
}

std::string UtcStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

// Two moves within one second share a stamp, so names already taken get a counter: base, then
// base-2, then base-3. Without the check a POSIX rename would replace the earlier copy.
// symlink_status does not follow links, so a dangling link also counts as taken.
std::filesystem::path AsidePath(const std::filesystem::path& path) {
  const std::string base = path.string() + ".corrupt-" + UtcStamp();
  std::filesystem::path aside = base;
  std::error_code code;
  for (int n = 2; std::filesystem::symlink_status(aside, code).type() !=
                  std::filesystem::file_type::not_found;
       ++n) {
    aside = base + "-" + std::to_string(n);
  }
  return aside;
}

// The explicit length lets zero bytes through, and SQLITE_TRANSIENT makes SQLite copy the text, so
// the caller's buffer need not outlive the call.
bool BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                             SQLITE_UTF8) == SQLITE_OK;
}

}  // namespace

struct SqlitePrefsBackend::Impl {
  std::filesystem::path path;
  std::filesystem::path movedAside;
  sqlite3* db = nullptr;
  // Records that an open was attempted, not that it worked; db tells that.
  bool loaded = false;

  // Closing a null connection does nothing, so a run without a store needs no check.
  ~Impl() { sqlite3_close_v2(db); }

  PrefsValues Open() {
    loaded = true;
    OpenResult opened = TryOpen(path);
    if (opened.failure == Failure::None) {
      db = opened.db;
      return std::move(opened.values);
    }
    if (opened.failure == Failure::Unavailable) {
      LogWarning("prefs: cannot open '{}' ({}); this run keeps preferences in memory only",
                 path.string(), opened.reason);
      return {};
    }
    const std::filesystem::path aside = AsidePath(path);
    std::error_code code;
    // TryOpen has closed its connection by now, so the file is no longer in use by this object
    // when it is renamed.
    std::filesystem::rename(path, aside, code);
    if (code) {
      LogWarning(
          "prefs: '{}' is unreadable ({}) and could not be moved to '{}' ({}); this run keeps "
          "preferences in memory only",
          path.string(), opened.reason, aside.string(), code.message());
      return {};
    }
    // Each companion takes the moved file's name plus its own suffix, the name under which SQLite
    // looks for it, so the set still belongs together. This has to happen before the second
    // TryOpen.
    for (const char* suffix : kCompanionSuffixes) {
      std::error_code ignored;
      const std::filesystem::path companion = path.string() + suffix;
      if (std::filesystem::exists(companion, ignored)) {
        std::filesystem::rename(companion, aside.string() + suffix, ignored);
      }
    }
    movedAside = aside;
    LogWarning("prefs: '{}' is unreadable ({}); moved it to '{}' and starting from defaults",
               path.string(), opened.reason, aside.string());
    // Tried once only: any failure now, even Unreadable, ends in a run without a store rather than
    // another rename.
    OpenResult fresh = TryOpen(path);
    if (fresh.failure != Failure::None) {
      LogWarning("prefs: cannot create a fresh store at '{}' ({}); this run keeps preferences "
                 "in memory only",
                 path.string(), fresh.reason);
      return {};
    }
    db = fresh.db;
    return std::move(fresh.values);
  }

  // Needs an open db. Deleting all rows and inserting the whole map also removes keys that were
  // deleted in memory, and the transaction hides the emptied table from other readers.
  bool Write(const PrefsValues& values) {
    if (!Exec(db, "BEGIN IMMEDIATE")) {
      return false;
    }
    bool ok = Exec(db, "DELETE FROM prefs");
    if (ok) {
      Statement insert(db, "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)");
      ok = static_cast<bool>(insert);
      for (auto it = values.begin(); ok && it != values.end(); ++it) {
        sqlite3_stmt* statement = insert.get();
        ok = BindText(statement, 1, it->first);
        if (const auto* integer = std::get_if<std::int32_t>(&it->second)) {
          ok = ok && BindText(statement, 2, "int") &&
               sqlite3_bind_int64(statement, 3, *integer) == SQLITE_OK;
        } else if (const auto* real = std::get_if<float>(&it->second)) {
          ok = ok && BindText(statement, 2, "float") &&
               sqlite3_bind_double(statement, 3, static_cast<double>(*real)) == SQLITE_OK;
        } else {
          ok = ok && BindText(statement, 2, "string") &&
               BindText(statement, 3, std::get<std::string>(it->second));
        }
        ok = ok && sqlite3_step(statement) == SQLITE_DONE;
        // A statement that has been stepped must be reset before it can be bound again for the
        // next entry; clearing the bindings also releases the copied text.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
      }
    }
    if (ok && Exec(db, "COMMIT")) {
      return true;
    }
    // Keep the error of the failed step, not the rollback's.
    const std::string error = ErrorText(db);
    Exec(db, "ROLLBACK");
    LogWarning("prefs: could not save to '{}': {}", path.string(), error);
    return false;
  }
};

SqlitePrefsBackend::SqlitePrefsBackend(std::filesystem::path path) : impl_(std::make_unique<Impl>()) {
  impl_->path = std::move(path);
}

SqlitePrefsBackend::~SqlitePrefsBackend() = default;

PrefsValues SqlitePrefsBackend::Load() {
  if (impl_->loaded) {
    // Prefs loads once; a second Load re-reads the file as it is now.
    sqlite3_close_v2(impl_->db);
    impl_->db = nullptr;
  }
  return impl_->Open();
}

bool SqlitePrefsBackend::Save(const PrefsValues& values) {
  // Without an earlier Load the store is opened now. The rows it returns are dropped, since
  // `values` replaces them.
  if (!impl_->loaded) {
    impl_->Open();
  }
  if (impl_->db == nullptr) {
    // Not reopened: a store that was out of reach at start may hold the player's
    // data, which the defaults of this run must not overwrite.
    LogWarning("prefs: could not save to '{}': the store could not be opened at start",
               impl_->path.string());
    return false;
  }
  return impl_->Write(values);
}

const std::filesystem::path& SqlitePrefsBackend::Path() const { return impl_->path; }

const std::filesystem::path& SqlitePrefsBackend::MovedAsidePath() const {
  return impl_->movedAside;
}

}  // namespace kp
