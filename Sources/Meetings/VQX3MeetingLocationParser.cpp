/*
 * Turns free meeting text into bridge numbers, an access code, a room and links, all written into
 * m_parsedLocation. parseLocation drives the steps: each hands its text, shortened by what it
 * recognised, to the next, while the values go straight into the result. Later steps read that
 * result too: a code from a link or a telephone number is stored just when none is there yet, and
 * a known room changes how a link in the location field is used. Label tables and compiled
 * expressions are local statics shared between parsers.
 */
#include "VQX3MeetingLocationParser.h"

#include "VQX3MeetingTextDetectors.h"
#include "VQX3MeetingsSettings.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Support/VQX3NSString.h"

#include <QHash>

#include <algorithm>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {

// The English labels; each language's table may list its own under the same keys.
const char* const MeetingAccessCodeLabels =
    "Access code|Conference ID|Conference code|Participant code|Participant passcode|Participant PIN|Passcode|"
    "Meeting ID|Meeting number|Code";
const char* const MeetingRoomLabels = "Lorimel meeting|Meeting room|Virtual room|Room number|Video meeting";
// Bare "PIN" is a room PIN, yet "Participant PIN" counts as an access code: of two labels that
// could match, the one starting earlier in the text wins.
const char* const MeetingRoomPinLabels = "Room PIN|Meeting PIN|Virtual room PIN|PIN";

struct MeetingParserTables {
    QStringList accessCodeLabels;
    QStringList roomLabels;
    QStringList roomPinLabels;
    QRegularExpression labeledValues;
    bool labeledValuesValid = false;
    QHash<QChar, QChar> keypad;
};

const MeetingParserTables& meetingParserTables() {
    // The initialiser calls localizedTokens, which therefore must not use these tables itself:
    // entering a static's initialisation again from within is undefined behaviour. A change of
    // language after the first call no longer reaches the tables.
    static const MeetingParserTables tables = [] {
        MeetingParserTables made;
        made.accessCodeLabels = VQX3MeetingLocationParser::localizedTokens(QStringLiteral("VQX3ClickToJoin.Tokens.Qof"),
                                                                           QLatin1String(MeetingAccessCodeLabels));
        made.roomLabels = VQX3MeetingLocationParser::localizedTokens(QStringLiteral("VQX3ClickToJoin.Tokens.Verdak"),
                                                                     QLatin1String(MeetingRoomLabels));
        made.roomPinLabels = VQX3MeetingLocationParser::localizedTokens(
            QStringLiteral("VQX3ClickToJoin.Tokens.VerdakPin"), QLatin1String(MeetingRoomPinLabels));
        // A label is a word or phrase, never a pattern: translations with "." or "(" must
        // neither change nor break the expression.
        QStringList alternatives;
        for (const QStringList* list : {&made.accessCodeLabels, &made.roomLabels, &made.roomPinLabels}) {
            for (const QString& label : *list) {
                alternatives.append(QRegularExpression::escape(label));
            }
        }
        // For "Access code: 123 456#" group 2 is the label, group 3 the ": " and group 4 "123
        // 456#"; parseLabeledValue relies on these group numbers. Commas right after the label
        // fall into group 3, so leading pauses are not part of the value. The three-argument arg
        // fills the places in one pass, which keeps a "%1" inside a label from being replaced.
        made.labeledValues =
            QRegularExpression(QStringLiteral("%1(%2)%3")
                                   .arg(QStringLiteral("((?i)\\b"), alternatives.join(QLatin1Char('|')),
                                        QStringLiteral("([^\\w0-9#\\*]*)([0-9#,\\*\\s]+))")));
        made.labeledValuesValid = made.labeledValues.isValid();
        if (!made.labeledValuesValid) {
            VQX3Log::error("[%@] %@", VQX3MeetingLocationParser::ClassName, made.labeledValues.errorString());
        } else {
            made.labeledValues.optimize();
        }
        const char* const groups[] = {"ABC", "DEF", "GHI", "JKL", "MNO", "PQRS", "TUV", "WXYZ"};
        // Digits start at 2: "GHI" has index 2 and gives '2' + 2, the digit 4.
        for (int digit = 0; digit < 8; ++digit) {
            for (const char* letter = groups[digit]; *letter; ++letter) {
                made.keypad.insert(QLatin1Char(*letter), QLatin1Char(char('2' + digit)));
            }
        }
        return made;
    }();
    return tables;
}

