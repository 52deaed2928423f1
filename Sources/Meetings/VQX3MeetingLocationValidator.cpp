/*
 * Decides whether a parsed meeting can be joined, which address opens it and what to dial. The
 * factory picks a validator for the application mode; validate then makes a second one for the
 * portal room and may ask the portal, whose answer comes through a callback that tells the
 * delegate. The display, address and dialling methods combine that room validator, when there is
 * one, with the parsed location. Codes are treated as runs of characters between "," and "#": the
 * first is the access code, the second the pass code.
 */
#include "VQX3MeetingLocationValidator.h"

#include "VQX3MeetingsSession.h"
#include "VQX3MeetingsSettings.h"
#include "VQX3VerdakDialer.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Support/VQX3NSString.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace {

// The provisioned meeting values of the session's client (the defaults without one).
VQX3MeetingsSettings settingsOf(const std::weak_ptr<VQX3MeetingsSession>& session) {
    const auto owner = session.lock();
    return VQX3MeetingsSettings::ofClient(owner ? owner->client() : nullptr);
}

// The runs of a code: characters other than the pause "," and the closing "#".
QList<VQX3MeetingLocationValidator::Range> validatorCodeRuns(const QString& text, int wanted) {
    // For ",,1234#,,99#" the runs are {2, 4} and {9, 2}. Scanning stops at the wanted count, and
    // fewer runs come back when the text has fewer; no run is empty.
    QList<VQX3MeetingLocationValidator::Range> runs;
    qsizetype i = 0;
    while (i < text.size() && runs.size() < wanted) {
        while (i < text.size() && (text.at(i) == QLatin1Char(',') || text.at(i) == QLatin1Char('#'))) {
            ++i;
        }
        const qsizetype start = i;
        while (i < text.size() && text.at(i) != QLatin1Char(',') && text.at(i) != QLatin1Char('#')) {
            ++i;
        }
        if (i > start) {
            runs.append({start, i - start});
        }
    }
    return runs;
}

QString validatorRunText(const QString& text, const std::optional<VQX3MeetingLocationValidator::Range>& range) {
    return range ? text.mid(range->first, range->second) : QString();
}

} // namespace

// --- VQX3VerdakLocationValidator

void VQX3VerdakLocationValidator::validateRequestToJoinMeetingAllowedWithCompletionHandler(
    std::function<void()> completion) {
    const QUrl url = URL();
    const VQX3MeetingsSettings settings = settingsOf(m_session);
    const QString configuredHost = settings.configuredPortalURL().host();
    const bool trusted = settings.dialListContainsHost(url.host()) ||
                         (!configuredHost.isEmpty() && url.host().compare(configuredHost, Qt::CaseInsensitive) == 0);
    // The completion is not called on this path, so a caller must not wait for it.
    if (!trusted) {
        VQX3Log::info("[%@] Not asking the portal of a meeting text on its own: %@", ClassName, url.host());
        return;
    }
    // The callback does not keep this object alive: an answer that comes after it has gone is
    // dropped without calling the completion.
    std::weak_ptr<VQX3VerdakLocationValidator> weak = weak_from_this();
    VQX3VerdakDialer::defaultDialer()->canJoinMeetingWithURL(
        m_session.lock(), url, virtualRoom(), [weak, completion](bool allowed, const std::optional<Error>& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // 0 stands for an error, 1 for allowed and 2 for refused. isJoinable accepts 0 as
            // well, so a failed request does not block joining, and a room on a dial-list host is
            // joinable even after a refusal.
            self->m_reuqestToJoinAllowedResult = error ? 0 : (allowed ? 1 : 2);
            if (completion) {
                completion();
            }
        });
}

bool VQX3VerdakLocationValidator::isVirtualRoomDialable() const {
    return settingsOf(m_session).dialListContainsHost(URL().host());
}

bool VQX3VerdakLocationValidator::isJoinable() const {
    return !URL().isEmpty() &&
           (isVirtualRoomDialable() || m_reuqestToJoinAllowedResult == 0 || m_reuqestToJoinAllowedResult == 1);
}

// --- VQX3MeetingLocationValidator

