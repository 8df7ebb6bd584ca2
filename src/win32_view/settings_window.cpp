#include "win32_view/settings_window.h"

// clang-format off
#include <windows.h>
#include <shobjidl.h>
// clang-format on

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/paths.h"
#include "design/window_design.h"
#include "win32_view/view_messages.h"

namespace tovane::win32 {

namespace {

SettingsWindow* g_open = nullptr;

// CloseSettings comes while the controller is still on the stack: the
// window goes once the message that called it is done.
constexpr UINT kSmDestroy = WM_APP + 0x160;

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

int IdOf(const char* name) {
  for (SettingsField field : SettingsFields()) {
    const SettingsFieldControls c = SettingsControlsOf(field);
    const int f = static_cast<int>(field);
    if (std::string_view(name) == c.label) return kIdFieldLabel + f;
    if (std::string_view(name) == c.edit) return kIdFieldEdit + f;
    if (std::string_view(name) == c.browse) return kIdFieldBrowse + f;
    if (std::string_view(name) == c.check) return kIdFieldCheck + f;
  }
  if (std::string_view(name) == "btOK") return IDOK;
  if (std::string_view(name) == "btCancel") return IDCANCEL;
  if (std::string_view(name) == "lbGeneralCheck") return kIdGeneralCheck;
  return kIdRefusal;
}

COLORREF CheckColour(CheckState state) {
  switch (state) {
    case CheckState::kFine:
      return RGB(0, 96, 0);
    case CheckState::kWarning:
      return RGB(128, 96, 0);
    case CheckState::kMissing:
    case CheckState::kUnreadable:
      break;
  }
  return RGB(176, 0, 0);
}

}  // namespace

WindowClass SettingsWindow::Class() { return WindowClass{kSettingsClass}; }

void SettingsWindow::OpenFor(HWND owner, IUiServices& ui, TMonitorController& controller) {
  Open(owner, ui, controller.AppDir(), controller.Paths(), [&controller](const Settings& paths) {
    try {
      controller.ApplyPaths(paths);
    } catch (...) {
      controller.AEException();
    }
  });
}

HWND SettingsWindow::Current() { return g_open ? g_open->hwnd_ : nullptr; }

void SettingsWindow::CloseAll() {
  if (g_open && g_open->hwnd_) DestroyWindow(g_open->hwnd_);
}

void SettingsWindow::Open(HWND owner, IUiServices& ui, const std::string& app_dir, const Settings& current,
                          std::function<void(const Settings&)> on_ok) {
  if (g_open && g_open->hwnd_) {
    ShowWindow(g_open->hwnd_, SW_SHOWNORMAL);
    SetForegroundWindow(g_open->hwnd_);
    return;
  }
  auto* self = new SettingsWindow();
  self->dpi_.dpi = DpiOf(owner);
  const WindowDesign& design = SettingsWindowDesign();
  RECT r{0, 0, self->dpi_(design.client.width), self->dpi_(design.client.height)};
  AdjustWindowRectEx(&r, kStyle, FALSE, 0);
  // Over the main window: centred on it, kept on its screen.
  const int w = r.right - r.left, h = r.bottom - r.top;
  const POINT at = CentredOver(owner, w, h);
  if (!CreateFor(self, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, Wide(design.title).c_str(), kStyle, at.x,
                 at.y, w, h, owner, nullptr)) {
    delete self;
    return;
  }
  g_open = self;
  self->font_.Reset(MakeFont(L"Arial", self->dpi_(11)));
  self->bold_.Reset(MakeFont(L"Arial", self->dpi_(11), true));
  self->background_.Reset(CreateSolidBrush(design.colour));
  self->CreateControls();
  self->controller_ = std::make_unique<TSettingsController>(*self, ui, app_dir, current, std::move(on_ok));
  self->controller_->Open();
  ShowWindow(self->hwnd_, SW_SHOWNORMAL);
  SetFocus(self->Control(kIdFieldEdit));
}

void SettingsWindow::CreateControls() {
  for (const ControlDesign& d : SettingsWindowDesign().controls) {
    const int id = IdOf(d.name);
    const wchar_t* cls = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD ex = 0;
    switch (d.kind) {
      case ControlKind::kEdit:
        cls = L"EDIT";
        style |= WS_TABSTOP | ES_AUTOHSCROLL;
        ex = WS_EX_CLIENTEDGE;
        break;
      case ControlKind::kButton:
        cls = L"BUTTON";
        style |= WS_TABSTOP | (id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        break;
      default:
        style |= SS_NOPREFIX | (d.align == TextAlign::kLeftTop ? SS_LEFT : SS_LEFTNOWORDWRAP);
        break;
    }
    const HWND control =
        CreateWindowExW(ex, cls, Wide(d.caption).c_str(), style, dpi_(d.rect.x), dpi_(d.rect.y), dpi_(d.rect.width),
                        dpi_(d.rect.height), hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                        GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(d.font.bold ? bold_.get() : font_.get()), FALSE);
  }
}

void SettingsWindow::ShowValue(SettingsField field, const std::string& value) {
  showing_value_ = true;
  SetWindowTextW(Control(kIdFieldEdit + static_cast<int>(field)), Wide(value).c_str());
  showing_value_ = false;
}

void SettingsWindow::ShowCheck(SettingsField field, const Verdict& verdict) {
  ShowVerdict(kIdFieldCheck + static_cast<int>(field), check_colours_[static_cast<int>(field)], verdict);
}

void SettingsWindow::ShowChecking(SettingsField field) {
  ShowVerdict(kIdFieldCheck + static_cast<int>(field), check_colours_[static_cast<int>(field)],
              Verdict{CheckState::kWarning, "Checking\u2026"});
  check_colours_[static_cast<int>(field)] = RGB(96, 96, 96);
}

void SettingsWindow::Relayout() {
  const WindowDesign& design = SettingsWindowDesign();
  std::vector<int> heights(4, 0);
  const HDC dc = GetDC(hwnd_);
  const HGDIOBJ old = SelectObject(dc, font_.get());
  for (SettingsField field : SettingsFields()) {
    const HWND check = Control(kIdFieldCheck + static_cast<int>(field));
    RECT box{};
    GetClientRect(check, &box);
    const std::wstring text = WindowText(check);
    RECT need{0, 0, box.right, 0};
    if (!text.empty())
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // In design pixels, rounded up.
    heights[static_cast<size_t>(field)] = (need.bottom * 96 + dpi_.dpi - 1) / dpi_.dpi;
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  const LayoutSize client{dpi_(design.client.width), dpi_(design.client.height + SettingsExtraHeight(heights))};
  RECT outer{0, 0, client.width, client.height};
  AdjustWindowRectEx(&outer, kStyle, FALSE, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT);
  SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const std::vector<LayoutRect> rects = LayOutSettingsWindow(client, dpi_.dpi, heights);
  for (size_t i = 0; i < rects.size(); ++i) {
    SetWindowPos(Control(IdOf(design.controls[i].name)), nullptr, rects[i].x, rects[i].y, rects[i].width,
                 rects[i].height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void SettingsWindow::ShowGeneralCheck(const Verdict& verdict) { ShowVerdict(kIdGeneralCheck, general_colour_, verdict); }

void SettingsWindow::ShowVerdict(int id, COLORREF& colour, const Verdict& verdict) {
  colour = CheckColour(verdict.state);
  const HWND check = Control(id);
  SetWindowTextW(check, Wide(verdict.sentence).c_str());
  InvalidateRect(check, nullptr, TRUE);
  Relayout();
}

void SettingsWindow::ShowRefusal(const std::string& reason) {
  SetWindowTextW(Control(kIdRefusal), Wide(reason).c_str());
}

void SettingsWindow::CloseSettings() { PostMessageW(hwnd_, kSmDestroy, 0, 0); }

void SettingsWindow::OnNcDestroy() {
  if (g_open == this) g_open = nullptr;
  delete this;
}

void SettingsWindow::PickFolder(SettingsField field) {
  // The system's folder dialog (Vista on); it needs COM on this thread.
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  IFileOpenDialog* dialog = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                 reinterpret_cast<void**>(&dialog)))) {
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    IShellItem* start = nullptr;
    const std::wstring now = Wide(ToSystemPath(controller_->Value(field)));
    if (SUCCEEDED(SHCreateItemFromParsingName(now.c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(&start)))) {
      dialog->SetFolder(start);
      start->Release();
    }
    IShellItem* picked = nullptr;
    if (dialog->Show(hwnd_) == S_OK && SUCCEEDED(dialog->GetResult(&picked))) {
      wchar_t* path = nullptr;
      if (SUCCEEDED(picked->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        const std::string folder = Utf8(path);
        CoTaskMemFree(path);
        controller_->FolderPicked(field, folder);
      }
      picked->Release();
    }
    dialog->Release();
  }
  if (SUCCEEDED(init)) CoUninitialize();
}

LRESULT SettingsWindow::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd_, &r);
      FillRect(reinterpret_cast<HDC>(wparam), &r, background_);
      return 1;
    }
    case WM_CTLCOLORSTATIC: {
      const HDC dc = reinterpret_cast<HDC>(wparam);
      const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lparam));
      SetBkMode(dc, TRANSPARENT);
      if (id >= kIdFieldCheck && id < kIdFieldCheck + 4) {
        SetTextColor(dc, check_colours_[id - kIdFieldCheck]);
      } else if (id == kIdRefusal) {
        SetTextColor(dc, refusal_colour_);
      } else if (id == kIdGeneralCheck) {
        SetTextColor(dc, general_colour_);
      }
      return reinterpret_cast<LRESULT>(background_.get());
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      const int code = HIWORD(wparam);
      if (!controller_) break;
      if (id == IDOK && code == BN_CLICKED) {
        controller_->OkClick();
        return 0;
      }
      if (id == IDCANCEL) {
        controller_->CancelClick();
        return 0;
      }
      if (id >= kIdFieldEdit && id < kIdFieldEdit + 4) {
        const auto field = static_cast<SettingsField>(id - kIdFieldEdit);
        if (code == EN_CHANGE && !showing_value_) {
          controller_->FieldEdited(field, Utf8(WindowText(reinterpret_cast<HWND>(lparam))));
        }
        if (code == EN_KILLFOCUS) controller_->FieldFinished(field);
        return 0;
      }
      if (id >= kIdFieldBrowse && id < kIdFieldBrowse + 4 && code == BN_CLICKED) {
        PickFolder(static_cast<SettingsField>(id - kIdFieldBrowse));
        return 0;
      }
      break;
    }
    case WM_CLOSE:
      if (controller_) controller_->CancelClick();
      return 0;
    case kSmDestroy:
      DestroyWindow(hwnd_);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wparam, lparam);
}

}  // namespace tovane::win32
