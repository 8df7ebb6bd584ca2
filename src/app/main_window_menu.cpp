#include "app/main_window_menu.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTableView>

#include "app/history_window.h"
#include "app/main_window.h"
#include "app/run_guarded.h"
#include "app/settings_window.h"
#include "app/text_label.h"
#include "design/window_design.h"

namespace tovane::app {

namespace {

// The commands that open no window of their own, and the settings window
// the main window opens for its lamps too.
[[maybe_unused]] const bool kRegistered =
    MenuCommands::Register(MainMenuCommand::kSettings, [](TMF& main) { main.Menu()->OpenSettings(); }) &&
    MenuCommands::Register(MainMenuCommand::kHistory,
                           [](TMF& main) { main.Controller().HistoryMenuClick(); }) &&
    MenuCommands::Register(MainMenuCommand::kOpenWorkingFolder,
                           [](TMF& main) { main.Controller().OpenWorkingFolder(); }) &&
    MenuCommands::Register(MainMenuCommand::kAbout, [](TMF& main) { main.Menu()->ShowAbout(); });

}  // namespace

MainWindowMenu::MainWindowMenu(TMF& window) : QObject(&window), window_(window) {
  setObjectName("MainWindowMenu");
  // The printer panel with everything on it, the status line, the form's
  // own background and the grids' areas; the grids' rows keep their own
  // clicks (a right click on a row is no menu).
  Watch(&window_);
  Watch(window_.Panel3);
  for (QWidget* child : window_.Panel3->findChildren<QWidget*>()) Watch(child);
  for (QWidget* label : {static_cast<QWidget*>(window_.lbTotalCount), static_cast<QWidget*>(window_.URL),
                         static_cast<QWidget*>(window_.lbSelectedSort),
                         static_cast<QWidget*>(window_.lbSelectedCount)}) {
    Watch(label);
  }
  Watch(window_.sgOrders->viewport());
  Watch(window_.sgTotals->viewport());
}

void MainWindowMenu::Watch(QWidget* widget) {
  widget->setContextMenuPolicy(Qt::DefaultContextMenu);
  widget->installEventFilter(this);
}

bool MainWindowMenu::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ContextMenu) {
    auto* e = static_cast<QContextMenuEvent*>(event);
    for (QTableView* grid : {window_.sgOrders, window_.sgTotals}) {
      if (watched == grid->viewport() && grid->indexAt(e->pos()).isValid()) return false;
    }
    RunGuarded([&] { ShowMenu(e->globalPos()); });
    return true;
  }
  if (event->type() == QEvent::MouseButtonDblClick &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
      (watched == window_.lbTotalCount ||
       (watched == &window_ &&
        TotalCounterTarget().contains(static_cast<QMouseEvent*>(event)->position().toPoint())))) {
    RunGuarded([this] { window_.Controller().lbTotalCountDblClick(); });
    return true;
  }
  return false;
}

void MainWindowMenu::ShowMenu(const QPoint& global) {
  QMenu* menu = BuildMenu();
  menu->setObjectName("MainMenu");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(global);
}

QMenu* MainWindowMenu::BuildMenu() {
  auto* menu = new QMenu(&window_);
  for (const MenuItemDesign& item : MainMenuDesign()) {
    QAction* action = menu->addAction(QString::fromUtf8(item.caption));
    action->setEnabled(item.enabled);
    connect(action, &QAction::triggered, this,
            Guarded([this, run = MenuCommands::Of(item.command)] { run(window_); }));
  }
  return menu;
}

void MainWindowMenu::ShowAbout() {
  auto* box = new QMessageBox(QMessageBox::Information, QString::fromUtf8(kAboutTitle), AboutText(),
                              QMessageBox::Ok, &window_);
  box->setObjectName("AboutBox");
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

QRect MainWindowMenu::TotalCounterTarget() const {
  // The counter is sized to its text, which for a quiet day is " 0 ": the
  // place it was designed with (room for five digits) is what the operator
  // aims at, whatever the day's total. Past its text that place is the
  // form's own background.
  TextLabel* total = window_.lbTotalCount;
  const QSize designed = total->FittedSize(QString::fromLatin1(DesignOf(MainWindowDesign(), "lbTotalCount").caption));
  return total->geometry().united(QRect(total->pos(), designed));
}

QString MainWindowMenu::AboutText() const {
  return QString::fromStdString(window_.Controller().AboutText(TOVANE_VERSION));
}

HistoryWindow* MainWindowMenu::OpenHistory(const CalendarDate& day) {
  return window_.Windows().Open<HistoryWindow>([&] {
    auto* history = new HistoryWindow(&window_, window_.Services(), window_.Controller(), day);
    history->PlaceBeside(&window_);
    return history;
  });
}

SettingsWindow* MainWindowMenu::OpenSettings() {
  TMF* window = &window_;
  return window_.Windows().Open<SettingsWindow>([window] {
    return new SettingsWindow(
        window, window->Services(), window->Controller().AppDir(), window->Controller().SettingsInUse(),
        [window](const Settings& chosen) { RunGuarded([&] { window->Controller().ApplySettings(chosen); }); });
  });
}

}  // namespace tovane::app
