#include "app/date_picker.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace tovane::app {

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) { setFocusPolicy(Qt::StrongFocus); }

void DatePicker::wheelEvent(QWheelEvent* event) {
  // A notch over the picker on the way elsewhere picks nothing.
  if (hasFocus()) QDateEdit::wheelEvent(event);
}

void DatePicker::focusInEvent(QFocusEvent* event) {
  QDateEdit::focusInEvent(event);
  // The mouse and the calendar's popup place the cursor themselves.
  if (event->reason() == Qt::MouseFocusReason || event->reason() == Qt::PopupFocusReason) return;
  for (int i = 0; i < sectionCount(); ++i) {
    if (sectionAt(i) == last_section_) {
      setSelectedSection(last_section_);
      return;
    }
  }
}

void DatePicker::focusOutEvent(QFocusEvent* event) {
  // Read before the edit fixes up its text on leaving.
  if (currentSection() != NoSection) last_section_ = currentSection();
  QDateEdit::focusOutEvent(event);
}

bool DatePicker::focusNextPrevChild(bool next) {
  // A focused widget that is disabled hands the focus on through this call;
  // a date edit would take it as Tab and move to its next section, keep the
  // focus while disabled and come back one section further on.
  if (!isEnabled()) return QWidget::focusNextPrevChild(next);
  return QDateEdit::focusNextPrevChild(next);
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
  const QLineEdit* text = lineEdit();
  const bool typed = !event->text().isEmpty() && event->text().at(0).isPrint() &&
                     !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
  const bool digit = typed && event->text().at(0).isDigit();
  // A separator typed right after a section filled up and moved on by
  // itself: the move was that separator's, it must not skip a section.
  if (typed && !digit && moved_on_by_itself_) {
    moved_on_by_itself_ = false;
    event->accept();
    return;
  }
  moved_on_by_itself_ = false;
  if (typed && text->hasSelectedText() && text->selectedText() == text->text() && sectionCount() > 0) {
    setSelectedSection(sectionAt(0));
  }
  const Section before = currentSection();
  QDateEdit::keyPressEvent(event);
  moved_on_by_itself_ = digit && currentSection() != before;
}

}  // namespace tovane::app
