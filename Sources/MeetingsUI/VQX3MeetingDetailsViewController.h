#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/MainWindow/VQX3NavigationController.h"
#include "Sources/MeetingsUI/VQX3VerdakJoinMeetingActionViewController.h"

#include <QString>

#include <memory>

class VQX3CallHistorySession;
class VQX3EWSProvider;

class QBoxLayout;
class QLabel;
class QPushButton;
class VQX3HoverButton;
class VQX3LinkLabel;
class VQX3Meeting;
class VQX3VerdakJoinMeetingActionViewController;

inline const QString VQX3AutomationMeetingDetailsCallButtonIdentifier =
    QStringLiteral("VQX3AutomationMeetingDetailsCallButtonIdentifier");
inline const QString VQX3AutomationMeetingDetailsScrollViewIdentifier =
    QStringLiteral("VQX3AutomationMeetingDetailsScrollViewIdentifier");
inline const QString VQX3AutomationMeetingDetailsContentViewIdentifier =
    QStringLiteral("VQX3AutomationMeetingDetailsContentViewIdentifier");
inline const QString VQX3AutomationMeetingDetailsMeetingHeaderViewIdentifier =
    QStringLiteral("VQX3AutomationMeetingDetailsMeetingHeaderViewIdentifier");
inline const QString VQX3AutomationMeetingDetailsTitleTextFieldIdentifier =
    QStringLiteral("VQX3AutomationMeetingDetailsTitleTextFieldIdentifier");
inline const QString VQX3AutomationMeetingDetailsTimeValueTextFieldIdentifier =
    QStringLiteral("VQX3AutomationMeetingDetailsTimeValueTextFieldIdentifier");
inline const QString VQX3AutomationMeetingDetailsJoinMeetingViewIdentifier =
    QStringLiteral("VQX3AutomationMeetingDetailsJoinMeetingViewIdentifier");
inline const QString VQX3AutomationMeetingLocationDetailsLabelIdentifier =
    QStringLiteral("VQX3AutomationMeetingLocationDetailsLabelIdentifier");
inline const QString VQX3AutomationMeetingDetailsViewControllerIdentifier =
    QStringLiteral("VQX3AutomationMeetingDetailsViewControllerIdentifier");
inline const QString VQX3AutomationMeetingLocationDetailsViewControllerIdentifier =
    QStringLiteral("VQX3AutomationMeetingLocationDetailsViewControllerIdentifier");
inline const QString VQX3AutomationMeetingDetailsLocationDetailsButtonIdentifier =
    QStringLiteral("VQX3AutomationMeetingDetailsLocationDetailsButtonIdentifier");
inline const QString VQX3AutomationMeetingDetailsInviteesButtonIdentifier =
    QStringLiteral("VQX3AutomationMeetingDetailsInviteesButtonIdentifier");
inline const QString VQX3AutomationMeetingDetailsMeetingAddressViewIdentifier =
    QStringLiteral("VQX3AutomationMeetingDetailsMeetingAddressViewIdentifier");
inline const QString VQX3AutomationMeetingDetailsAccessNumberViewIdentifier =
    QStringLiteral("VQX3AutomationMeetingDetailsAccessNumberViewIdentifier");
inline const QString VQX3AutomationMeetingDetailsMeetingIDViewIdentifier =
    QStringLiteral("VQX3AutomationMeetingDetailsMeetingIDViewIdentifier");
inline const QString VQX3AutomationMeetingDetailsModeratorViewIdentifier =
    QStringLiteral("VQX3AutomationMeetingDetailsModeratorViewIdentifier");
inline const QString VQX3AutomationMeetingDetailsNotesViewIdentifier =
    QStringLiteral("VQX3AutomationMeetingDetailsNotesViewIdentifier");
inline const QString VQX3AutomationMeetingDetailsMeetingAddressValueIdentifier =
    QStringLiteral("VQX3AutomationMeetingDetailsMeetingAddressValueIdentifier");
inline const QString VQX3AutomationMeetingDetailsAccessNumberValueIdentifier =
    QStringLiteral("VQX3AutomationMeetingDetailsAccessNumberValueIdentifier");
inline const QString VQX3AutomationMeetingDetailsMeetingIDValueIdentifier =
    QStringLiteral("VQX3AutomationMeetingDetailsMeetingIDValueIdentifier");
inline const QString VQX3AutomationMeetingDetailsModeratorValueIdentifier =
    QStringLiteral("VQX3AutomationMeetingDetailsModeratorValueIdentifier");
inline const QString VQX3AutomationMeetingDetailsNotesValueIdentifier =
    QStringLiteral("VQX3AutomationMeetingDetailsNotesValueIdentifier");

