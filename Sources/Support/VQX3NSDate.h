#pragma once

#include <QDateTime>
#include <QString>

// How every list and detail view shows time stamps: relative day words or the
// locale's short date, and the locale's short time. "Now" is the program's Clock, in
// local time; the locale is the default QLocale.
namespace VQX3NSDate {

inline const QString ClassName = QStringLiteral("NSDate+VQX3NSDate");

QString formattedDateString(const QDateTime& date);
QString formattedTimeString(const QDateTime& date);
QString formattedDateTimeString(const QDateTime& date);
QString formattedDateTimeStringForCallLog(const QDateTime& date);
QString formattedDateTimeStringForQIB(const QDateTime& date);
// The empty text (and an error line) for a null date.
QString formattedDateStringForDate(const QDateTime& date);
QString qibFormattedDateStringForDate(const QDateTime& date);
// Today as "MMddyyyy".
QString formattedDateTimeStringForRecording();

bool isToday(const QDateTime& date);
bool isYesterday(const QDateTime& date);
bool isTomorrow(const QDateTime& date);
// The same week as now, weeks starting on the locale's first weekday.
bool isThisWeek(const QDateTime& date);

QDateTime startOfToday();
QDateTime endOfToday();
QDateTime weekForwardFromStartOfToday();
qint64 daysBetweenDate(const QDateTime& first, const QDateTime& second);

} // namespace VQX3NSDate
