#pragma once
// The settings window on Linux: the [Path] settings with a folder picker
// beside each folder and the live check under each field, and the warnings'
// switch and thresholds. A view only: the behaviour (checks, separators,
// Config.ini, the restart) is TSettingsController's.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>
#include <vector>

#include "app/design_form.h"
#include "app/ui_services_qt.h"
#include "controller/settings_controller.h"
#include "design/window_design.h"

namespace tovane::app {

class SettingsWindow : public QDialog, public ISettingsView {
  Q_OBJECT

 public:
  // `on_ok` gets the settings once Config.ini holds them. The window deletes
  // itself when it closes. Built from `design`: the settings window's, or a
  // copy with more in it.
  SettingsWindow(QWidget* parent, IUiServices& ui, const std::string& app_dir, const Settings& current,
                 std::function<void(const Settings&)> on_ok,
                 const WindowDesign& design = SettingsWindowDesign());
  ~SettingsWindow() override;

  TSettingsController& Controller() { return *controller_; }
  QLineEdit* Edit(SettingsField field) const;
  QLabel* Check(SettingsField field) const;
  QPushButton* Browse(SettingsField field) const;
  QCheckBox* AttentionSwitch() const { return attention_; }
  QLineEdit* MinutesEdit(MinutesField field) const;
  QLabel* Refusal() const { return refusal_; }
  QLabel* GeneralCheck() const { return general_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  DesignForm& Form() { return form_; }

  // ISettingsView.
  void ShowValue(SettingsField field, const std::string& value) override;
  void ShowAttention(bool enabled) override;
  void ShowMinutes(MinutesField field, const std::string& text) override;
  void ShowCheck(SettingsField field, const Verdict& verdict) override;
  void ShowChecking(SettingsField field) override;
  void ShowGeneralCheck(const Verdict& verdict) override;
  void ShowRefusal(const std::string& reason) override;
  void CloseSettings() override;

 public slots:
  void reject() override;

 private:
  // Every control's place for the window's size, each check as tall as its
  // wrapped sentence (LayOutSettingsWindow); grows the window when the
  // checks need more room than it has.
  std::vector<LayoutRect> LayOut(LayoutSize client);
  void PickFolder(SettingsField field);
  void ShowVerdict(QLabel* check, const Verdict& verdict);

  DesignForm form_;
  QLabel* const refusal_ = form_.Get<QLabel>("lbRefusal");
  QLabel* const general_ = form_.Get<QLabel>("lbGeneralCheck");
  QPushButton* const ok_ = form_.Get<QPushButton>("btOK");
  QPushButton* const cancel_ = form_.Get<QPushButton>("btCancel");
  QCheckBox* const attention_ = form_.Get<QCheckBox>(kAttentionSwitch);
  std::unique_ptr<TSettingsController> controller_;
};

}  // namespace tovane::app
