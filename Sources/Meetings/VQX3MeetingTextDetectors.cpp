/*
 * Runs regular expressions over a text and reports the matches as ranges, counted in QChar units
 * of exactly that text. Links are trimmed and parsed, telephone numbers are filtered by their
 * digit count, and dates are taken as matched. The ranges of one finder can be handed to removing
 * together with the same text. After a cut the old offsets no longer fit, so a further finder has
 * to search the shortened text anew.
 */
#include "VQX3MeetingTextDetectors.h"

#include <QRegularExpression>

namespace {

// Without the Unicode option, \s covers only ASCII blanks, so the no-break space is excluded by
// its code; otherwise a link would run on into the words behind it.
const QRegularExpression& meetingLinkExpression() {
    static const QRegularExpression expression = [] {
        QRegularExpression made(QStringLiteral(R"((?i)\b(?:https?://|www\.)[^\s<>"'\x{00A0}]+)"));
        made.optimize();
        return made;
    }();
    return expression;
}

const QRegularExpression& meetingPhoneExpression() {
    // A digit run may hold single separators; a blank only next to a parenthesis, since
    // blanks between digits are joined before the numbers are looked for.
    static const QRegularExpression expression = [] {
        // The lookbehind keeps a match from starting inside a word or code. "+1 (555)
        // 123-4567,,123#" is one match, whereas "555 123 4567" falls into three short ones that
        // phoneNumbers drops.
        QRegularExpression made(QStringLiteral(
            R"((?<![\w+#*])\+?(?:\(\d{1,5}\)[ .\-]?)?\d(?:[.\-]?\d|[ .\-]?\(\d{1,5}\)[ .\-]?\d)*(?:,+[\d*#]+)*)"));
        made.optimize();
        return made;
    }();
    return expression;
}

const QRegularExpression& meetingDateExpression() {
    static const QRegularExpression expression = [] {
        const QString month = QStringLiteral("(?:jan|feb|mar|apr|may|jun|jul|aug|sep|sept|oct|nov|dec)[a-z]*\\.?");
        // The ISO form takes in its time and zone, so "2024-05-06T10:30Z" is one range, not a date
        // and a time. arg fills both %1 places, so month-first and day-first dates share one month
        // pattern.
        QRegularExpression made(
            QStringLiteral(R"((?i)\b(?:)"
                           R"(\d{4}-\d{1,2}-\d{1,2}(?:[T ]\d{1,2}:\d{2}(?::\d{2})?(?:Z|[+-]\d{2}:?\d{2})?)?)"
                           R"(|\d{1,2}[/.]\d{1,2}[/.]\d{2,4})"
                           R"(|%1\s+\d{1,2}(?:st|nd|rd|th)?(?:,?\s+\d{4})?)"
                           R"(|\d{1,2}(?:st|nd|rd|th)?\s+%1(?:,?\s+\d{4})?)"
                           R"(|\d{1,2}:\d{2}(?::\d{2})?(?:\s?[ap]\.?m\b\.?)?)"
                           R"(|\d{1,2}\s?[ap]\.?m\b\.?)"
                           R"())")
                .arg(month));
        made.optimize();
        return made;
    }();
    return expression;
}

qsizetype meetingDigitCount(QStringView text) {
    qsizetype count = 0;
    for (const QChar c : text) {
        if (c.isDigit()) {
            ++count;
        }
    }
    return count;
}

} // namespace

namespace VQX3MeetingTextDetectors {

QList<Found> links(const QString& text) {
    QList<Found> found;
    if (text.isEmpty() || (!text.contains(QLatin1String("http"), Qt::CaseInsensitive) &&
                           !text.contains(QLatin1String("www."), Qt::CaseInsensitive))) {
        return found;
    }
    auto it = meetingLinkExpression().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString link = match.captured(0);
        // Closing punctuation belongs to the sentence; a ")" only when unbalanced.
        while (!link.isEmpty()) {
            // One character goes per round, and the parentheses are counted again each time:
            // "a_(b))." loses ".", then ")" at two closing against one opening, and stops at one
            // against one.
            const QChar last = link.back();
            if (QStringLiteral(".,;:!?]}>").contains(last) ||
                (last == QLatin1Char(')') && link.count(QLatin1Char(')')) > link.count(QLatin1Char('(')))) {
                link.chop(1);
                continue;
            }
            break;
        }
        const QString address =
            link.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ? QStringLiteral("http://") + link : link;
        const QUrl url(address, QUrl::TolerantMode);
        if (!url.isValid() || url.host().isEmpty()) {
            continue;
        }
        found.append({match.capturedStart(0), link.size(), link, url});
    }
    return found;
}

QList<Found> phoneNumbers(const QString& text) {
    QList<Found> found;
    if (text.isEmpty()) {
        return found;
    }
    auto it = meetingPhoneExpression().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString number = match.captured(0);
        // Codes after the first comma don't count: "5551234567,,123456#" has 10 digits here, not
        // 16, and is kept with its codes in the range.
        const qsizetype comma = number.indexOf(QLatin1Char(','));
        const qsizetype digits = meetingDigitCount(QStringView(number).left(comma < 0 ? number.size() : comma));
        if (digits < 7 || digits > 15) {
            continue;
        }
        found.append({match.capturedStart(0), match.capturedLength(0), number, {}});
    }
    return found;
}

QList<Found> dates(const QString& text) {
    QList<Found> found;
    if (text.isEmpty()) {
        return found;
    }
    auto it = meetingDateExpression().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        found.append({match.capturedStart(0), match.capturedLength(0), match.captured(0), {}});
    }
    return found;
}

QString removing(const QString& text, const QList<Found>& found) {
    if (found.isEmpty()) {
        return text;
    }
    QString result;
    result.reserve(text.size());
    qsizetype position = 0;
    for (const Found& item : found) {
        // A range that begins inside the previous one is skipped whole. A negative length would
        // make mid copy everything to the end.
        if (item.start < position) {
            continue;
        }
        result.append(QStringView(text).mid(position, item.start - position));
        position = item.start + item.length;
    }
    result.append(QStringView(text).mid(position));
    return result;
}

} // namespace VQX3MeetingTextDetectors