const QRegularExpression& meetingExpression(const char* pattern) {
    // The few fixed patterns of the parse, each compiled once.
    static const auto make = [](const char* text) {
        QRegularExpression made(QString::fromLatin1(text));
        made.optimize();
        return made;
    };
    static const QRegularExpression customPasscode = make(R"((: |:)\d*#)");
    static const QRegularExpression tel = make(R"(\s*tel:)");
    static const QRegularExpression commas = make(R"((\d)\s*(,+)\s*(\d))");
    static const QRegularExpression pauseThenPound = make(R"(^,+#)");
    static const QRegularExpression letterAfter = make(R"( [A-Za-z]|,[A-Za-z])");
    // The number itself has at least four characters, starts with a digit or "+" and ends with a
    // digit. A code of digits, commas, "#" and "*" may follow, and the match must close with white
    // space, the end of the text or a separator.
    static const QRegularExpression missedNumber =
        make(R"(([\d+][\d()\._ -]{2,}\d)(\.*(PC)?\s*,?)([, \d#*]+)?(\s+|\z|[,;\/]))");
    // The argument is a key, not a pattern. 'm' has no case of its own and reaches the default, as
    // does any unknown key, so a new expression needs a new case.
    switch (pattern[0]) {
    case 'p':
        return customPasscode;
    case 't':
        return tel;
    case 'c':
        return commas;
    case '#':
        return pauseThenPound;
    case 'l':
        return letterAfter;
    default:
        return missedNumber;
    }
}

// Every match of a pattern, given up after three seconds (the matches found until then).
QList<QRegularExpressionMatch> meetingMatches(const QRegularExpression& expression, const QString& text) {
    return VQX3NSString::safeEnumerateMatchesInString(expression, text).value_or(QList<QRegularExpressionMatch>());
}

qsizetype meetingDigitCount(const QString& text) {
    return std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

QString meetingTrimmed(const QString& text) { return text.isNull() ? QString() : text.trimmed(); }

} // namespace

VQX3MeetingLocationParser::VQX3MeetingLocationParser(const QString& location, qint64 fieldType,
                                                     VQX3MeetingsSettings settings)
    : m_location(location), m_fieldType(fieldType), m_settings(std::move(settings)) {
    meetingParserTables();
    if (!location.isNull()) {
        parseLocation();
    }
}

// The constructor runs this for a text that is not null. A further call, for instance after
// setFieldType, adds to the same m_parsedLocation: nothing is cleared first, so old bridge numbers
// stay and an old code can keep a new one out.
void VQX3MeetingLocationParser::parseLocation() {
    // Codes, dates and numbers all need digits; a text without any has links at most.
    const bool digits = std::any_of(m_location.cbegin(), m_location.cend(), [](QChar c) { return c.isDigit(); });
    QString text = digits || m_location.contains(QLatin1Char('#')) || m_location.contains(QLatin1Char('*'))
                       ? parseLabeledValues(m_location)
                       : m_location;
    text = parseCustomPasscode(text);
    if (text.contains(QLatin1String("tel:"))) {
        text.remove(meetingExpression("t"));
    }
    if (digits) {
        text = removeDates(text);
    }

    const QList<VQX3MeetingTextDetectors::Found> links = VQX3MeetingTextDetectors::links(text);
    // Reading may stop at the first sufficient link, but the whole list is taken out of the text
    // below, so digits in unread links do not pass for telephone numbers.
    for (const auto& link : links) {
        parseURL(link.url);
        if (shouldStopParsingURL()) {
            break;
        }
    }
    text = VQX3MeetingTextDetectors::removing(text, links);

    if (!digits) {
        return;
    }
    text = VQX3NSString::stringByRemovingWhitespacesBetweenDigits(text);
    if (text.contains(QLatin1Char(','))) {
        const QRegularExpression& commas = meetingExpression("c");
        if (commas.isValid()) {
            text.replace(commas, QStringLiteral("\\1\\2\\3"));
        } else {
            VQX3Log::error("[%@] Error removing whitespaces in commas: %@", ClassName, commas.errorString());
        }
    }

    const QList<VQX3MeetingTextDetectors::Found> numbers = VQX3MeetingTextDetectors::phoneNumbers(text);
    // The offsets belong to this text, so it stays unchanged until every number in the list has
    // been handled.
    for (const auto& number : numbers) {
        handlePhoneNumber(number.text, text, {number.start, number.length});
    }
    text = VQX3MeetingTextDetectors::removing(text, numbers);

    // Numbers the detector missed need more than nine digits.
    if (meetingDigitCount(text) <= 9) {
        return;
    }
    auto missed = meetingExpression("m").globalMatch(text);
    while (missed.hasNext()) {
        // The whole match is taken, not just its first group, so that a code after the number
        // reaches parsePhoneNumber.
        const QString candidate = missed.next().captured(0);
        if (isValidPhoneNumber(candidate)) {
            parsePhoneNumber(candidate);
        }
    }
}

