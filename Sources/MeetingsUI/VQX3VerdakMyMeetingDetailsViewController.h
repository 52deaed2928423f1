#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/MainWindow/VQX3NavigationController.h"
#include "Sources/MeetingsUI/VQX3VerdakJoinMeetingActionViewController.h"

#include <QLabel>
#include <QString>

#include <memory>

class VQX3CallHistorySession;

class KXVirtualRoom;
class QMenu;
class QPushButton;
class QVBoxLayout;
class VQX3VerdakJoinMeetingActionViewController;
class VQX3VerdakMeetingInfo;

inline const QString VQX3AutomationVerdakMyMeetingDetailsViewControllerIdentifier =
    QStringLiteral("VQX3AutomationVerdakMyMeetingDetailsViewControllerIdentifier");
inline const QString VQX3AutomationSelectRoomButtonIdentifier =
    QStringLiteral("VQX3AutomationSelectRoomButtonIdentifier");
inline const QString VQX3AutomationConferenceAccessNumberViewIdentifier =
    QStringLiteral("VQX3AutomationConferenceAccessNumberViewIdentifier");
inline const QString VQX3AutomationConferenceAccessURLViewIdentifier =
    QStringLiteral("VQX3AutomationConferenceAccessURLViewIdentifier");
inline const QString VQX3AutomationVirtualRoomSelectionMenuIdentifier =
    QStringLiteral("VQX3AutomationVirtualRoomSelectionMenuIdentifier");

// One title over one value, the value optionally a link: a line of the own room's details.
class VQX3VirtualRoomInfoItemView : public QWidget {
    Q_OBJECT
public:
    VQX3VirtualRoomInfoItemView(const QString& title, const QString& description, bool transformDescriptionToHyperlink,
                                QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_title; }
    QLabel* valueLabel() const { return m_value; }

private:
    QLabel* m_title = nullptr;
    QLabel* m_value = nullptr;
};

// "My Meeting Details": the own room chosen (its name on a button whose menu lists every
// own room), its access number and address, and the join panel that starts a meeting
// in it as its owner. It follows the portal manager's selected room.
class VQX3VerdakMyMeetingDetailsViewController : public VQX3NavigatingViewController,
                                                 public VQX3VerdakJoinMeetingActionViewDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3VerdakMyMeetingDetailsViewController");

    explicit VQX3VerdakMyMeetingDetailsViewController(std::shared_ptr<VQX3CallHistorySession> session,
                                                      QWidget* parent = nullptr);
    ~VQX3VerdakMyMeetingDetailsViewController() override;

    void updateSelectedVirtualRoom();
    // The menu of the own rooms, the shown one checked; it pops up over the button.
    QMenu* virtualRoomSelectionMenu();
    void showVirtualRoomSelectionMenu();
    void selectVirtualRoom(const std::shared_ptr<KXVirtualRoom>& room);
    std::shared_ptr<VQX3VerdakMeetingInfo> requestJoin(bool presentationOnlyMode, const QString& callbackNumber,
                                                       std::function<void()> completion);
    // The join panel's request: joins with what the screen holds.
    std::shared_ptr<VQX3VerdakMeetingInfo>
    controllerDidRequestJoinMeetingInPresentationOnlyMode(VQX3VerdakJoinMeetingActionViewController* controller,
                                                          bool presentationOnlyMode, const QString& callbackNumber,
                                                          std::function<void()> completionHandler) override;

    std::shared_ptr<KXVirtualRoom> selectedVirtualRoom() const { return m_selectedVirtualRoom; }
    QPushButton* selectRoomButton() const { return m_selectRoomButton; }
    VQX3VirtualRoomInfoItemView* conferenceAccessNumberView() const { return m_conferenceAccessNumberView; }
    VQX3VirtualRoomInfoItemView* conferenceAccessURLView() const { return m_conferenceAccessURLView; }
    VQX3VerdakJoinMeetingActionViewController* joinMeetingController() const { return m_joinMeetingController; }

private:
    QPushButton* m_selectRoomButton = nullptr;
    QVBoxLayout* m_stackView = nullptr;
    VQX3VirtualRoomInfoItemView* m_conferenceAccessNumberView = nullptr;
    VQX3VirtualRoomInfoItemView* m_conferenceAccessURLView = nullptr;
    VQX3VerdakJoinMeetingActionViewController* m_joinMeetingController = nullptr;
    std::shared_ptr<KXVirtualRoom> m_selectedVirtualRoom;
    QMenu* m_menu = nullptr;
    ObserverToken m_roomToken;
    const std::shared_ptr<VQX3CallHistorySession> m_session;
};
