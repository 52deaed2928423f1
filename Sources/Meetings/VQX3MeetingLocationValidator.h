#pragma once

#include "VQX3MeetingLocation.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class VQX3MeetingsSession;

// Told when the portal has answered whether a room may be joined by a join request.
class VQX3MeetingLocationValidatorDelegate {
public:
    virtual ~VQX3MeetingLocationValidatorDelegate() = default;
    virtual void locationDidValidate() = 0;
};

// A portal room of a meeting text and the portal's answer on joining it by a join
// request: 0 no answer (also after an error), 1 allowed, 2 not allowed.
class VQX3VerdakLocationValidator : public std::enable_shared_from_this<VQX3VerdakLocationValidator> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3VerdakLocationValidator");

    // The session is the one whose portal is asked and whose provisioned portal and
    // conference hosts are trusted.
    VQX3VerdakLocationValidator(std::shared_ptr<VQX3VerdakLocation> location,
                                std::weak_ptr<VQX3MeetingsSession> session)
        : m_verdakLocation(std::move(location)), m_session(std::move(session)) {}

    QString virtualRoom() const { return m_verdakLocation->virtualRoom(); }
    QString virtualRoomPin() const { return m_verdakLocation->virtualRoomPin(); }
    QString virtualRoomWithPin() const { return m_verdakLocation->virtualRoomWithPin(); }
    QUrl URL() const { return m_verdakLocation->URL(); }

    // Asks the portal once. Only the provisioned portal and the conference hosts reached
    // by SIP are asked by themselves: a link of any other host in an invitation is left
    // alone until the user joins (then without an answer, so joinable as before).
    void validateRequestToJoinMeetingAllowedWithCompletionHandler(std::function<void()> completion);
    bool isJoinable() const;
    bool isVirtualRoomDialable() const;

    qint64 reuqestToJoinAllowedResult() const { return m_reuqestToJoinAllowedResult; }
    void setReuqestToJoinAllowedResult(qint64 result) { m_reuqestToJoinAllowedResult = result; }
    const std::shared_ptr<VQX3VerdakLocation>& verdakLocation() const { return m_verdakLocation; }

private:
    qint64 m_reuqestToJoinAllowedResult = 0;
    std::shared_ptr<VQX3VerdakLocation> m_verdakLocation;
    const std::weak_ptr<VQX3MeetingsSession> m_session;
};

// What of a parsed meeting text can be used to join the meeting in the full client, and
// the dial string that joins it by telephone (bridge number, pause, codes with "#").
class VQX3MeetingLocationValidator : public std::enable_shared_from_this<VQX3MeetingLocationValidator> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3MeetingLocationValidator");
    using Range = std::pair<qsizetype, qsizetype>;

    // The session is the one whose provisioned meeting values (application mode, own
    // room codes, conference hosts) the validator reads at each use.
    VQX3MeetingLocationValidator(std::shared_ptr<VQX3MeetingLocation> location,
                                 std::weak_ptr<VQX3MeetingLocationValidatorDelegate> delegate,
                                 std::weak_ptr<VQX3MeetingsSession> session);
    virtual ~VQX3MeetingLocationValidator() = default;

    // The validator of the application mode (0 guest, 1 named, 2 full); none for another.
    static std::shared_ptr<VQX3MeetingLocationValidator>
    meetingLocationValidatorWithLocation(std::shared_ptr<VQX3MeetingLocation> location,
                                         std::weak_ptr<VQX3MeetingLocationValidatorDelegate> delegate,
                                         std::weak_ptr<VQX3MeetingsSession> session);

    void validate();
    virtual bool isJoinable() const;
    bool hasValidMeetingURL() const;
    bool hasValidCloudMeetingURL() const { return !m_location->cloudMeetingURL().isEmpty(); }
    bool hasValidQofMeetingURL() const { return !m_location->qofURL().isEmpty(); }
    QUrl meetingURL() const;
    QStringList bridgeNumbers() const { return m_location->bridgeNumbers(); }
    QString accessCode() const;
    QString displayableAccessCode() const;
    QString displayableMeetingId() const;
    QString dialString() const;
    QString foundAccessCodeInAccURL() const;
    std::shared_ptr<VQX3VerdakLocationValidator> validVerdakLocation() const { return m_verdakLocationValidator; }
    bool locationIsMyQofMeeting() const;
    QString replaceParticipantCode() const;
    static QString& insertPoundInAccessCode(QString& code);

    static std::optional<Range> rangeOfAccessCode(const QString& text);
    static std::optional<Range> rangeOfPassCode(const QString& text);

    std::weak_ptr<VQX3MeetingLocationValidatorDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<VQX3MeetingLocationValidatorDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<VQX3MeetingLocation>& location() const { return m_location; }
    void setLocation(std::shared_ptr<VQX3MeetingLocation> location) { m_location = std::move(location); }
    std::shared_ptr<VQX3VerdakLocationValidator> verdakLocationValidator() const { return m_verdakLocationValidator; }
    void setVerdakLocationValidator(std::shared_ptr<VQX3VerdakLocationValidator> validator) {
        m_verdakLocationValidator = std::move(validator);
    }

protected:
    bool verdakJoinable() const { return m_verdakLocationValidator && m_verdakLocationValidator->isJoinable(); }

private:
    std::weak_ptr<VQX3MeetingLocationValidatorDelegate> m_delegate;
    std::shared_ptr<VQX3MeetingLocation> m_location;
    std::shared_ptr<VQX3VerdakLocationValidator> m_verdakLocationValidator;
    const std::weak_ptr<VQX3MeetingsSession> m_session;
};

// Named meeting-only mode: only through the portal or a cloud meeting address.
class VQX3RazuRuNamedMeetingLocationValidator : public VQX3MeetingLocationValidator {
public:
    using VQX3MeetingLocationValidator::VQX3MeetingLocationValidator;
    bool isJoinable() const override;
};

// Guest meeting-only mode: a guest types the meeting's address, nothing is joinable.
class VQX3RazuRuGuestMeetingLocationValidator : public VQX3MeetingLocationValidator {
public:
    using VQX3MeetingLocationValidator::VQX3MeetingLocationValidator;
    bool isJoinable() const override { return false; }
};
