#pragma once

#include "VQX3MeetingLocation.h"
#include "VQX3MeetingLocationValidator.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

// The joinable data of one meeting: its location field and its body parsed apart, each
// judged by the validator of the application mode, and one of the two chosen as the
// way to join. The choice is made again whenever the portal answers a room check, so
// whether the meeting is joinable can change after it is shown; observers hear of
// every assignment.
class VQX3ClickToJoinData : public VQX3MeetingLocationValidatorDelegate,
                            public std::enable_shared_from_this<VQX3ClickToJoinData> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ClickToJoinData");

    // Parses both texts now; validates on the main thread (at once when made there).
    // The session is the one whose provisioned meeting values the texts are read with
    // and whose portal is asked about a room.
    static std::shared_ptr<VQX3ClickToJoinData> make(const QString& location, const QString& details,
                                                     std::weak_ptr<VQX3MeetingsSession> session);

    void validateMeetingOnMainThread();
    void validateParsedMeetingLocations();
    void locationDidValidate() override;
    void updateJoinable();

    bool isJoinable() const { return m_joinable; }
    void setJoinable(bool joinable);
    // Called after every assignment of joinable, on the main thread.
    void addJoinableObserver(std::function<void(bool joinable)> observer) {
        m_observers.push_back(std::move(observer));
    }

    QStringList bridgeNumbers() const;
    QString accessCode() const;
    QUrl meetingURL() const;
    QString dialString() const;
    QString displayableMeetingId() const;
    std::shared_ptr<VQX3VerdakLocationValidator> verdakLocationValidator() const;
    QString virtualRoom() const;
    QString virtualRoomPin() const;
    bool isMyQofMeeting() const;
    QString accessNumber() const;
    bool isCloudMeeting() const;

    const std::shared_ptr<VQX3MeetingLocation>& parsedLocation() const { return m_parsedLocation; }
    const std::shared_ptr<VQX3MeetingLocation>& parsedDetails() const { return m_parsedDetails; }
    const std::shared_ptr<VQX3MeetingLocationValidator>& meetingLocationValidator() const {
        return m_meetingLocationValidator;
    }
    const std::shared_ptr<VQX3MeetingLocationValidator>& validatedLocation() const { return m_validatedLocation; }
    const std::shared_ptr<VQX3MeetingLocationValidator>& validatedDetails() const { return m_validatedDetails; }

private:
    VQX3ClickToJoinData() = default;

    std::weak_ptr<VQX3MeetingsSession> m_session;
    bool m_joinable = false;
    std::shared_ptr<VQX3MeetingLocation> m_parsedLocation;
    std::shared_ptr<VQX3MeetingLocation> m_parsedDetails;
    std::shared_ptr<VQX3MeetingLocationValidator> m_meetingLocationValidator;
    std::shared_ptr<VQX3MeetingLocationValidator> m_validatedLocation;
    std::shared_ptr<VQX3MeetingLocationValidator> m_validatedDetails;
    std::vector<std::function<void(bool)>> m_observers;
};