VQX3MeetingLocationValidator::VQX3MeetingLocationValidator(std::shared_ptr<VQX3MeetingLocation> location,
                                                           std::weak_ptr<VQX3MeetingLocationValidatorDelegate> delegate,
                                                           std::weak_ptr<VQX3MeetingsSession> session)
    : m_delegate(std::move(delegate)), m_location(std::move(location)), m_session(std::move(session)) {
    // Replaces a null location by an empty one, because the other methods use m_location without a
    // test.
    if (!m_location) {
        m_location = std::make_shared<VQX3MeetingLocation>();
    }
}

// Gives null when the settings hold no application mode, so callers must test the result. The
// objects come from make_shared, which weak_from_this in validate needs to give a usable pointer.
std::shared_ptr<VQX3MeetingLocationValidator> VQX3MeetingLocationValidator::meetingLocationValidatorWithLocation(
    std::shared_ptr<VQX3MeetingLocation> location, std::weak_ptr<VQX3MeetingLocationValidatorDelegate> delegate,
    std::weak_ptr<VQX3MeetingsSession> session) {
    const std::optional<VQXLApplicationMode> mode = settingsOf(session).applicationMode;
    if (!mode) {
        return nullptr;
    }
    switch (*mode) {
    case VQXLApplicationMode::Guest:
        return std::make_shared<VQX3RazuRuGuestMeetingLocationValidator>(std::move(location), std::move(delegate),
                                                                         std::move(session));
    case VQXLApplicationMode::NamedMeetingOnly:
        return std::make_shared<VQX3RazuRuNamedMeetingLocationValidator>(std::move(location), std::move(delegate),
                                                                         std::move(session));
    case VQXLApplicationMode::Full:
        return std::make_shared<VQX3MeetingLocationValidator>(std::move(location), std::move(delegate),
                                                              std::move(session));
    }
    return nullptr;
}

void VQX3MeetingLocationValidator::validate() {
    const auto verdak = m_location->verdakMeetingLocation();
    if (!verdak || verdak->URL().isEmpty()) {
        return;
    }
    // Stored in the member before the request starts, since the portal's callback does not keep it
    // alive. Each call makes a new one, so an earlier answer is not carried over.
    m_verdakLocationValidator = std::make_shared<VQX3VerdakLocationValidator>(verdak, m_session);
    std::weak_ptr<VQX3MeetingLocationValidator> weak = weak_from_this();
    m_verdakLocationValidator->validateRequestToJoinMeetingAllowedWithCompletionHandler([weak] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (auto delegate = self->m_delegate.lock()) {
            delegate->locationDidValidate();
        }
    });
}

bool VQX3MeetingLocationValidator::isJoinable() const {
    return verdakJoinable() || hasValidCloudMeetingURL() || !dialString().isEmpty();
}

// A dial string does not count here, so a meeting with just telephone numbers is not joinable.
bool VQX3RazuRuNamedMeetingLocationValidator::isJoinable() const {
    return verdakJoinable() || hasValidCloudMeetingURL();
}

bool VQX3MeetingLocationValidator::hasValidMeetingURL() const { return verdakJoinable() || hasValidQofMeetingURL(); }

// The order sets the preference: portal room, then cloud meeting, then conference address, and an
// empty address when none is usable.
QUrl VQX3MeetingLocationValidator::meetingURL() const {
    if (verdakJoinable()) {
        return m_verdakLocationValidator->URL();
    }
    if (hasValidCloudMeetingURL()) {
        return m_location->cloudMeetingURL();
    }
    if (hasValidQofMeetingURL()) {
        return m_location->qofURL();
    }
    return QUrl();
}

// A filled participantCode parameter comes first. Otherwise the part after the last "/" is used if
// it is digits throughout: "/123456" gives "123456", "/join" gives null.
QString VQX3MeetingLocationValidator::foundAccessCodeInAccURL() const {
    const QUrl url = m_location->qofURL();
    if (url.isEmpty()) {
        return QString();
    }
    for (const auto& item : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (item.first.compare(QLatin1String("participantCode"), Qt::CaseInsensitive) == 0 && !item.second.isEmpty()) {
            return item.second;
        }
    }
    const QString last = url.toString().split(QLatin1Char('/')).last();
    for (const QChar c : last) {
        if (!c.isDigit()) {
            return QString();
        }
    }
    return last.isNull() ? QStringLiteral("") : last;
}

