#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/MainWindow/VQX3NexboardCallContextMenuWindow.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class VQX3CallHistorySession;

class KXVirtualRoom;
class QLabel;
class QPushButton;
class VQX3HoverButton;
class VQX3VerdakMeetingInfo;

inline const QString VQX3AutomationVerdakStartMyMeetingItemViewControllerIdentifier =
    QStringLiteral("VQX3AutomationVerdakStartMyMeetingItemViewControllerIdentifier");

// The owner of a start-my-meeting item: shows the own room's details when asked.
class VQX3VerdakStartMyMeetingItemViewControllerDelegate {
public:
    virtual ~VQX3VerdakStartMyMeetingItemViewControllerDelegate() = default;
    virtual void showMyMeetingRoomDetails() = 0;
};

// "Start My Meeting": one row that starts a meeting in the user's selected own room, with
// the room's name as a button that opens the room's details, and on a right click of the
// call button the call by the other video type.
class VQX3VerdakStartMyMeetingItemViewController : public QWidget, public VQX3AlternateCallMethodMenuWindowDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3VerdakStartMyMeetingItemViewController");
    inline static const QString CallButtonIdentifier =
        QStringLiteral("VQX3AutomationStartMyMeetingCallButtonIdentifier");
    inline static const QString DetailsButtonIdentifier =
        QStringLiteral("VQX3AutomationMyMeetingRoomDetailsButtonIdentifier");

    // The delegate is held weakly: an item whose delegate is gone shows no details.
    VQX3VerdakStartMyMeetingItemViewController(std::shared_ptr<VQX3CallHistorySession> session,
                                               VQX3VerdakStartMyMeetingItemViewControllerDelegate* delegate,
                                               QWidget* parent = nullptr);
    VQX3VerdakStartMyMeetingItemViewControllerDelegate* delegate() const;
    ~VQX3VerdakStartMyMeetingItemViewController() override;

    void setupCallButton();
    void updateSelectedVirtualRoom();
    void callMyMeetingRoom();
    std::shared_ptr<VQX3VerdakMeetingInfo> callMyMeetingRoomUseAlternateVideoMode(bool alternate);
    void callButtonRightAction();
    void nexboardCallContextMenuWindowDidRequestCalling(VQX3NexboardCallContextMenuWindow* window) override;
    void showMyMeetingRoomDetails();

    std::shared_ptr<KXVirtualRoom> selectedVirtualRoom() const { return m_selectedVirtualRoom; }
    VQX3HoverButton* callButton() const { return m_callButton; }
    QLabel* titleTextField() const { return m_titleTextField; }
    QPushButton* virtualRoomDetailsButton() const { return m_virtualRoomDetailsButton; }
    VQX3NexboardCallContextMenuWindow* callContextMenuWindow() const { return m_callContextMenuWindow; }

private:
    VQX3VerdakStartMyMeetingItemViewControllerDelegate* m_delegate = nullptr;
    // The delegate's own object, when it is one, so that its end is seen.
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    VQX3HoverButton* m_callButton = nullptr;
    QLabel* m_titleTextField = nullptr;
    QPushButton* m_virtualRoomDetailsButton = nullptr;
    std::shared_ptr<KXVirtualRoom> m_selectedVirtualRoom;
    QPointer<VQX3NexboardCallContextMenuWindow> m_callContextMenuWindow;
    ObserverToken m_roomToken;
    ObserverToken m_videoCallingToken;
    const std::shared_ptr<VQX3CallHistorySession> m_session;
};
