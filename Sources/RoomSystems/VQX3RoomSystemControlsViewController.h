#pragma once

#include "VQX3RoomSystemListWindowController.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QWidget;
class VQX3HoverButton;
class VQX3RoomSystemControlsViewController;

inline const QString VQX3AutomationRoomSystemControlsIdentifier =
    QStringLiteral("VQX3AutomationRoomSystemControlsIdentifier");
inline const QString VQX3AutomationRoomSystemControlsTitleIdentifier =
    QStringLiteral("VQX3AutomationRoomSystemControlsTitleIdentifier");
inline const QString VQX3AutomationRoomSystemControlsMessageIdentifier =
    QStringLiteral("VQX3AutomationRoomSystemControlsMessageIdentifier");
inline const QString VQX3AutomationRoomSystemControlsButtonIdentifier =
    QStringLiteral("VQX3AutomationRoomSystemControlsButtonIdentifier");

// The owner of a conference's room-system controls: whether connecting needs the
// user's confirmation, and how to stop (0 cancel, 1 keep the room system in the
// meeting, 2 take it out). Without answers a connection needs no confirmation and a
// stop takes the room system out of the meeting.
class VQX3RoomSystemControlsViewControllerDelegate {
public:
    virtual ~VQX3RoomSystemControlsViewControllerDelegate() = default;
    virtual bool answersPermissionToConnect() const { return false; }
    virtual bool roomSystemControlsViewControllerShouldAskPermissionToConnect(VQX3RoomSystemControlsViewController*) {
        return false;
    }
    virtual bool answersStopConnection() const { return false; }
    virtual void
    roomSystemControlsViewControllerDidRequestStopConnectionWithCompletion(VQX3RoomSystemControlsViewController*,
                                                                           std::function<void(int option)>) {}
};

// A title, a description and one button that searches for room systems (opening the
// list window) or, while one is connected, stops the connection. The button follows
// the list window each time the controls act or are shown; it does not observe it.
class VQX3RoomSystemControlsViewController : public QObject,
                                             public VQX3RoomSystemListWindowControllerDelegate,
                                             public std::enable_shared_from_this<VQX3RoomSystemControlsViewController> {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3RoomSystemControlsViewController");

    // None without a list window.
    static std::shared_ptr<VQX3RoomSystemControlsViewController>
    controlsWithRoomSystemController(std::shared_ptr<VQX3RoomSystemListWindowController> roomSystemController,
                                     std::weak_ptr<VQX3RoomSystemControlsViewControllerDelegate> delegate);
    ~VQX3RoomSystemControlsViewController() override;

    QWidget* view() const { return m_view; }
    std::shared_ptr<VQX3RoomSystemListWindowController> roomSystemController() const { return m_roomSystemController; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* messageLabel() const { return m_messageLabel; }
    VQX3HoverButton* roomSystemSahringControlButton() const { return m_button; }

    QString controlTitle() const { return m_controlTitle; }
    void setControlTitle(const QString& title);
    QString controlDescription() const { return m_controlDescription; }
    void setControlDescription(const QString& description);
    void setSearchForEndpointsTitle(const QString& title) { m_searchTitle = title; }
    void setStopSahringTitle(const QString& title) { m_stopTitle = title; }
    bool viewExpanded() const { return m_viewExpanded; }
    void setViewExpanded(bool expanded);

    void updateUI();
    void cancelRoomSystemsRetrieval();
    void closeRoomSystemWindow();
    void searchForEndpoints();
    void stopRoomSystemSahringSharing();

    bool roomSystemListWindowControllerShouldAskPermissionToConnect(VQX3RoomSystemListWindowController*) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Token {};

public:
    VQX3RoomSystemControlsViewController(Token, std::shared_ptr<VQX3RoomSystemListWindowController> controller,
                                         std::weak_ptr<VQX3RoomSystemControlsViewControllerDelegate> delegate);

private:
    void setUpView();
    void disconnectIncludingRoomSystem(bool includingRoomSystem);

    std::shared_ptr<VQX3RoomSystemListWindowController> m_roomSystemController;
    std::weak_ptr<VQX3RoomSystemControlsViewControllerDelegate> m_delegate;
    QString m_controlTitle;
    QString m_controlDescription;
    QString m_searchTitle;
    QString m_stopTitle;
    bool m_viewExpanded = false;
    bool m_connectedLook = false;
    QPointer<QWidget> m_view;
    QWidget* m_body = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_messageLabel = nullptr;
    VQX3HoverButton* m_button = nullptr;
};
