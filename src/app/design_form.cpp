#include "app/design_form.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>
#include <QTableWidget>

#include "app/chart_widget.h"
#include "app/colors.h"
#include "app/date_picker.h"
#include "app/date_picker_format.h"
#include "app/design_widgets.h"
#include "app/flow_panel_widget.h"
#include "app/grid_models.h"
#include "app/lamp_widget.h"
#include "app/run_guarded.h"
#include "app/splitter_bar_widget.h"

namespace tovane::app {

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

void Fill(QWidget* w, uint32_t colour) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, FromBgr(colour));
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

// The two grids of string rows: rows of the designed height under a header
// one pixel taller, whole rows selected, the designed column widths.
void SetUpGrid(QTableView* grid, const ControlDesign& d) {
  grid->horizontalHeader()->setFont(PixelFont(kGridHeaderFont));
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setMinimumSectionSize(1);
  grid->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->horizontalHeader()->setFixedHeight(kGridRowHeight + 1);
  grid->horizontalHeader()->setMinimumSectionSize(1);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid->horizontalHeader()->setStretchLastSection(false);
  grid->horizontalHeader()->setSectionsClickable(false);
  grid->horizontalHeader()->setHighlightSections(false);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Tab leaves the grid for the next control (the name box, SPLIT, DEL),
  // as in a dialog; the arrows move within it.
  grid->setTabKeyNavigation(false);
  grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The designed column widths are wider than the grid; a first start would
  // otherwise hide the last columns with no way to reach them.
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  grid->setWordWrap(false);
  grid->setTextElideMode(Qt::ElideNone);
  grid->setShowGrid(true);
  grid->setCornerButtonEnabled(false);
  grid->setFrameShape(QFrame::Box);
  for (size_t c = 0; c < d.columns.size(); ++c)
    grid->horizontalHeader()->resizeSection(static_cast<int>(c), d.columns[c].width);
}

// A read-only table whose rows the window fills; its last column takes what
// the designed widths leave.
QTableWidget* MakeTable(QWidget* parent, const ControlDesign& d) {
  auto* table = new QTableWidget(0, static_cast<int>(d.columns.size()), parent);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->verticalHeader()->hide();
  table->verticalHeader()->setDefaultSectionSize(kTableRowHeight);
  for (size_t c = 0; c < d.columns.size(); ++c)
    table->setColumnWidth(static_cast<int>(c), d.columns[c].width);
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

// The tile box: a scrolling area in its colour around a panel of tiles in
// rows that wrap (the panel is the area's widget).
QScrollArea* MakeTileBox(QWidget* parent, const ControlDesign& d) {
  auto* box = new QScrollArea(parent);
  box->setFrameShape(QFrame::NoFrame);
  box->setWidgetResizable(false);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Fill(box, static_cast<uint32_t>(d.background));
  auto* tiles = new FlowPanelWidget;
  tiles->setPalette(box->palette());
  tiles->setAutoFillBackground(true);
  box->setWidget(tiles);
  return box;
}

DatePicker* MakeDatePicker(QWidget* parent) {
  auto* picker = new DatePicker(parent);
  picker->setCalendarPopup(true);
  picker->setDisplayFormat(PickerDateFormat(QLocale::system()));
  // The widest four-digit-year date in the designed font needs one pixel
  // more than the text area the style leaves inside its designed width; the
  // line edit's own blank margins give it.
  if (auto* text = picker->findChild<QLineEdit*>()) text->setTextMargins(-1, 0, -1, 0);
  return picker;
}

// Controls that take the font the design gives them; a panel's, a lamp's
// and a bar's font would only be inherited by what lies on them.
bool TakesFont(ControlKind kind) {
  return kind != ControlKind::kLamp && kind != ControlKind::kSplitterBar && kind != ControlKind::kPanel &&
         kind != ControlKind::kRaisedPanel;
}

// Clicks that a widget does not report as a signal: a left button pressed
// on it and released over it (dragging off it cancels, as with a button).
class ReleaseClick : public QObject {
 public:
  ReleaseClick(QWidget* target, std::function<void()> f)
      : QObject(target), target_(target), f_(std::move(f)) {
    target->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == target_ && event->type() == QEvent::MouseButtonRelease) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton && target_->rect().contains(mouse->position().toPoint()))
        RunGuarded(f_);
    }
    return false;
  }

 private:
  QWidget* target_;
  std::function<void()> f_;
};

}  // namespace