// The written code is kept when it contains the one from the address, because it may also carry
// pauses and a pass code: "1234#,,99#" stays beside "1234". Otherwise the address wins: beside
// "5678" the result is "5678".
QString VQX3MeetingLocationValidator::accessCode() const {
    const QString written = m_location->accessCode();
    const QString inAddress = foundAccessCodeInAccURL();
    if (!written.isEmpty()) {
        return !inAddress.isEmpty() && !written.contains(inAddress) ? inAddress : written;
    }
    return inAddress;
}

QString VQX3MeetingLocationValidator::displayableAccessCode() const {
    const QString code = accessCode();
    if (code.isEmpty()) {
        return code;
    }
    qsizetype commas = 0;
    while (commas < code.size() && code.at(commas) == QLatin1Char(',')) {
        ++commas;
    }
    return commas == code.size() ? QString() : code.mid(commas);
}

// With a code, the room is shown if its validator finds it joinable, and otherwise the code.
// Without a code the room is shown whether joinable or not.
QString VQX3MeetingLocationValidator::displayableMeetingId() const {
    if (!accessCode().isEmpty()) {
        if (m_verdakLocationValidator && m_verdakLocationValidator->isJoinable()) {
            return m_verdakLocationValidator->virtualRoom();
        }
        return displayableAccessCode();
    }
    return m_verdakLocationValidator ? m_verdakLocationValidator->virtualRoom() : QString();
}

std::optional<VQX3MeetingLocationValidator::Range>
VQX3MeetingLocationValidator::rangeOfAccessCode(const QString& text) {
    const auto runs = validatorCodeRuns(text, 1);
    if (runs.isEmpty()) {
        return std::nullopt;
    }
    return runs.first();
}

std::optional<VQX3MeetingLocationValidator::Range> VQX3MeetingLocationValidator::rangeOfPassCode(const QString& text) {
    const auto runs = validatorCodeRuns(text, 2);
    if (runs.size() < 2) {
        return std::nullopt;
    }
    return runs.at(1);
}

// Changes the text in place and returns the same object. "1234" becomes "1234#" and "1234,,99"
// becomes "1234#,,99"; a "#" already there is not doubled. Text that does not start with digits,
// after optional commas, is left unchanged, as it is when the search fails.
QString& VQX3MeetingLocationValidator::insertPoundInAccessCode(QString& code) {
    static const QRegularExpression pattern = [] {
        QRegularExpression made(QStringLiteral("^,*\\d+"));
        if (!made.isValid()) {
            VQX3Log::error("[%@] %@", ClassName, made.errorString());
        }
        return made;
    }();
    const auto matches = VQX3NSString::safeEnumerateMatchesInString(pattern, code);
    if (!matches || matches->isEmpty()) {
        return code;
    }
    const qsizetype end = matches->first().capturedEnd(0);
    if (end >= code.size()) {
        code.append(QLatin1Char('#'));
    } else if (code.at(end) != QLatin1Char('#')) {
        code.insert(end, QLatin1Char('#'));
    }
    return code;
}

// The access codes must be equal and not empty, so without a participant code in the settings
// nothing matches. The pass codes must be both missing or both equal: "1234#" and "1234#,,99#"
// count as different meetings.
bool VQX3MeetingLocationValidator::locationIsMyQofMeeting() const {
    const QString participant = settingsOf(m_session).conferenceParticipantCode;
    const QString code = accessCode();
    const QString mine = validatorRunText(participant, rangeOfAccessCode(participant));
    const QString minePass = validatorRunText(participant, rangeOfPassCode(participant));
    const QString theirs = validatorRunText(code, rangeOfAccessCode(code));
    const QString theirsPass = validatorRunText(code, rangeOfPassCode(code));
    if (mine.isEmpty() || theirs.isEmpty() || mine != theirs) {
        return false;
    }
    if (!minePass.isEmpty() || !theirsPass.isEmpty()) {
        return !minePass.isEmpty() && !theirsPass.isEmpty() && minePass == theirsPass;
    }
    return true;
}

