#pragma once
// RecordWriter: the main window's writes to the shop's record, on a thread
// of their own. The rebuild worker never waits for the record: a record held
// locked by another program for seconds delays only the record's own writes,
// never a table. Writes run in the order given, each its own transaction.
//
// Faults: a write that fails (the record locked past its busy timeout,
// read-only, a full disk, not a database) is dropped, and `on_status` hears
// on the UI thread why the record is not kept; it hears "" again once a
// write succeeds. Nothing else of the monitor depends on the record.
//
// Threads: every public method runs on the UI thread. Close (or destroying
// the writer) waits at most `wait` for the writes queued to finish, then
// drops the rest: what was committed stays committed.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "controller/posting_worker.h"
#include "controller/ui_poster.h"
#include "orders/orders_context.h"
#include "record/record_keeper.h"
#include "record/shop_record.h"

namespace tovane {

class RecordWriter {
 public:
  using StatusListener = std::function<void(const std::string& reason)>;

  // `path`: the record's file (ShopRecord::PathIn of the working folder).
  RecordWriter(IUiPoster& ui, const std::string& path, StatusListener on_status,
               int busy_timeout_ms = ShopRecord::kBusyTimeoutMs);
  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // A day built: its figures replace what the record held for it.
  void RecordDay(RecordedDay day);
  // The day's print log is read (on the writer's thread) and, when it
  // differs from the last one read, its paper use and growth recorded.
  void RecordPrintLog(const OrdersContext& ctx, const CalendarDate& day);
  // A reading of the printer's state: recorded when the state changed.
  void RecordState(StateReading reading);
  // An alert raised, changed or cleared.
  void RecordAlert(RecordedAlert alert);

  // Writes queued or running (tests).
  bool WaitIdle(std::chrono::milliseconds timeout);
  void Close(std::chrono::milliseconds wait = std::chrono::milliseconds(1000));

 private:
  struct Shared;
  void Write(std::function<void(Shared& shared, ShopRecord& record)> work);

  std::shared_ptr<Shared> shared_;
  StatusListener on_status_;
  std::string reason_;  // the last one told
  PostingWorker worker_;
};

}  // namespace tovane
