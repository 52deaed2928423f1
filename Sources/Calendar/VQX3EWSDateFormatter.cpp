#include "VQX3EWSDateFormatter.h"

#include <QTimeZone>

namespace {

int VQX3EWSDateFormatterDigits(QStringView text, qsizetype from, qsizetype count) {
    int value = 0;
    for (qsizetype index = from; index < from + count; ++index) {
        const QChar c = text[index];
        if (c < u'0' || c > u'9') {
            return -1;
        }
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

QDateTime VQX3EWSDateFormatter::dateFromString(QStringView text) {
    // yyyy-MM-ddTHH:mm:ssZ, read by hand: this runs once per date of every meeting.
    if (text.size() != 20 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' ||
        text[16] != u':' || text[19] != u'Z') {
        return {};
    }
    const int year = VQX3EWSDateFormatterDigits(text, 0, 4);
    const int month = VQX3EWSDateFormatterDigits(text, 5, 2);
    const int day = VQX3EWSDateFormatterDigits(text, 8, 2);
    const int hour = VQX3EWSDateFormatterDigits(text, 11, 2);
    const int minute = VQX3EWSDateFormatterDigits(text, 14, 2);
    const int second = VQX3EWSDateFormatterDigits(text, 17, 2);
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (year < 0 || !date.isValid() || !time.isValid()) {
        return {};
    }
    return QDateTime(date, time, Qt::UTC);
}

QString VQX3EWSDateFormatter::stringFromDate(const QDateTime& date) {
    if (!date.isValid()) {
        return {};
    }
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}
