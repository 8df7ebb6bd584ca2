#pragma once
// The one loader of the Qt view: given a window's design it builds the window
// (title, size, least size, font, colour) and every control of it, of its
// kind, under its design name, in its parent, lettered, coloured and hinted as
// designed; and it lays the window out with the core's LayOutWindow (anchors
// and docking alike, the arithmetic the Windows view uses) whenever the window
// is resized, a docked height changes or a label sized to its text gets a new
// text. A window's own code is then a binder: it asks the form for its
// controls by name and binds their events here, each callback under
// RunGuarded.
//
// Qt lays widgets out in device-independent pixels and scales them and their
// pixel-sized fonts to the screen itself, so the form lays out at 96 dpi: one
// design pixel is one Qt pixel on every screen.
//
// The form lives as long as its window (a member of it, declared before
// anything that uses a control); the controls are the window's children.
#include <QObject>
#include <QWidget>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/text_label.h"
#include "design/window_design.h"

namespace tovane::app {

class DesignForm : public QObject {
  Q_OBJECT

 public:
  DesignForm(QWidget* window, const WindowDesign& design);

  const WindowDesign& Design() const { return design_; }
  QWidget* Window() const { return window_; }

  // The control called `name`. A name the design does not have is a
  // programming error: std::out_of_range, never a stand-in.
  QWidget* Control(std::string_view name) const;
  // The same, as the widget class its kind is built as; std::logic_error when
  // it is another.
  template <class T>
  T* Get(std::string_view name) const {
    auto* w = qobject_cast<T*>(Control(name));
    if (!w) throw std::logic_error("control " + std::string(name) + " is of another kind");
    return w;
  }
  // The controls in the design's order.
  const std::vector<QWidget*>& Controls() const { return controls_; }

  // --- Binding: each callback runs under RunGuarded -----------------------
  // A button or a choice clicked; a link or a lamp clicked with the left
  // button (pressed on it and released over it).
  void OnClick(std::string_view name, std::function<void()> f);
  // An edit's text changed by the operator (not by the program).
  void OnTextEdited(std::string_view name, std::function<void(const QString&)> f);
  // An edit or a date picker left, or Enter pressed in it.
  void OnEditingFinished(std::string_view name, std::function<void()> f);

  // --- Layout ---------------------------------------------------------------
  // A docked control's height in design pixels: the designed one until set
  // (the group panel a splitter bar drags, a stored height).
  int DockedHeight(std::string_view name) const;
  void SetDockedHeight(std::string_view name, int height);
  // A window whose layout is more than its design (the settings window's
  // checks grow with their wrapped sentences) gives its own; it gets the
  // client size and returns a rectangle per control, in the design's order,
  // in the window's client area.
  using LayoutFunction = std::function<std::vector<LayoutRect>(LayoutSize client)>;
  void SetLayout(LayoutFunction layout) { layout_ = std::move(layout); }
  // Places every control for the window's present size.
  void Relayout();

  // One design pixel is one Qt pixel (see above).
  static constexpr int kDpi = 96;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* Make(const ControlDesign& d, QWidget* parent);
  // The size a label sized to its text takes, and where a right-aligned one
  // keeps its right edge.
  void PlaceAutoSized(size_t i, LayoutRect r, const std::vector<LayoutRect>& rects);

  QWidget* window_;
  const WindowDesign& design_;
  std::vector<QWidget*> controls_;
  // Names point into the design.
  std::vector<tovane::DockedHeight> heights_;
  LayoutFunction layout_;
  bool laying_out_ = false;
};

}  // namespace tovane::app