DesignForm::DesignForm(QWidget* window, const WindowDesign& design) : window_(window), design_(design) {
  setObjectName("form");
  window->setObjectName(Text(design.name));
  ApplyWindowDesign(window, design);
  // Parents come before their children in the design's list.
  for (const ControlDesign& d : design.controls) {
    QWidget* parent = *d.parent ? controls_.at(IndexOf(design, d.parent)) : window;
    QWidget* w = Make(d, parent);
    w->setObjectName(Text(d.name));
    if (TakesFont(d.kind) && !SameFont(d.font, design.font)) w->setFont(PixelFont(d.font));
    if (*d.hint) w->setToolTip(Text(d.hint));
    if (!d.enabled) w->setEnabled(false);
    controls_.push_back(w);
  }
  // Captions once every control has its font: a label sized to its text
  // measures it in its own.
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (auto* label = qobject_cast<TextLabel*>(controls_[i])) {
      label->SetText(Text(design.controls[i].caption));
      label->OnFitted([this] { Relayout(); });
    }
  }
  window->installEventFilter(this);
  Relayout();
}

QWidget* DesignForm::Make(const ControlDesign& d, QWidget* parent) {
  switch (d.kind) {
    case ControlKind::kPanel:
    case ControlKind::kRaisedPanel:
      return MakePanel(parent, d.kind == ControlKind::kRaisedPanel, static_cast<uint32_t>(d.background));
    case ControlKind::kLabel: {
      TextLabel* label = MakeLabel(parent, d);
      // A sentence at the top left of its place breaks into lines there.
      label->setWordWrap(d.align == TextAlign::kLeftTop && !d.auto_size);
      return label;
    }
    case ControlKind::kLink: {
      TextLabel* link = MakeLabel(parent, d);
      link->setCursor(Qt::PointingHandCursor);
      return link;
    }
    case ControlKind::kLamp: {
      auto* lamp = new LampWidget(parent);
      QPalette pal = lamp->palette();
      pal.setColor(QPalette::WindowText, FromBgr(d.text_colour));
      lamp->setPalette(pal);
      return lamp;
    }
    case ControlKind::kDatePicker:
      return MakeDatePicker(parent);
    case ControlKind::kButton:
      return new QPushButton(Text(d.caption), parent);
    case ControlKind::kEdit:
      return new QLineEdit(Text(d.caption), parent);
    case ControlKind::kOrdersGrid:
    case ControlKind::kTotalsGrid: {
      auto* grid = new QTableView(parent);
      if (d.kind == ControlKind::kOrdersGrid) {
        grid->setModel(new OrdersModel(grid));
      } else {
        grid->setModel(new TotalsModel(grid));
      }
      SetUpGrid(grid, d);
      return grid;
    }
    case ControlKind::kSplitterBar: {
      // It drags the kBottom control listed just before it in its column.
      const ControlDesign* below = nullptr;
      for (const ControlDesign& c : design_.controls) {
        if (&c == &d) break;
        if (c.dock == Dock::kBottom && std::string_view(c.parent) == d.parent) below = &c;
      }
      if (!below) throw std::logic_error(std::string("nothing below the splitter bar ") + d.name);
      auto* bar = new SplitterBar(parent);
      Fill(bar, static_cast<uint32_t>(d.background));
      const char* panel = below->name;
      bar->OnDrag([this, panel] { return DockedHeight(panel); },
                  [this, panel, bar](int start, int dy) {
                    RunGuarded([&] {
                      const int column = bar->parentWidget()->height();
                      SetDockedHeight(panel, DraggedPanelHeight(start, dy, column, bar->height()));
                    });
                  });
      return bar;
    }
    case ControlKind::kTileBox:
      return MakeTileBox(parent, d);
    case ControlKind::kRadio:
      return new QRadioButton(Text(d.caption), parent);
    case ControlKind::kChart: {
      auto* chart = new ChartWidget(parent);
      QPalette pal = chart->palette();
      pal.setColor(QPalette::Window, FromBgr(static_cast<uint32_t>(d.background)));
      chart->setPalette(pal);
      return chart;
    }
    case ControlKind::kTable:
      return MakeTable(parent, d);
    case ControlKind::kCheckBox: {
      auto* box = new QCheckBox(Text(d.caption), parent);
      QPalette pal = box->palette();
      pal.setColor(QPalette::WindowText, FromBgr(d.text_colour));
      box->setPalette(pal);
      return box;
    }
  }
  throw std::logic_error(std::string("no widget for the kind of ") + d.name);
}

