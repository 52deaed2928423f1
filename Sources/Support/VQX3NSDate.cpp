#include "VQX3NSDate.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QLocale>
#include <QRegularExpression>

namespace VQX3NSDate {

namespace {
QDate today() { return Clock::current().now().toLocalTime().date(); }
QDate localDay(const QDateTime& date) { return date.toLocalTime().date(); }
} // namespace

bool isToday(const QDateTime& date) { return date.isValid() && localDay(date) == today(); }
bool isYesterday(const QDateTime& date) { return date.isValid() && localDay(date) == today().addDays(-1); }
bool isTomorrow(const QDateTime& date) { return date.isValid() && localDay(date) == today().addDays(1); }

bool isThisWeek(const QDateTime& date) {
    if (!date.isValid()) {
        return false;
    }
    // The same week of the locale's calendar (its own first weekday), whatever calendar
    // year each day falls in, so 31 December and 1 January of one week match.
    const int firstDay = int(QLocale().firstDayOfWeek());
    const auto startOfWeek = [firstDay](const QDate& day) {
        return day.addDays(-((day.dayOfWeek() - firstDay + 7) % 7));
    };
    return startOfWeek(localDay(date)) == startOfWeek(today());
}

QString formattedDateString(const QDateTime& date) {
    if (isYesterday(date)) {
        return VQX3LocalizedString("VQX3DateYesterday", "Yesterday");
    }
    if (isToday(date)) {
        return VQX3LocalizedString("VQX3DateToday", "Today");
    }
    if (isTomorrow(date)) {
        return VQX3LocalizedString("VQX3Date.Tomorrow", "Tomorrow");
    }
    return QLocale().toString(localDay(date), QLocale::ShortFormat);
}

QString formattedTimeString(const QDateTime& date) {
    // Hours and minutes, as a clock on a row reads: some locales' short form (the C
    // locale's among them) also carries the seconds, which are left out.
    static const QRegularExpression seconds(QStringLiteral("[:.]ss?"));
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(seconds);
    return locale.toString(date.toLocalTime().time(), format);
}

QString formattedDateTimeString(const QDateTime& date) {
    return QStringLiteral("%1 %2").arg(formattedDateString(date), formattedTimeString(date));
}

QString formattedDateTimeStringForCallLog(const QDateTime& date) {
    if (isToday(date)) {
        return formattedTimeString(date);
    }
    return QStringLiteral("%1, %2").arg(formattedDateString(date), formattedTimeString(date));
}

QString formattedDateTimeStringForQIB(const QDateTime& date) {
    return isToday(date) ? formattedTimeString(date) : formattedDateString(date);
}

QString formattedDateStringForDate(const QDateTime& date) {
    if (date.isNull()) {
        VQX3Log::error("[%@] Recive message date cannot be setup", ClassName);
        return QLatin1String("");
    }
    return formattedDateTimeString(date);
}

QString qibFormattedDateStringForDate(const QDateTime& date) {
    if (date.isNull()) {
        VQX3Log::error("[%@] Recive message date cannot be setup", ClassName);
        return QLatin1String("");
    }
    return formattedDateTimeStringForQIB(date);
}

QString formattedDateTimeStringForRecording() { return today().toString(QStringLiteral("MMddyyyy")); }

QDateTime startOfToday() { return today().startOfDay(); }

QDateTime endOfToday() { return QDateTime(today(), QTime(23, 59, 59)); }

QDateTime weekForwardFromStartOfToday() { return today().addDays(7).startOfDay(); }

qint64 daysBetweenDate(const QDateTime& first, const QDateTime& second) {
    return localDay(first).daysTo(localDay(second));
}

} // namespace VQX3NSDate