// Puts the user's moderator code in place of the code found, without checking whose meeting it is;
// dialString does that first. With moderator "8888#,,77#", "1234#,,99#" becomes "8888#,,77#". With
// "8888#" alone the replacement gives "8888#,,99#", end is 4, and the cut at the comma in position
// 5 leaves "8888#", so the participant's pass code is not sent after a moderator code that has
// none.
QString VQX3MeetingLocationValidator::replaceParticipantCode() const {
    const QString moderator = settingsOf(m_session).conferenceModeratorCode;
    QString code = accessCode();
    if (moderator.isEmpty()) {
        return code;
    }
    const auto moderatorRun = rangeOfAccessCode(moderator);
    const auto codeRun = rangeOfAccessCode(code);
    std::optional<qsizetype> end;
    if (moderatorRun && codeRun) {
        const QString replacement = validatorRunText(moderator, moderatorRun);
        code.replace(codeRun->first, codeRun->second, replacement);
        end = codeRun->first + replacement.size();
        const auto moderatorPass = rangeOfPassCode(moderator);
        // Looked up after the first replacement, since a longer or shorter code moves the pass
        // code.
        const auto codePass = rangeOfPassCode(code);
        if (moderatorPass && codePass) {
            const QString pass = validatorRunText(moderator, moderatorPass);
            code.replace(codePass->first, codePass->second, pass);
            end = codePass->first + pass.size();
        }
    }
    if (end) {
        const qsizetype comma = code.indexOf(QLatin1Char(','), *end);
        if (comma >= 0) {
            code.truncate(comma);
        }
    }
    return code;
}

QString VQX3MeetingLocationValidator::dialString() const {
    const auto& verdak = m_verdakLocationValidator;
    if (verdak && verdak->isVirtualRoomDialable()) {
        const QString room = VQX3NSString::stringWithExtension(verdak->virtualRoom());
        if (!room.isEmpty()) {
            VQX3Log::debug("[%@] dialString: %@", ClassName, room);
        }
        return room;
    }
    const QStringList bridges = m_location->bridgeNumbers();
    if (bridges.isEmpty()) {
        return QString();
    }
    QString bridge = bridges.first();
    // Prefers a number that differs from the portal room, so that the room number is not dialled
    // as a bridge; if none differs, the first stays.
    if (verdak && !verdak->virtualRoom().isEmpty()) {
        for (const QString& number : bridges) {
            if (number != verdak->virtualRoom()) {
                bridge = number;
                break;
            }
        }
    }
    QString dial = VQX3NSString::stringWithExtension(bridge);
    const QString number = dial;
    const QString code = accessCode();
    if (!code.isNull()) {
        QString codes = code;
        codes.remove(QRegularExpression(QStringLiteral("\\s")));
        if (locationIsMyQofMeeting()) {
            codes = replaceParticipantCode();
        }
        insertPoundInAccessCode(codes);
        // For "1234,,99" the call above has made "1234#,,99". The pass run {7, 2} then ends at 9,
        // the end of the text, so "99" is replaced by "99#" and the codes become "1234#,,99#".
        if (const auto pass = rangeOfPassCode(codes)) {
            const qsizetype after = pass->first + pass->second;
            if (after >= codes.size() || codes.at(after) != QLatin1Char('#')) {
                QString run = codes.mid(pass->first, pass->second);
                codes.replace(pass->first, pass->second, insertPoundInAccessCode(run));
            }
        }
        // This comma restores the one that parsePhoneNumber dropped: a parsed code ",1234#"
        // follows the number as ",,1234#" again.
        dial += QLatin1Char(',') + codes;
    }
    if (!dial.isEmpty()) {
        // The codes (the user's moderator code among them) never reach the log.
        VQX3Log::debug("[%@] dialString: %@", ClassName, code.isNull() ? number : number + QStringLiteral(",*****"));
    }
    return dial;
}
