#pragma once
// The window's date picker: a date edit that keeps the operator's place.
//
// A date edit that gets the focus from the program (a rebuild of the picked
// day gives it back, the window opens with it) selects its first section,
// the year in most formats, so the next wheel notch or arrow key would change
// the year. This one comes back with the section the operator used last, the
// day until he used another. A click still puts the cursor where it lands.
// Disabling it (while its day's table is built) hands the focus to the next
// widget, not to its own next section.
//
// The wheel steps the day only in a picker that has the keyboard focus.
//
// Typing over the whole text (Ctrl+A, then a date in the picker's format)
// enters that date section by section from the first; a plain date edit
// would put the digits into the section the cursor was left in.
#include <QDateEdit>

namespace tovane::app {

class DatePicker : public QDateEdit {
  Q_OBJECT

 public:
  explicit DatePicker(QWidget* parent = nullptr);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  Section last_section_ = DaySection;
  // The last digit typed filled its section and the edit moved on.
  bool moved_on_by_itself_ = false;
};

}  // namespace tovane::app
