#include "controller/record_writer.h"

#include <utility>

#include "common/file_access.h"
#include "orders/print_log.h"
#include "record/paper_use.h"

namespace tovane {

// What the writer's thread owns: the record, and the last print log it read
// (its day and bytes), so that an unchanged log costs one read of the file
// and no write.
struct RecordWriter::Shared {
  Shared(const std::string& path, int busy_timeout_ms) : keeper(path, busy_timeout_ms) {}
  RecordKeeper keeper;
  CalendarDate log_day{};
  std::string log_bytes;
};

RecordWriter::RecordWriter(IUiPoster& ui, const std::string& path, StatusListener on_status, int busy_timeout_ms)
    : shared_(std::make_shared<Shared>(path, busy_timeout_ms)), on_status_(std::move(on_status)), worker_(ui) {}

RecordWriter::~RecordWriter() { worker_.Close(); }

void RecordWriter::Write(std::function<void(Shared& shared, ShopRecord& record)> work) {
  worker_.Submit([this, shared = shared_, work = std::move(work)](const PostingWorker::Link& link) {
    std::string reason;
    try {
      shared->keeper.Use([&](ShopRecord& record) { work(*shared, record); });
      reason = shared->keeper.Reason();
    } catch (const std::exception&) {
      // Not the record's fault (a log that cannot be read): nothing to
      // record this time, and the record's state is what it was.
      reason = shared->keeper.Reason();
    }
    // `this` is used only by results run on the UI thread while the writer
    // is open.
    link.Post([this, reason] {
      if (reason == reason_) return;
      reason_ = reason;
      if (on_status_) on_status_(reason);
    });
  });
}

void RecordWriter::RecordDay(RecordedDay day) {
  Write([day = std::move(day)](Shared&, ShopRecord& record) { record.RecordDays({day}); });
}

void RecordWriter::RecordPrintLog(const OrdersContext& ctx, const CalendarDate& day) {
  Write([order_path = ctx.OrderPath, day](Shared& shared, ShopRecord& record) {
    const std::optional<std::string> path = FindPrintLog(order_path, DateTextOf(day));
    if (!path) return;
    std::string bytes = ReadWholeFile(*path);
    if (day == shared.log_day && bytes == shared.log_bytes) return;
    const std::vector<TSortFormatCopies> records = ParsePrintLogBytes(bytes, *path);
    record.RecordPrintLog(day, PaperUseOfLog(records), static_cast<int64_t>(bytes.size()),
                          static_cast<int64_t>(records.size()), RecordClockNow());
    // Kept only once recorded: a failed write reads and tries again.
    shared.log_day = day;
    shared.log_bytes = std::move(bytes);
  });
}

void RecordWriter::RecordState(StateReading reading) {
  Write([reading = std::move(reading)](Shared&, ShopRecord& record) { record.RecordStateReading(reading); });
}

void RecordWriter::RecordAlert(RecordedAlert alert) {
  Write([alert = std::move(alert)](Shared&, ShopRecord& record) { record.RecordAlert(alert); });
}

bool RecordWriter::WaitIdle(std::chrono::milliseconds timeout) {
  const bool idle = worker_.WaitIdle(timeout);
  worker_.RunPosted();
  return idle;
}

void RecordWriter::Close(std::chrono::milliseconds wait) {
  worker_.WaitIdle(wait);
  worker_.Close();
}

}  // namespace tovane
