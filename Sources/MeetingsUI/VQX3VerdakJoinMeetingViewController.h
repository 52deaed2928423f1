/*
 * Declares a form widget that is also the delegate of the join panel it embeds. The panel asks for
 * a join through the delegate method, which leads to requestJoin and from there to joinRequest,
 * where the fields are read. Text changes come in through inputTextDidChange, and the private
 * update methods keep the fields, their locks and the panel's join permission consistent. The
 * session passed at construction supplies the contacts, portal, settings and alerts behind all
 * this.
 */
#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/Core/VQX3UnifiedPortalNotifications.h"
#include "Sources/Meetings/VQX3VerdakDialRequest.h"
#include "Sources/MeetingsUI/VQX3VerdakJoinMeetingActionViewController.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class VQX3CallHistorySession;

class VQX3InputView;
class VQX3InputViewDelegate;
class VQX3TitleView;
class VQX3VerdakJoinMeetingActionViewController;
class VQX3VerdakMeetingInfo;

// These identifiers become the object names of the form, its input views and their text fields, so
// code that looks widgets up by name depends on the exact strings. Being inline, each is one
// object shared by all sources that include the header.
inline const QString VQX3AutomationVerdakJoinMeetingViewControllerIdentifier =
    QStringLiteral("VQX3AutomationVerdakJoinMeetingViewControllerIdentifier");
inline const QString VQX3AutomationVerdakJoinUserNameInputViewIdentifier =
    QStringLiteral("VQX3AutomationVerdakJoinUserNameInputViewIdentifier");
inline const QString VQX3AutomationVerdakJoinMeetingAddressInputViewIdentifier =
    QStringLiteral("VQX3AutomationVerdakJoinMeetingAddressInputViewIdentifier");
inline const QString VQX3AutomationVerdakJoinMeetingIDInputViewIdentifier =
    QStringLiteral("VQX3AutomationVerdakJoinMeetingIDInputViewIdentifier");
inline const QString VQX3AutomationVerdakJoinUserNameTextFieldIdentifier =
    QStringLiteral("VQX3AutomationVerdakJoinUserNameTextFieldIdentifier");
inline const QString VQX3AutomationVerdakJoinMeetingAddressTextFieldIdentifier =
    QStringLiteral("VQX3AutomationVerdakJoinMeetingAddressTextFieldIdentifier");
inline const QString VQX3AutomationVerdakJoinMeetingIDTextFieldIdentifier =
    QStringLiteral("VQX3AutomationVerdakJoinMeetingIDTextFieldIdentifier");

// "Let's get into a meeting!": the user's name, a meeting address and a meeting ID
// become a dial request for the portal's dialer; the embedded join panel offers the
// join. The name and address are remembered across restarts; a room (and PIN) in the
// address wins over the ID field, which it fills and locks.
class VQX3VerdakJoinMeetingViewController : public QWidget, public VQX3VerdakJoinMeetingActionViewDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3VerdakJoinMeetingViewController");
    // Another name for the portal manager's notification, so observing it here means observing the
    // manager's own posts.
    inline static const QString& PortalConnectionDidChange =
        VQX3UnifiedPortalManagerDidChangeConnectionStatusNotification;

    // The session must not be null: the constructor already dereferences it to decide whether the
    // name is locked.
    explicit VQX3VerdakJoinMeetingViewController(std::shared_ptr<VQX3CallHistorySession> session,
                                                 QWidget* parent = nullptr);
    ~VQX3VerdakJoinMeetingViewController() override;

    // Whether the own portal is connected (signed in with a user token); not
    // connected unless set.
    static void setPortalConnectedProvider(std::function<bool()> provider);

    // The returned views are children of the form and go away with it, so callers must neither
    // delete them nor keep them longer.
    VQX3InputView* userNameInputView() const { return m_userNameInputView; }
    VQX3InputView* meetingAddressInputView() const { return m_meetingAddressInputView; }
    VQX3InputView* meetingIDInputView() const { return m_meetingIDInputView; }
    VQX3VerdakJoinMeetingActionViewController* joinActionController() const { return m_joinActionController; }

    VQX3VerdakDialRequest joinRequest(bool presentationOnlyMode, const QString& callbackNumber) const;
    // Null is returned when no meeting ID could be found. The completion may be empty, and it is
    // not called if the form is destroyed before the dialer answers.
    std::shared_ptr<VQX3VerdakMeetingInfo> requestJoin(bool presentationOnlyMode, const QString& callbackNumber,
                                                       std::function<void()> completion);
    // The join panel's request: joins with what the screen holds.
    std::shared_ptr<VQX3VerdakMeetingInfo>
    controllerDidRequestJoinMeetingInPresentationOnlyMode(VQX3VerdakJoinMeetingActionViewController* controller,
                                                          bool presentationOnlyMode, const QString& callbackNumber,
                                                          std::function<void()> completionHandler) override;
    // Computed anew on each call and not cached, so the answer can change between two calls when
    // the connection or the display name does.
    bool shouldDisableUsernameInput() const;
    // Public because the input delegate that calls it is a separate class in the source file.
    void inputTextDidChange(VQX3InputView* view);

private:
    VQX3InputView* inputViewWithTitle(const QString& name, const QString& fieldName, const QString& title,
                                      const QString& value);
    void validateJoinMeetingAllowed();
    void updateUsername();
    void updateMeetingIdFromAddress();
    QString displayName() const;

    // Plain pointers are enough for the widgets, since Qt's parent ownership deletes them along
    // with the form.
    VQX3TitleView* m_titleView = nullptr;
    VQX3InputView* m_userNameInputView = nullptr;
    VQX3InputView* m_meetingAddressInputView = nullptr;
    VQX3InputView* m_meetingIDInputView = nullptr;
    VQX3VerdakJoinMeetingActionViewController* m_joinActionController = nullptr;
    // Room named by the address at the last update, empty if it named none. It tells an ID filled
    // in from the address apart from one typed by the user.
    QString m_lastMeetingAddressMeetingID;
    // Shared by all three input views, so it is created before them.
    std::shared_ptr<VQX3InputViewDelegate> m_inputDelegate;
    ObserverToken m_userDetailsToken;
    ObserverToken m_portalToken;
    // Const, so the form stays with one session for life, and the shared pointer keeps that
    // session alive as long.
    const std::shared_ptr<VQX3CallHistorySession> m_session;
};
