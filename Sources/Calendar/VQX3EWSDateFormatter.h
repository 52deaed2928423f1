#pragma once

#include <QDateTime>
#include <QString>

// The one form of calendar-server date-time texts: "yyyy-MM-dd'T'HH:mm:ss'Z'" in UTC.
// Any other shape (fractional seconds, an offset) reads as no date.
namespace VQX3EWSDateFormatter {
QDateTime dateFromString(QStringView text);
QString stringFromDate(const QDateTime& date);
} // namespace VQX3EWSDateFormatter
