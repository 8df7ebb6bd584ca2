#include "app/close_on_signals.h"

namespace tovane::app {

// Windows asks the window to close through its own messages; nothing to add.
void CloseOnSignals(QWidget&) {}

}  // namespace tovane::app
