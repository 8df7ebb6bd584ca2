/*
 * Runs the settings dialog as the view of a TSettingsController. Edits, clicks and lost focus go
 * from the named controls to the controller, which answers through the Show methods with values,
 * verdicts and a refusal. A verdict can wrap to more lines, so showing one measures the checks
 * again and resizes the window. The open window is found through `open_`, which also tells code
 * that outlives a nested message loop whether its object still exists. Closing is posted, and the
 * controller is dropped when the window is destroyed.
 */
#include "win32_view/settings_window.h"

// clang-format off
#include <windows.h>
#include <shobjidl.h>
// clang-format on

#include <vector>

#include "common/paths.h"
#include "design/window_design.h"
#include "win32_view/label_control.h"
#include "win32_view/main_menu.h"
#include "win32_view/view_messages.h"

namespace tovane::win32 {

namespace {

// CloseSettings comes while the controller is still on the stack: the
// window goes once the message that called it is done.
constexpr UINT kSmDestroy = WM_APP + 0x160;

// The initialiser registers the menu command during static initialisation; the variable itself is
// never read.
[[maybe_unused]] const bool kRegistered = MenuCommands::Register(
    MainMenuCommand::kSettings,
    [](const MainWindowParts& main) { SettingsWindow::OpenFor(main.window, main.ui, main.controller); });

}  // namespace

// No icon: a dialog's frame shows none.
WindowClass SettingsWindow::Class() { return WindowClass{kSettingsClass}; }

void SettingsWindow::OpenFor(HWND owner, IUiServices& ui, TMonitorController& controller) {
  // Both callbacks hold the main controller by reference, so it must outlive the settings window.
  Open(
      owner, SettingsWindowDesign(), ui, controller.AppDir(), controller.SettingsInUse(),
      [&controller](const Settings& settings) { controller.ApplySettings(settings); },
      [&controller] { controller.AEException(); });
}

void SettingsWindow::FocusField(SettingsField field) {
  // Does nothing while no settings window is open or its controls do not exist yet.
  if (open_ && open_->designed_) SetFocus(open_->designed_->Control(SettingsControlsOf(field).edit));
}

void SettingsWindow::Open(HWND owner, const WindowDesign& design, IUiServices& ui, const std::string& app_dir,
                          const Settings& current, std::function<void(const Settings&)> on_ok,
                          std::function<void()> on_error) {
  // With a window already brought forward, the arguments are dropped and its edits stay as they
  // are.
  if (BringForward()) return;
  // Over the main window as a dialog: centred on it, kept on its screen; its
  // height follows its checks' lines (Relayout).
  SettingsWindow* self = Create(new SettingsWindow(design, std::move(on_error)), owner, design,
                                Placement::kCentredOverOwner, Frame::kDialog);
  if (!self) return;
  // OK hands the paths on under the window's guard.
  self->controller_ = std::make_unique<TSettingsController>(
      *self, ui, app_dir, current, [self, on_ok = std::move(on_ok)](const Settings& paths) {
        self->designed_->Guarded([&] { on_ok(paths); });
      });
  // The handlers use `controller_` without a null check, so it is created before they are bound.
  self->Bind();
  self->controller_->Open();
  ShowWindow(self->hwnd_, SW_SHOWNORMAL);
  SetFocus(self->designed_->Control(SettingsControlsOf(SettingsFields().front()).edit));
}

void SettingsWindow::Bind() {
  DesignedWindow& d = *designed_;
  for (const SettingsField field : SettingsFields()) {
    const SettingsFieldControls c = SettingsControlsOf(field);
    // The edit's handle is looked up once here and captured. Changes made by ShowValue are
    // skipped, so only the operator's typing counts as an edit.
    d.OnCommand(c.edit, EN_CHANGE, [this, field, edit = d.Control(c.edit)] {
      if (!showing_value_) controller_->FieldEdited(field, Utf8(WindowText(edit)));
    });
    d.OnCommand(c.edit, EN_KILLFOCUS, [this, field] { controller_->FieldFinished(field); });
    if (*c.browse != '\0') d.OnClick(c.browse, [this, field] { PickFolder(field); });
  }
  d.OnClick(kAttentionSwitch, [this, box = d.Control(kAttentionSwitch)] {
    controller_->AttentionSwitched(SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED);
  });
  // The minutes go on as raw text; nothing is parsed or limited here.
  for (const MinutesField field : {MinutesField::kIdle, MinutesField::kPaper}) {
    const char* edit = MinutesControlsOf(field).edit;
    d.OnCommand(edit, EN_CHANGE, [this, field, control = d.Control(edit)] {
      if (!showing_value_) controller_->MinutesEdited(field, Utf8(WindowText(control)));
    });
  }
  d.OnClick("btOK", [this] { controller_->OkClick(); });
  d.SetDefaultButton("btOK");
  d.OnClick("btCancel", [this] { controller_->CancelClick(); });
  // Escape and the close box cancel, as Cancel does.
  d.OnEscape([this] { controller_->CancelClick(); });
}

void SettingsWindow::ShowValue(SettingsField field, const std::string& value) {
  // SetWindowTextW sends EN_CHANGE before it returns, so the flag has to be up around the call.
  // Without it the controller would get its own value back as an edit.
  showing_value_ = true;
  SetWindowTextW(designed_->Control(SettingsControlsOf(field).edit), Wide(value).c_str());
  showing_value_ = false;
}

void SettingsWindow::ShowAttention(bool enabled) {
  // BM_SETCHECK raises no click notification, so this needs no `showing_value_` flag.
  SendMessageW(designed_->Control(kAttentionSwitch), BM_SETCHECK, enabled ? BST_CHECKED : BST_UNCHECKED, 0);
}

void SettingsWindow::ShowMinutes(MinutesField field, const std::string& text) {
  showing_value_ = true;
  SetWindowTextW(designed_->Control(MinutesControlsOf(field).edit), Wide(text).c_str());
  showing_value_ = false;
}

void SettingsWindow::ShowCheck(SettingsField field, const Verdict& verdict) {
  ShowVerdict(SettingsControlsOf(field).check, verdict, CheckColourOf(verdict.state));
}

void SettingsWindow::ShowChecking(SettingsField field) {
  // The colour is passed on its own: ShowVerdict uses only the verdict's sentence, so kWarning
  // does not set how the label looks.
  ShowVerdict(SettingsControlsOf(field).check, Verdict{CheckState::kWarning, kCheckingText}, kCheckingColour);
}

void SettingsWindow::ShowGeneralCheck(const Verdict& verdict) {
  ShowVerdict("lbGeneralCheck", verdict, CheckColourOf(verdict.state));
}

void SettingsWindow::ShowVerdict(const char* check, const Verdict& verdict, uint32_t colour) {
  const HWND label = designed_->Control(check);
  SetLabelColour(label, colour);
  SetLabelText(label, Wide(verdict.sentence));
  Relayout();
}

void SettingsWindow::Relayout() {
  // Indexed by the field's enum value, so each SettingsField must stay below 4.
  std::vector<int> heights(4, 0);
  const HDC dc = GetDC(hwnd_);
  for (const SettingsField field : SettingsFields()) {
    const char* name = SettingsControlsOf(field).check;
    const HWND check = designed_->Control(name);
    // DrawTextW measures with the font selected in the DC, so the label's own font goes in first
    // and comes out before the DC is released.
    const HGDIOBJ old = SelectObject(dc, designed_->Font(DesignOf(design_, name).font));
    RECT box{};
    GetClientRect(check, &box);
    const std::wstring text = WindowText(check);
    // The width is fixed at the label's, and DT_CALCRECT grows only the bottom. An empty text
    // skips the call and keeps height 0.
    RECT need{0, 0, box.right, 0};
    if (!text.empty())
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &need,
                DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    // In design pixels, rounded up.
    const int dpi = designed_->Scale().dpi;
    // At 144 dpi a text of 31 pixels gives (2976 + 143) / 144 = 21; rounding down would give 20,
    // which is 30 pixels and cuts the last row.
    heights[static_cast<size_t>(field)] = (need.bottom * 96 + dpi - 1) / dpi;
  }
  ReleaseDC(hwnd_, dc);
  const Dpi& scale = designed_->Scale();
  // Always computed from the design's height, not the current one, so repeated calls do not add up
  // and the window shrinks again when a verdict gets shorter.
  const LayoutSize client{scale(design_.client.width),
                          scale(design_.client.height + SettingsExtraHeight(heights))};
  const SIZE outer = OuterSize(client);
  SetWindowPos(hwnd_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  designed_->Place(LayOutSettingsWindow(design_, client, scale.dpi, heights));
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void SettingsWindow::ShowRefusal(const std::string& reason) {
  SetLabelText(designed_->Control("lbRefusal"), Wide(reason));
}

void SettingsWindow::CloseSettings() { PostMessageW(hwnd_, kSmDestroy, 0, 0); }

void SettingsWindow::OnDestroy() {
  // The checks' workers stop, and no verdict arrives from here on.
  controller_.reset();
}

void SettingsWindow::PickFolder(SettingsField field) {
  // The system's folder dialog (Vista on); it needs COM on this thread.
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  IFileOpenDialog* dialog = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                 reinterpret_cast<void**>(&dialog)))) {
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // Added to the dialog's own options, not replacing them. FOS_FORCEFILESYSTEM keeps the choice
    // to items that have a file system path.
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    IShellItem* start = nullptr;
    const std::wstring now = Wide(ToSystemPath(controller_->Value(field)));
    // If the current value names no existing item, the dialog opens wherever it would by itself.
    if (SUCCEEDED(SHCreateItemFromParsingName(now.c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(&start)))) {
      dialog->SetFolder(start);
      start->Release();
    }
    IShellItem* picked = nullptr;
    // The dialog runs its own message loop: the window may have closed under
    // it (the main window's close), and this object with it.
    const bool picked_ok = dialog->Show(hwnd_) == S_OK && SUCCEEDED(dialog->GetResult(&picked));
    // Compares pointers only, without touching a member, since `this` may be gone by now. The COM
    // objects are locals and are released either way.
    const bool still_open = open_ == this;
    if (picked_ok) {
      wchar_t* path = nullptr;
      if (SUCCEEDED(picked->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        const std::string folder = Utf8(path);
        // The caller owns the string from GetDisplayName; it is freed once `folder` holds a copy.
        CoTaskMemFree(path);
        if (still_open && controller_) controller_->FolderPicked(field, folder);
      }
      picked->Release();
    }
    dialog->Release();
  }
  // Balances only a successful CoInitializeEx, which includes S_FALSE for a thread already
  // initialised. A failed call, as with another threading model, must not be undone.
  if (SUCCEEDED(init)) CoUninitialize();
}

LRESULT SettingsWindow::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == kSmDestroy) {
    DestroyWindow(hwnd_);
    return 0;
  }
  return ChildWindow::HandleMessage(msg, wparam, lparam);
}

}  // namespace tovane::win32