QString VQX3MeetingLocationParser::parseLabeledValues(const QString& text) {
    const MeetingParserTables& tables = meetingParserTables();
    if (!tables.labeledValuesValid || text.isEmpty()) {
        return text;
    }
    const QList<QRegularExpressionMatch> matches = meetingMatches(tables.labeledValues, text);
    if (matches.isEmpty()) {
        return text;
    }
    QString copy = text;
    // Going backwards keeps the offsets of earlier matches valid in the copy while later ones are
    // removed. It also means that the first value in the text is stored last and wins: of "Code
    // 111" and a later "Code 222", 111 remains, though both are cut out.
    for (auto it = matches.crbegin(); it != matches.crend(); ++it) {
        const auto found = parseLabeledValue(text, *it);
        if (found && range(*found, copy)) {
            copy.remove(found->first, found->second);
        }
    }
    return copy;
}

// Stores one labelled value and returns the stretch to cut out; with no result the text stays for
// the later steps. The room lists are asked before the access codes, so a label present in both
// counts as a room label.
std::optional<VQX3MeetingLocationParser::Range>
VQX3MeetingLocationParser::parseLabeledValue(const QString&, const QRegularExpressionMatch& match) {
    const QString label = meetingTrimmed(match.captured(2));
    if (label.isEmpty()) {
        return std::nullopt;
    }
    // White space is trimmed before and after the comma step, because a trailing comma may have
    // spaces on either side. One leading "#" is dropped next, so a lone "#" ends up empty and is
    // not stored.
    QString value = VQX3NSString::stringByTrimmingTrailingCommas(meetingTrimmed(match.captured(4))).trimmed();
    if (value.startsWith(QLatin1Char('#'))) {
        value.remove(0, 1);
    }
    if (value.isEmpty()) {
        return std::nullopt;
    }
    const Range whole{match.capturedStart(0), match.capturedLength(0)};
    const bool room = isVirtualRoomLabel(label);
    if (room || isVirtualRoomPinLabel(label)) {
        if (m_fieldType == BodyField) {
            return std::nullopt;
        }
        if (room) {
            m_parsedLocation->verdakMeetingLocation()->setVirtualRoom(value);
        } else {
            m_parsedLocation->verdakMeetingLocation()->setVirtualRoomPin(value);
        }
        return whole;
    }
    if (isAccessCodeLabel(label)) {
        m_parsedLocation->setAccessCode(value);
        return whole;
    }
    return std::nullopt;
}

// Takes the first code of the form ": 4321#" and stores it as "4321#", replacing a labelled code
// already found. A colon followed by "#" without digits is passed over.
QString VQX3MeetingLocationParser::parseCustomPasscode(const QString& text) {
    if (!text.contains(QLatin1Char(':'))) {
        return text;
    }
    for (const QRegularExpressionMatch& match : meetingMatches(meetingExpression("p"), text)) {
        QString code = match.captured(0);
        code.remove(QLatin1Char(' '));
        code.remove(QLatin1Char(':'));
        if (code != QLatin1String("#")) {
            m_parsedLocation->setAccessCode(code);
            QString rest = text;
            rest.remove(match.capturedStart(0), match.capturedLength(0));
            return rest;
        }
    }
    return text;
}

