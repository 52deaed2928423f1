#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The program's own finders of links, telephone numbers and dates in free meeting text.
// Each reports what it found in text order with the range it covers. The patterns are
// built once per process and only read afterwards, so any thread may call these.
namespace VQX3MeetingTextDetectors {

struct Found {
    qsizetype start = 0;
    qsizetype length = 0;
    QString text;
    QUrl url; // links only
};

// Web links: "http://" and "https://" addresses, and "www." hosts read as http.
// Punctuation that closes a sentence is not part of a link.
QList<Found> links(const QString& text);
// Telephone numbers of 7 to 15 digits, with an optional "+", parentheses, dots,
// hyphens and blanks between the digits, and any pause commas with codes after them.
QList<Found> phoneNumbers(const QString& text);
// Calendar dates (ISO, numeric with "/" or ".", and with English month names) and
// clock times ("10:30", "10:30:00", "9 am", "9:30 PM").
QList<Found> dates(const QString& text);

// The text without the given ranges (in text order, not overlapping).
QString removing(const QString& text, const QList<Found>& found);

} // namespace VQX3MeetingTextDetectors
