#pragma once
// Our own small layer over SQLite's C API: a database handle, a prepared
// statement and a write transaction, each owning what it opened, and one
// error type that carries SQLite's result code. Nothing else of the record
// touches sqlite3.h.
//
// Rules the layer holds to, so that the callers cannot get them wrong:
//  - statements are prepared once and take their values through bound
//    parameters only; there is no way to paste a value into SQL text;
//  - every write runs in a SqliteTransaction that begins IMMEDIATE: the write
//    lock is taken (waiting up to the busy timeout) before the first read, so
//    two writers never deadlock on a lock upgrade, which in WAL mode SQLite
//    reports as "database is locked" at once without waiting;
//  - a transaction not committed rolls back when it goes out of scope.
//
// Threads: a SqliteDb and its statements belong to one thread at a time.
// Several connections (threads, processes) to one file are what SQLite's
// locking is for.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace tovane {

// An SQLite call that failed: `code` is its primary result code
// (SQLITE_BUSY, SQLITE_CORRUPT, ...), what() the library's own message with
// what we were doing.
class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& message);
  int code() const { return code_; }
  // The record cannot be trusted or used as it is: not a database, corrupt.
  bool Corrupt() const;
  // Another connection holds the lock longer than our busy timeout.
  bool Busy() const;

 private:
  int code_;
};

class SqliteDb;

class SqliteStatement {
 public:
  SqliteStatement(SqliteDb& db, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&&) = delete;

  // Parameters are numbered from 1, as in SQL's ?1, ?2.
  SqliteStatement& Bind(int index, int64_t value);
  SqliteStatement& Bind(int index, double value);
  SqliteStatement& Bind(int index, std::string_view text);
  SqliteStatement& Bind(int index, const std::string& text) { return Bind(index, std::string_view(text)); }
  SqliteStatement& Bind(int index, const std::optional<int64_t>& value);  // nullopt: NULL
  SqliteStatement& Bind(int index, const std::optional<std::string>& value);
  SqliteStatement& BindNull(int index);

  // One step: true while it gives a row, false when done. Throws SqliteError.
  bool Step();
  // Steps to the end (a statement that gives no rows).
  void Run();
  // Ready for new parameters and a new run.
  void Reset();

  // Columns are numbered from 0.
  bool IsNull(int column) const;
  int64_t Int(int column) const;
  double Real(int column) const;
  std::string Text(int column) const;
  std::optional<int64_t> OptionalInt(int column) const;
  std::optional<std::string> OptionalText(int column) const;

 private:
  SqliteDb* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class SqliteDb {
 public:
  enum class Mode { kReadWrite, kReadOnly };
  // Opens (creating it in kReadWrite) the database file at `path`, a path of
  // the system (UTF-8), with `busy_timeout` in milliseconds. Throws
  // SqliteError. The file is not read yet: a file that is no database fails
  // at the first statement.
  SqliteDb(const std::string& path, Mode mode, int busy_timeout_ms);
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  // Runs SQL without parameters (schema, pragmas): a fixed text of ours,
  // never one with values in it.
  void Execute(std::string_view sql);
  // The first column of the first row of a fixed query (pragmas).
  std::string QueryText(std::string_view sql);
  int64_t QueryInt(std::string_view sql);

  sqlite3* handle() { return db_; }
  // Throws SqliteError for `code` unless it is SQLITE_OK, with `what` and
  // the connection's message.
  void Check(int code, std::string_view what);

 private:
  sqlite3* db_ = nullptr;
};

// BEGIN IMMEDIATE at construction; Commit makes it durable; destroyed
// uncommitted, it rolls back.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteDb& db);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  void Commit();

 private:
  SqliteDb& db_;
  bool open_ = true;
};

// The SQLite library's version, as "3.40.1".
std::string SqliteLibraryVersion();

}  // namespace tovane