QString VQX3MeetingLocationParser::removeDates(const QString& text) const {
    return VQX3MeetingTextDetectors::removing(text, VQX3MeetingTextDetectors::dates(text));
}

void VQX3MeetingLocationParser::parseURL(const QUrl& url) {
    if (url.path().endsWith(QLatin1String("recording")) || notContainsHttpProtocol(url)) {
        return;
    }
    const QString full = url.toString();
    const auto& verdak = m_parsedLocation->verdakMeetingLocation();
    // The query is read when "ID" follows a "?" in a portal address, or "participantCode" follows
    // it in any address, in either letter case. Once inside, the loop looks at the parameters in
    // whatever order they come.
    const bool readQuery = (full.contains(QLatin1String("?ID"), Qt::CaseInsensitive) && isVerdakOrPortal(url)) ||
                           full.contains(QLatin1String("?participantCode"), Qt::CaseInsensitive);
    if (readQuery) {
        bool sawIdentifier = false;
        // Full decoding turns "%2A" into "*", the separator at which verdakVirtualRoomInfoWithID
        // splits.
        for (const auto& item : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
            if (item.first.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) {
                const auto info = verdakVirtualRoomInfoWithID(item.second);
                verdak->setURL(url);
                if (info && !info->virtualRoom().isEmpty()) {
                    verdak->setVirtualRoom(info->virtualRoom());
                }
                if (info && !info->virtualRoomPin().isEmpty()) {
                    verdak->setVirtualRoomPin(info->virtualRoomPin());
                }
                sawIdentifier = true;
            } else if (item.first.compare(QLatin1String("participantCode"), Qt::CaseInsensitive) == 0) {
                // A code found earlier, in the text or in another link, is kept.
                if (m_parsedLocation->accessCode().isNull() && !item.second.isEmpty()) {
                    m_parsedLocation->setAccessCode(item.second);
                }
            }
        }
        // A link with an ID is settled here; one with just a participant code goes on and can
        // still become the cloud or conference address.
        if (sawIdentifier) {
            return;
        }
    }
    // In the location field a room already known takes this link as its address, whatever the
    // host.
    if (m_fieldType == LocationField && !verdak->virtualRoom().isEmpty()) {
        verdak->setURL(url);
        return;
    }
    if (isCloudMeetingURL(url)) {
        m_parsedLocation->setCloudMeetingURL(url);
    } else if (isQofUrl(url)) {
        m_parsedLocation->setQofURL(url);
    }
}

// The location field is read until a portal address and a room are both known, so a later cloud or
// conference link replaces an earlier one. For other field types the first cloud or conference
// link, or a complete portal entry, ends the reading.
bool VQX3MeetingLocationParser::shouldStopParsingURL() const {
    const auto& verdak = m_parsedLocation->verdakMeetingLocation();
    const bool portal = !verdak->URL().isEmpty() && !verdak->virtualRoom().isEmpty();
    if (m_fieldType == LocationField) {
        return portal;
    }
    return !m_parsedLocation->cloudMeetingURL().isEmpty() || portal || !m_parsedLocation->qofURL().isEmpty();
}

// Adds pauses with a "#" that directly follow the number: "5550100199" before ",,#" becomes
// "5550100199,,#". The closing "#" keeps trimPhoneNumber from cutting these commas off again. The
// range must refer to the text passed with it.
void VQX3MeetingLocationParser::handlePhoneNumber(const QString& number, const QString& text, Range range) {
    QString completed = number;
    const QString after = text.mid(range.first + range.second);
    if (!after.isEmpty() && after.startsWith(QLatin1Char(','))) {
        const QRegularExpressionMatch pause = meetingExpression("#").match(after);
        if (pause.hasMatch()) {
            completed += pause.captured(0);
        }
    }
    parsePhoneNumber(completed);
}

