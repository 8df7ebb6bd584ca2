#include "win32_view/child_windows.h"

#include <algorithm>
#include <vector>

namespace tovane::win32 {

namespace {

std::vector<HWND>& Open() {
  static std::vector<HWND> open;  // oldest first
  return open;
}

}  // namespace

void ChildWindows::Add(HWND window) { Open().push_back(window); }

void ChildWindows::Remove(HWND window) { std::erase(Open(), window); }

void ChildWindows::CloseAll() {
  // Each window takes itself off the list as it is destroyed; one whose
  // destruction did not reach its WM_DESTROY is taken off here, so the loop
  // always ends.
  while (!Open().empty()) {
    const HWND newest = Open().back();
    DestroyWindow(newest);
    Remove(newest);
  }
}

size_t ChildWindows::Count() { return Open().size(); }

}  // namespace tovane::win32
