#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/Core/VQX3VideoType.h"
#include "Sources/MainWindow/VQX3NexboardCallContextMenuWindow.h"
#include "Sources/Toolkit/VQX3RowList.h"

#include <QPointer>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class VQX3CallHistorySession;
class VQX3ConnectionManager;

class VQX3HoverButton;
class VQX3Meeting;

inline const QString VQX3AutomationMeetingItemViewControllerIdentifier =
    QStringLiteral("VQX3AutomationMeetingItemViewControllerIdentifier");

// The owner of meeting rows: shows a screen that a row asks for (and takes it).
class VQX3MeetingItemViewControllerDelegate {
public:
    virtual ~VQX3MeetingItemViewControllerDelegate() = default;
    virtual void shouldPushViewController(QWidget* controller) = 0;
};

// The live part of a meeting row (the row itself is painted by VQX3MeetingRowDelegate):
// the join button, shown while the meeting can be joined, with the images and the
// enabled state of the preferred way of calling, and the other way on a right click.
// Joining reports the call origin the owner set; when the portal cannot be joined in
// the current phone mode the dial-in alert offers the meeting's details, which the
// owner shows through its push handler.
class VQX3MeetingItemViewController : public VQX3RowHoverView, public VQX3AlternateCallMethodMenuWindowDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3MeetingItemViewController");
    inline static const QString CallButtonIdentifier =
        QStringLiteral("VQX3AutomationMeetingViewControllerCallButtonIdentifier");
    // Desk-phone shared control is on and not connected to the desk phone: the join
    // button's tooltip says so.
    static bool isDeskPhoneUnavailable(const std::shared_ptr<VQX3ConnectionManager>& connection);
    static constexpr int ButtonAreaWidth = 48;

    // Images of the join button and whether the gates decide its enabled state
    // (nothing: left as it is).
    struct CallButtonLook {
        QString normalImage;
        QString hoverImage;
        std::optional<bool> enabled;
        bool operator==(const CallButtonLook&) const = default;
    };
    static CallButtonLook callButtonLook(bool cloudMeeting, bool portalMeeting, VQX3VideoType preferredVideoType,
                                         bool audioCallCanBeStarted, bool videoCallCanBeStarted);

    explicit VQX3MeetingItemViewController(std::shared_ptr<VQX3CallHistorySession> session, QWidget* parent = nullptr);
    ~VQX3MeetingItemViewController() override;

    void configure(const QModelIndex& index) override;
    std::shared_ptr<VQX3Meeting> meeting() const { return m_meeting.lock(); }
    VQX3HoverButton* callButton() const { return m_callButton; }
    quint64 analiticsCallOriginationParameter() const { return m_origin; }
    void setAnaliticsCallOriginationParameter(quint64 origin) { m_origin = origin; }
    // Held weakly: a row whose owner is gone shows no screen.
    void setItemDelegate(VQX3MeetingItemViewControllerDelegate* delegate);
    VQX3MeetingItemViewControllerDelegate* itemDelegate() const;

    void updateCallButton();
    void call();
    // The right click: the other way of calling, when there is video at all.
    void rightClickCallMenu();
    VQX3NexboardCallContextMenuWindow* alternateCallMethodMenuWindow() const { return m_alternateCallMethodMenuWindow; }
    void nexboardCallContextMenuWindowDidRequestCalling(VQX3NexboardCallContextMenuWindow* window) override;

private:
    void showDialInInformation(const std::weak_ptr<VQX3Meeting>& meeting);

    VQX3HoverButton* m_callButton = nullptr;
    void closeAlternateCallMethodMenuWindow();
    QPointer<VQX3NexboardCallContextMenuWindow> m_alternateCallMethodMenuWindow;
    std::weak_ptr<VQX3Meeting> m_meeting;
    quint64 m_origin = 11;
    VQX3MeetingItemViewControllerDelegate* m_itemDelegate = nullptr;
    QPointer<QObject> m_itemDelegateObject;
    bool m_itemDelegateIsObject = false;
    ObserverToken m_videoCallingToken;
    const std::shared_ptr<VQX3CallHistorySession> m_session;
};