// Splits one piece into bridge number and code. "+15550100199,,1234#" gives the bridge
// "+15550100199" and the code ",1234#"; the first comma is dropped as the separator. In
// "5550100199 ext 1234#" the letter after a space marks the split, and the code starts at the next
// digit: "1234#". A code already known stays, but the number is still added.
void VQX3MeetingLocationParser::parsePhoneNumber(const QString& number) {
    qsizetype first = 0;
    while (first < number.size()) {
        const QChar c = number.at(first);
        if (c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('(') || c == QLatin1Char(')')) {
            break;
        }
        ++first;
    }
    const QString text = number.mid(first);
    const QRegularExpressionMatch letter = meetingExpression("l").match(text);
    QString bridge;
    if (!letter.hasMatch()) {
        const QString normalized = normalizePhoneNumber(text);
        const qsizetype comma = normalized.indexOf(QLatin1Char(','));
        if (comma >= 0) {
            bridge = normalized.left(comma);
            const QString rest = normalized.mid(comma + 1);
            if (m_parsedLocation->accessCode().isNull() && !rest.isEmpty()) {
                m_parsedLocation->setAccessCode(rest);
            }
        } else {
            bridge = normalized;
        }
    } else {
        const qsizetype at = letter.capturedStart(0);
        bridge = normalizePhoneNumber(text.left(at));
        if (m_parsedLocation->accessCode().isNull()) {
            m_parsedLocation->setAccessCode(parsePasscode(text.mid(at)));
        }
    }
    if (!bridge.isEmpty()) {
        m_parsedLocation->addBridgeNumber(bridge);
    }
}

QString VQX3MeetingLocationParser::parsePasscode(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isDigit()) {
            return text.mid(i);
        }
    }
    return QString();
}

// Needs ten digits, and those of a trailing code count too: "555-0199,,1234#" has 7 + 4 = 11 and
// passes.
bool VQX3MeetingLocationParser::isValidPhoneNumber(const QString& text) {
    int digits = 0;
    for (const QChar c : text) {
        if (c.isDigit() && ++digits > 9) {
            return true;
        }
    }
    return false;
}

bool VQX3MeetingLocationParser::isVerdakOrPortal(const QUrl& url) {
    const QString full = url.toString();
    return full.contains(QLatin1String("verdak"), Qt::CaseInsensitive) ||
           full.contains(QLatin1String("portal"), Qt::CaseInsensitive);
}

bool VQX3MeetingLocationParser::isCloudMeetingURL(const QUrl& url) const {
    const QString host = m_settings.cloudMeetingHost;
    return !host.isEmpty() && url.host().compare(host, Qt::CaseInsensitive) == 0;
}

// After a dial-list host and an optional port, the rest may be digits, as in "/123456", or
// anything that ends in "?participantCode=" and digits. The pattern is anchored at both ends, so
// "/about" fails, and so does further text after the code. The digits may be missing: "/" alone
// matches.
bool VQX3MeetingLocationParser::isQofUrl(const QUrl& url) const {
    const QString full = url.toString();
    if (!m_settings.dialListContainsHost(url.host())) {
        VQX3Log::debug("[%@] No need to parse URL %@ because it's not in CONFERENCE_FQDN_SIP_DIAL_LIST", ClassName,
                       full);
        return false;
    }
    // The host is one of the provisioned domains; it is matched as the text it is.
    const QString pattern =
        QStringLiteral("^(https?:\\/\\/){1}((%1))(:\\d+)?\\/((\\d*){1}|((.*)?\\?participantCode=(\\d*){1}))$")
            .arg(QRegularExpression::escape(url.host()));
    VQX3Log::debug("[%@] Will check URL %@ using regex %@", ClassName, full, pattern);
    const QRegularExpression expression(pattern);
    if (!expression.isValid()) {
        VQX3Log::error("[%@] %@. { Called from: %@ }", ClassName, expression.errorString(),
                       QStringLiteral("isQofUrl:"));
        return false;
    }
    return !meetingMatches(expression, full).isEmpty();
}

