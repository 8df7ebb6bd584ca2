#pragma once
// The date picker's display format: the locale's short date, always with a
// four-digit year, in a numeric form narrow enough for the picker's designed
// 81 pixels. Month or weekday names (the C locale's "d MMM yyyy") give way to
// the ISO form yyyy-MM-dd; blanks after separators and a trailing separator
// ("yyyy. MM. dd.") are dropped. Quoted literal text is kept.
#include <QLocale>
#include <QString>

namespace tovane::app {

QString PickerDateFormat(const QLocale& locale);

}  // namespace tovane::app