QWidget* DesignForm::Control(std::string_view name) const { return controls_.at(IndexOf(design_, name)); }

void DesignForm::OnClick(std::string_view name, std::function<void()> f) {
  QWidget* w = Control(name);
  if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    connect(button, &QAbstractButton::clicked, this, [f = std::move(f)] { RunGuarded(f); });
  } else {
    new ReleaseClick(w, std::move(f));
  }
}

void DesignForm::OnTextEdited(std::string_view name, std::function<void(const QString&)> f) {
  connect(Get<QLineEdit>(name), &QLineEdit::textEdited, this,
          [f = std::move(f)](const QString& text) { RunGuarded([&] { f(text); }); });
}

void DesignForm::OnEditingFinished(std::string_view name, std::function<void()> f) {
  QWidget* w = Control(name);
  if (auto* picker = qobject_cast<QAbstractSpinBox*>(w)) {
    connect(picker, &QAbstractSpinBox::editingFinished, this, [f = std::move(f)] { RunGuarded(f); });
  } else {
    connect(Get<QLineEdit>(name), &QLineEdit::editingFinished, this, [f = std::move(f)] { RunGuarded(f); });
  }
}

int DesignForm::DockedHeight(std::string_view name) const {
  const ControlDesign& d = DesignOf(design_, name);
  for (const tovane::DockedHeight& h : heights_) {
    if (h.name == d.name) return h.height;
  }
  return d.rect.height;
}

void DesignForm::SetDockedHeight(std::string_view name, int height) {
  const ControlDesign& d = DesignOf(design_, name);
  bool found = false;
  for (tovane::DockedHeight& h : heights_) {
    if (h.name == d.name) {
      h.height = height;
      found = true;
    }
  }
  if (!found) heights_.push_back({d.name, height});
  Relayout();
}

bool DesignForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Resize) Relayout();
  return false;
}

void DesignForm::Relayout() {
  // A window's own layout may resize it (the settings window grows with its
  // checks); the resize it causes is laid out by the call that caused it.
  if (laying_out_) return;
  laying_out_ = true;
  const LayoutSize client{window_->width(), window_->height()};
  const std::vector<LayoutRect> rects =
      layout_ ? layout_(client) : LayOutWindow(design_, client, kDpi, heights_);
  for (size_t i = 0; i < controls_.size() && i < rects.size(); ++i) {
    const ControlDesign& d = design_.controls[i];
    LayoutRect r = rects[i];
    // In its parent's coordinates.
    if (*d.parent) {
      const LayoutRect& p = rects[IndexOf(design_, d.parent)];
      r.x -= p.x;
      r.y -= p.y;
    }
    if (d.auto_size) {
      PlaceAutoSized(i, r, rects);
    } else {
      controls_[i]->setGeometry(r.x, r.y, r.width, r.height);
    }
  }
  laying_out_ = false;
}

void DesignForm::PlaceAutoSized(size_t i, LayoutRect r, const std::vector<LayoutRect>& rects) {
  const ControlDesign& d = design_.controls[i];
  auto* label = qobject_cast<TextLabel*>(controls_[i]);
  if (!label) throw std::logic_error(std::string("only a label is sized to its text: ") + d.name);
  const QSize size = label->FittedSize(label->text());
  if (d.align == TextAlign::kRightCentre) {
    // Its right edge stays where its caption put it at its designed place;
    // it grows leftwards with its text.
    const int right = r.x + label->FittedSize(Text(d.caption)).width();
    r.x = right - size.width();
  }
  if (d.name == std::string_view(kKeepsClear)) {
    // It gives way to its neighbour on the right rather than be covered; the
    // neighbour is placed first.
    const size_t n = IndexOf(design_, kKeptClearOf);
    PlaceAutoSized(n, rects[n], rects);
    const int parent_width = *d.parent ? controls_[i]->parentWidget()->width() : window_->width();
    r.x = KeepClearLeft(parent_width - r.x, parent_width, size.width(), controls_[n]->x());
  }
  controls_[i]->setGeometry(r.x, r.y, size.width(), size.height());
}

}  // namespace tovane::app