bool VQX3MeetingLocationParser::searchTokens(const QStringList& tokens, const QString& label) {
    if (label.isNull()) {
        return false;
    }
    for (const QString& token : tokens) {
        if (token.compare(label, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool VQX3MeetingLocationParser::isAccessCodeLabel(const QString& label) {
    return searchTokens(meetingParserTables().accessCodeLabels, label);
}

bool VQX3MeetingLocationParser::isVirtualRoomLabel(const QString& label) {
    return searchTokens(meetingParserTables().roomLabels, label);
}

bool VQX3MeetingLocationParser::isVirtualRoomPinLabel(const QString& label) {
    return searchTokens(meetingParserTables().roomPinLabels, label);
}

// Keeping the built-in words beside the translated ones lets the English labels be recognised in
// every language. A list equal to its key counts as no translation.
QStringList VQX3MeetingLocationParser::localizedTokens(const QString& key, const QString& defaults) {
    QStringList tokens;
    // The program's own words first, then those of the installed table.
    for (const QString& list : {defaults, VQX3LocalizedString(key, QString())}) {
        if (list.isEmpty() || list == key) {
            continue;
        }
        for (const QString& piece : list.split(QLatin1Char('|'))) {
            const QString token = piece.trimmed();
            if (!token.isEmpty() && !tokens.contains(token)) {
                tokens.append(token);
            }
        }
    }
    return tokens;
}

bool VQX3MeetingLocationParser::range(Range range, const QString& text) {
    return range.first >= 0 && range.second >= 0 && range.first + range.second <= text.size();
}

// Reads the form that virtualRoomWithPin writes: "7001***4321" splits into "7001", two empty
// pieces and "4321", so the last piece is the PIN whatever the number of stars. "7001*" has an
// empty last piece and gives no PIN; "*4321" has no room and gives null.
std::shared_ptr<VQX3VerdakLocation> VQX3MeetingLocationParser::verdakVirtualRoomInfoWithID(const QString& identifier) {
    const QStringList pieces = identifier.split(QLatin1Char('*'));
    const QString room = pieces.value(0);
    if (room.isEmpty()) {
        return nullptr;
    }
    auto location = std::make_shared<VQX3VerdakLocation>();
    location->setVirtualRoom(room);
    if (pieces.size() >= 2 && !pieces.last().isEmpty()) {
        location->setVirtualRoomPin(pieces.last());
    }
    return location;
}

// Cuts separators at the end only: "5550100199,," loses its commas, while "5550100199,,#" keeps
// them. When nothing remains the result is null, which is what normalizePhoneNumber tests for.
QString VQX3MeetingLocationParser::trimPhoneNumber(const QString& text) {
    qsizetype end = text.size();
    while (end > 0) {
        const QChar c = text.at(end - 1);
        if (c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('/')) {
            --end;
            continue;
        }
        break;
    }
    return end == 0 ? QString() : text.left(end);
}

// Turns letters into keypad digits and leaves other characters alone: "1-800-meeting" becomes
// "1-800-6338464". One letter that the keypad lacks, such as "Ä", makes the whole result null, and
// parsePhoneNumber then adds no bridge number.
QString VQX3MeetingLocationParser::normalizePhoneNumber(const QString& text) {
    const QString trimmed = trimPhoneNumber(text);
    if (trimmed.isNull()) {
        return QString();
    }
    bool letters = false;
    for (const QChar c : trimmed) {
        if (c.isLetter()) {
            letters = true;
            break;
        }
    }
    if (!letters) {
        return trimmed;
    }
    const auto& keypad = meetingParserTables().keypad;
    QString replaced = trimmed.toUpper();
    for (QChar& c : replaced) {
        if (!c.isLetter()) {
            continue;
        }
        const auto digit = keypad.constFind(c);
        if (digit == keypad.constEnd()) {
            return QString();
        }
        c = *digit;
    }
    return replaced;
}

bool VQX3MeetingLocationParser::notContainsHttpProtocol(const QUrl& url) {
    return !url.scheme().startsWith(QLatin1String("http"), Qt::CaseInsensitive);
}

QString VQX3MeetingLocationParser::normalizePortalUrl(const QString& text) {
    QUrl url(text);
    if (notContainsHttpProtocol(url)) {
        url = QUrl(QStringLiteral("https://%1").arg(text));
    }
    url.setScheme(QStringLiteral("https"));
    return url.toString();
}
