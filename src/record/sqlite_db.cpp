/*
 * Wraps the sqlite3 C calls in owning objects and turns failures of opening, preparing, binding
 * and stepping into SqliteError. A statement is prepared on an open connection, filled through
 * Bind, stepped, and read column by column while it stands on a row. A transaction is plain SQL
 * run through Execute on the same connection, so it covers whatever that connection runs before
 * Commit. Error texts come from the connection, which keeps only its latest one, so they are
 * copied before the next call on it.
 */
#include "record/sqlite_db.h"

#include <sqlite3.h>

#include <utility>

namespace tovane {

SqliteError::SqliteError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}

bool SqliteError::Corrupt() const {
  // The low byte of an extended code is its primary code: 267 (SQLITE_CORRUPT_VTAB) & 0xff gives
  // 11, SQLITE_CORRUPT.
  const int primary = code_ & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool SqliteError::Busy() const {
  const int primary = code_ & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// --- SqliteDb -----------------------------------------------------------------

SqliteDb::SqliteDb(const std::string& path, Mode mode, int busy_timeout_ms) {
  // NOMUTEX drops SQLite's own lock on the connection, so keeping to one thread at a time is up to
  // the callers.
  const int flags = (mode == Mode::kReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                    SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A handle is given even when the open fails, for its message.
    const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    // The destructor does not run when a constructor throws, so the handle is closed here, after
    // its message was copied.
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError(rc, "cannot open " + path + ": " + message);
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, busy_timeout_ms);
}

SqliteDb::~SqliteDb() {
  // Statements are owned by their holders, which go first; close_v2 would
  // defer the close rather than fail if one were left.
  sqlite3_close_v2(db_);
}

// Only for calls that report success as SQLITE_OK; the SQLITE_ROW and SQLITE_DONE of a step would
// throw here.
void SqliteDb::Check(int code, std::string_view what) {
  if (code == SQLITE_OK) return;
  throw SqliteError(code, std::string(what) + ": " + sqlite3_errmsg(db_));
}

void SqliteDb::Execute(std::string_view sql) {
  char* message = nullptr;
  // The copy into a string supplies the terminating zero that sqlite3_exec needs and a string_view
  // may lack.
  const int rc = sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    std::string text = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    throw SqliteError(sqlite3_extended_errcode(db_), text);
  }
}

// No row and a NULL value both come back as an empty string.
std::string SqliteDb::QueryText(std::string_view sql) {
  SqliteStatement statement(*this, sql);
  return statement.Step() ? statement.Text(0) : std::string();
}

int64_t SqliteDb::QueryInt(std::string_view sql) {
  SqliteStatement statement(*this, sql);
  return statement.Step() ? statement.Int(0) : 0;
}

// --- SqliteStatement ---------------------------------------------------------------

SqliteStatement::SqliteStatement(SqliteDb& db, std::string_view sql) : db_(&db) {
  db.Check(sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr),
           "cannot prepare a statement");
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

SqliteStatement& SqliteStatement::Bind(int index, int64_t value) {
  db_->Check(sqlite3_bind_int64(stmt_, index, value), "cannot bind a value");
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, double value) {
  db_->Check(sqlite3_bind_double(stmt_, index, value), "cannot bind a value");
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's buffer may be gone before
  // Step.
  db_->Check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT),
             "cannot bind a value");
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, const std::optional<int64_t>& value) {
  return value ? Bind(index, *value) : BindNull(index);
}

SqliteStatement& SqliteStatement::Bind(int index, const std::optional<std::string>& value) {
  return value ? Bind(index, std::string_view(*value)) : BindNull(index);
}

SqliteStatement& SqliteStatement::BindNull(int index) {
  db_->Check(sqlite3_bind_null(stmt_, index), "cannot bind a value");
  return *this;
}

bool SqliteStatement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The statement is reset so that it can run again after a busy wait.
  const std::string message = sqlite3_errmsg(db_->handle());
  // The bound values survive this reset, so a retry runs with the same parameters.
  sqlite3_reset(stmt_);
  throw SqliteError(rc, message);
}

void SqliteStatement::Run() {
  while (Step()) {
  }
}

void SqliteStatement::Reset() {
  sqlite3_reset(stmt_);
  // sqlite3_reset keeps old bindings; clearing them makes a parameter left unbound NULL instead of
  // the previous run's value.
  sqlite3_clear_bindings(stmt_);
}

bool SqliteStatement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

double SqliteStatement::Real(int column) const { return sqlite3_column_double(stmt_, column); }

std::string SqliteStatement::Text(int column) const {
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  if (!text) return {};
  // The byte count is asked for after the text, since fetching the text may convert the value;
  // using it keeps embedded zero bytes.
  return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::optional<int64_t> SqliteStatement::OptionalInt(int column) const {
  // Int would read NULL as 0, so it is told apart first.
  if (IsNull(column)) return std::nullopt;
  return Int(column);
}

std::optional<std::string> SqliteStatement::OptionalText(int column) const {
  if (IsNull(column)) return std::nullopt;
  return Text(column);
}

// --- SqliteTransaction ---------------------------------------------------------------

SqliteTransaction::SqliteTransaction(SqliteDb& db) : db_(db) { db_.Execute("BEGIN IMMEDIATE"); }

SqliteTransaction::~SqliteTransaction() {
  if (!open_) return;
  try {
    db_.Execute("ROLLBACK");
  } catch (...) {
    // A failed statement may have rolled back already (a full disk does);
    // there is nothing left to undo.
  }
}

void SqliteTransaction::Commit() {
  db_.Execute("COMMIT");
  // Reached only when COMMIT succeeded; if it throws, open_ stays true and the destructor rolls
  // back.
  open_ = false;
}

std::string SqliteLibraryVersion() { return sqlite3_libversion(); }

}  // namespace tovane
