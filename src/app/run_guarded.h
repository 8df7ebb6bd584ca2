#pragma once
// The one error guard of the Qt view. Every callback the toolkit makes into
// the view (a click, an edit, a drag, a menu command, a posted event) runs
// through RunGuarded, so that no exception ever travels through Qt's frames:
// an error that escapes the callback goes to the error sink in place (the
// main window's AEException: counted, dropped without a message, the window
// repainted), and with none in place it is dropped.
#include <functional>

namespace tovane::app {

void RunGuarded(const std::function<void()>& f);
// `f` as a slot for a signal, run under RunGuarded.
inline auto Guarded(std::function<void()> f) {
  return [f = std::move(f)] { RunGuarded(f); };
}

// Installs `sink` for as long as it lives (the main window installs itself);
// the one installed before comes back when it goes.
class ErrorSink {
 public:
  explicit ErrorSink(std::function<void()> sink);
  ~ErrorSink();
  ErrorSink(const ErrorSink&) = delete;
  ErrorSink& operator=(const ErrorSink&) = delete;

 private:
  std::function<void()> sink_;
  ErrorSink* previous_;
  friend void RunGuarded(const std::function<void()>& f);
};

}  // namespace tovane::app