// Follows one meeting through the given meetings manager's rebuilds: after each one the
// screen gets the manager's current object for the same meeting (by its key, in the
// local or the calendar-server map); a meeting that left the maps stays as it was.
class VQX3MeetingTracker {
public:
    using Handler = std::function<void(const std::shared_ptr<VQX3Meeting>& meeting)>;
    // Follows a meeting of the local or of the calendar-server map, as the manager says
    // it is when the tracker is made; a meeting of neither is not followed. The manager
    // is held weakly: once that sign-in's calendar is gone the meeting stays as it was.
    VQX3MeetingTracker(std::shared_ptr<VQX3EWSProvider> manager, const std::shared_ptr<VQX3Meeting>& meeting,
                       Handler handler);
    enum class Source { None, Local, Server };
    Source sourceOfMeeting(const std::shared_ptr<VQX3Meeting>& meeting) const;
    // The manager's current object for the meeting in that map, or nothing.
    std::shared_ptr<VQX3Meeting> currentMeeting(const std::shared_ptr<VQX3Meeting>& meeting, Source source) const;

private:
    const std::weak_ptr<VQX3EWSProvider> m_manager;
    std::shared_ptr<VQX3Meeting> m_meeting;
    Source m_source = Source::None;
    ObserverToken m_token;
};

// One calendar meeting in full: title, time, and as far as the meeting has them its
// location (cloud meetings), access number, meeting ID, organizer and notes, with the
// Location Details and Invitees buttons. A portal meeting is joined through the
// portal's join panel, any other joinable meeting through the header's join button.
class VQX3MeetingDetailsViewController : public VQX3NavigatingViewController,
                                         public VQX3VerdakJoinMeetingActionViewDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3MeetingDetailsViewController");
    // The call origin of joins from the details.
    static constexpr quint64 CallOrigin = 12;

    VQX3MeetingDetailsViewController(std::shared_ptr<VQX3CallHistorySession> session,
                                     std::shared_ptr<VQX3Meeting> meeting, QWidget* parent = nullptr);
    ~VQX3MeetingDetailsViewController() override;

    std::shared_ptr<VQX3Meeting> meeting() const { return m_meeting; }
    // Nothing is ignored.
    void setMeeting(const std::shared_ptr<VQX3Meeting>& meeting);
    // Refreshes every field on a later turn of the main loop.
    void refreshData();
    QString meetingTimeRangeString() const;

    VQX3HoverButton* callButton() const { return m_callButton; }
    VQX3VerdakJoinMeetingActionViewController* joinActionController() const { return m_joinActionController; }
    QPushButton* inviteesButton() const { return m_inviteesButton; }
    QPushButton* locationDetailsButton() const { return m_locationDetailsButton; }

    void call();
    void showParticipantsList();
    void showLocationDetails();
    void updateCallButton();
    // The portal panel's join: the meeting dials in with the panel's choices.
    std::shared_ptr<VQX3VerdakMeetingInfo>
    controllerDidRequestJoinMeetingInPresentationOnlyMode(VQX3VerdakJoinMeetingActionViewController* controller,
                                                          bool presentationOnlyMode, const QString& callbackNumber,
                                                          std::function<void()> completionHandler) override;

private:
    void buildHeader(QBoxLayout* column);
    void observeCallGates();
    struct Part {
        QWidget* view = nullptr;
        QLabel* label = nullptr;
        VQX3LinkLabel* value = nullptr;
    };
    Part addPart(const QString& name, const QString& valueName, const QString& label);
    void observeJoinable();
    void setupJoinMeetingView();
    void updateCallButtonVisibility();
    void applyRefresh();
    void push(QWidget* controller);

    std::shared_ptr<VQX3Meeting> m_meeting;
    std::unique_ptr<VQX3MeetingTracker> m_tracker;
    QWidget* m_contentView = nullptr;
    QLabel* m_titleTextField = nullptr;
    QLabel* m_timeValueTextField = nullptr;
    VQX3HoverButton* m_callButton = nullptr;
    QWidget* m_joinMeetingView = nullptr;
    VQX3VerdakJoinMeetingActionViewController* m_joinActionController = nullptr;
    Part m_meetingAddress, m_accessNumber, m_meetingID, m_moderator, m_notes;
    QWidget* m_buttonsMidSeparator = nullptr;
    QWidget* m_buttonsBottomSeparator = nullptr;
    QPushButton* m_locationDetailsButton = nullptr;
    QPushButton* m_inviteesButton = nullptr;
    bool m_refreshScheduled = false;
    ObserverToken m_videoCallingToken;
    const std::shared_ptr<VQX3CallHistorySession> m_session;
};

// The whole location text of a meeting, with its links.
class VQX3MeetingLocationDetailsViewController : public VQX3NavigatingViewController {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3MeetingLocationDetailsViewController");
    VQX3MeetingLocationDetailsViewController(std::shared_ptr<VQX3EWSProvider> meetingsManager,
                                             std::shared_ptr<VQX3Meeting> meeting, QWidget* parent = nullptr);
    ~VQX3MeetingLocationDetailsViewController() override;
    void setMeeting(const std::shared_ptr<VQX3Meeting>& meeting);
    VQX3LinkLabel* detailsLabel() const { return m_detailsLabel; }

private:
    void refreshData();
    const std::weak_ptr<VQX3EWSProvider> m_meetingsManager;
    std::shared_ptr<VQX3Meeting> m_meeting;
    std::unique_ptr<VQX3MeetingTracker> m_tracker;
    VQX3LinkLabel* m_detailsLabel = nullptr;
};
