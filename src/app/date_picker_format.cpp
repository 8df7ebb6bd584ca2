/*
 * Walks the locale's short date format one run of equal characters at a time, copies the numeric
 * fields and separators, and returns early with the ISO form at the first unquoted month or day
 * name.
 */
#include "app/date_picker_format.h"

namespace tovane::app {

QString PickerDateFormat(const QLocale& locale) {
  const QString format = locale.dateFormat(QLocale::ShortFormat);
  QString out;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size();) {
    const QChar c = format.at(i);
    qsizetype run = 1;
    while (i + run < format.size() && format.at(i + run) == c) ++run;
    if (c == '\'') {
      quoted = !quoted;
      out += c;
    } else if (quoted) {
      out += QString(run, c);
    } else if (c == 'y') {
      // A year run of whatever length becomes four digits, so M/d/yy gives M/d/yyyy.
      out += "yyyy";
    } else if ((c == 'M' || c == 'd') && run >= 3) {
      return QStringLiteral("yyyy-MM-dd");  // names do not fit
    } else if (c == ' ') {
      // blanks between fields only widen the text
    } else {
      out += QString(run, c);
    }
    i += run;
  }
  while (!out.isEmpty() && !out.back().isLetter() && out.back() != '\'') out.chop(1);
  return out;
}

}  // namespace tovane::app
