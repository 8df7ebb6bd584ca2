#include "app/run_guarded.h"

namespace tovane::app {

namespace {

// The UI thread's alone: every guarded callback runs there.
ErrorSink* g_sink = nullptr;

}  // namespace

ErrorSink::ErrorSink(std::function<void()> sink) : sink_(std::move(sink)), previous_(g_sink) {
  g_sink = this;
}

ErrorSink::~ErrorSink() {
  if (g_sink == this) g_sink = previous_;
}

void RunGuarded(const std::function<void()>& f) {
  try {
    f();
  } catch (...) {
    // The sink repaints; an error of its own is dropped with the first.
    try {
      if (g_sink && g_sink->sink_) g_sink->sink_();
    } catch (...) {
    }
  }
}

}  // namespace tovane::app
