#pragma once

#include "VQX3RoomSystemSharingManager.h"

#include "Sources/Toolkit/VQX3SectionControllers.h"
#include "Sources/Toolkit/VQX3Tables.h"
#include "Sources/Windows/VQX3BaseWindow.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class VQX3HoverButton;
class VQX3RoomSystemListWindowController;
class VQX3ToggleButton;

inline const QString VQX3AutomationRoomSystemSearchButtonIdentifier =
    QStringLiteral("VQX3AutomationRoomSystemSearchButtonIdentifier");
inline const QString VQX3AutomationRoomSystemListIdentifier = QStringLiteral("VQX3AutomationRoomSystemListIdentifier");
inline const QString VQX3AutomationRoomSystemManualEntryIdentifier =
    QStringLiteral("VQX3AutomationRoomSystemManualEntryIdentifier");
inline const QString VQX3AutomationRoomSystemManualEntryToggleIdentifier =
    QStringLiteral("VQX3AutomationRoomSystemManualEntryToggleIdentifier");
inline const QString VQX3AutomationRoomSystemAddressFieldIdentifier =
    QStringLiteral("VQX3AutomationRoomSystemAddressFieldIdentifier");
inline const QString VQX3AutomationRoomSystemConnectButtonIdentifier =
    QStringLiteral("VQX3AutomationRoomSystemConnectButtonIdentifier");

class VQX3RoomSystemListWindowControllerDelegate {
public:
    virtual ~VQX3RoomSystemListWindowControllerDelegate() = default;
    virtual bool roomSystemListWindowControllerShouldAskPermissionToConnect(VQX3RoomSystemListWindowController*) = 0;
};

// The room-system list window: searches for room systems near the desktop, lists them
// (or "No endpoint detected"), connects to a picked one or a typed address, asks for
// the room system's PIN once, and shows what failed. While a connection is being made,
// held or ended the list and the manual entry take no input and the window cannot be
// closed. It is the delegate of one room-system manager.
class VQX3RoomSystemListWindowController : public QObject,
                                           public VQX3RoomSystemSharingManagerDelegate,
                                           public VQX3ContinuousActionControllerDelegate,
                                           public VQX3ClickableTableViewDelegate,
                                           public std::enable_shared_from_this<VQX3RoomSystemListWindowController> {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3RoomSystemListWindowController");
    // The row roles of the list's model.
    enum Role { EnabledRole = Qt::UserRole + 1, ProgressRole, StateRole };
    // How a row is drawn: idle, under the pointer, or dimmed (disabled, or while the list
    // takes no request).
    enum class RowState : int { Idle = 0, Hovered = 1, Dimmed = 2 };

    // The window with a new screen-link manager.
    static std::shared_ptr<VQX3RoomSystemListWindowController> tovrelSharingWindowController();
    static std::shared_ptr<VQX3RoomSystemListWindowController>
    roomSystemSharingWindowControllerWithManager(std::shared_ptr<VQX3RoomSystemSharingManager> manager);
    ~VQX3RoomSystemListWindowController() override;

    VQX3BaseWindow* window() const { return m_window; }
    std::shared_ptr<VQX3RoomSystemSharingManager> roomSystemManager() const { return m_manager; }
    void setDelegate(std::weak_ptr<VQX3RoomSystemListWindowControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    void setConnectionPermissionAlertTitle(const QString& title) { m_connectionPermissionAlertTitle = title; }

    bool connected() const;
    bool activityInProgress() const;
    // The search asked for last has answered (found, failed or cancelled).
    bool deviceRetrievalCompleted() const { return m_deviceRetrievalCompleted; }
    bool allowsSimultaneousRequests() const;
    bool manualEndpointInputViewExpanded() const { return m_manualExpanded; }
    void setManualEndpointInputViewExpanded(bool expanded);

    void initiateEndpointRetrieval();
    void cancelRoomSystemsRetrieval();
    void disconnectIncludingRoomSystem(bool includingRoomSystem);
    void cleanUp();
    void showWindow();
    void updateUI();

    // The rows shown above the manual entry.
    const QList<VQX3RoomSystemInfoViewModel>& itemList() const { return m_itemList; }
    VQX3ClickableTableView* roomSystemList() const { return m_list; }
    // A click on a room-system row connects to it; the pointer lights the row it is on.
    void tableViewDidClickedRow(VQX3ClickableTableView* table, qint64 row) override;
    void tableViewMouseDidHoverAtRowIndex(VQX3ClickableTableView* table, qint64 row, qint64 previousRow) override;
    // The search control: its idle title, or its busy title beside a spinner while a
    // search runs; it takes presses only while no request is running.
    VQX3ContinuousActionController* retrieveActionController() const { return m_retrieveActionController; }
    void continuousActionControllerDidTriggerAction(VQX3ContinuousActionController* controller) override;
    QLineEdit* addressTextField() const { return m_addressField; }
    VQX3HoverButton* connectButton() const { return m_connectButton; }
    VQX3ToggleButton* manualEntryToggle() const { return m_toggle; }
    void connectToRow(int row);
    void connectToRoomSystem(const VQX3RoomSystemInfoPtr& info);
    void connectToManualAddress();

    // The manager's reports.
    bool answersUnmutePermission() const override { return true; }
    void roomSystemManagerDidRequestUnmutePermission(VQX3RoomSystemSharingManager*,
                                                     std::function<void(bool)> block) override;
    void roomSystemManagerDidChangeAvailableRoomSystems(VQX3RoomSystemSharingManager*) override { updateUI(); }
    void roomSystemManagerDidCompleteRetrieval(VQX3RoomSystemSharingManager*) override;
    void roomSystemManagerDidFailToRetrieveAvailableRoomSystemList(VQX3RoomSystemSharingManager*,
                                                                   const Error& error) override;
    bool answersPasscodeRequest() const override { return true; }
    void roomSystemManagerDidRequestPasscode(VQX3RoomSystemSharingManager*,
                                             std::function<void(bool, const QString&)> block) override;
    void roomSystemManagerDidConnectToRoomSystem(VQX3RoomSystemSharingManager*) override;
    void roomSystemManagerDidFailToConnectToRoomSystem(VQX3RoomSystemSharingManager*, const VQX3RoomSystemInfoPtr&,
                                                       const Error& error) override;
    void roomSystemManagerDidDisconnectFromRoomSystem(VQX3RoomSystemSharingManager*, const VQX3RoomSystemInfoPtr&,
                                                      bool) override {
        updateUI();
    }
    void roomSystemManagerDidFailToDisconnectFromRoomSystem(VQX3RoomSystemSharingManager*, const Error& error) override;

    // Cancellations by the user are not shown.
    static bool shouldPresentError(const Error& error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Token {};

public:
    explicit VQX3RoomSystemListWindowController(Token);

private:
    void setUpWindow();
    void buildEndpointList(QBoxLayout* column);
    void buildManualEntry(QBoxLayout* column);
    void setManager(std::shared_ptr<VQX3RoomSystemSharingManager> manager);
    void presentErorrIfNeeded(const Error& error);
    void showPasswordInputAlertForEndpointName(const QString& name, std::function<void(bool, const QString&)> block);

    std::shared_ptr<VQX3RoomSystemSharingManager> m_manager;
    std::weak_ptr<VQX3RoomSystemListWindowControllerDelegate> m_delegate;
    QString m_connectionPermissionAlertTitle;
    QList<VQX3RoomSystemInfoViewModel> m_itemList;
    bool m_deviceRetrievalCompleted = false;
    bool m_manualExpanded = false;
    QPointer<VQX3BaseWindow> m_window;
    VQX3ContinuousActionController* m_retrieveActionController = nullptr;
    VQX3ClickableTableView* m_list = nullptr;
    QStandardItemModel* m_model = nullptr;
    VQX3ToggleButton* m_toggle = nullptr;
    QWidget* m_manualArea = nullptr;
    QLineEdit* m_addressField = nullptr;
    VQX3HoverButton* m_connectButton = nullptr;
    // The manual entry: its title and, expanded, its address area.
    QWidget* m_manualContainer = nullptr;
    void updateManualEntryLook();
    void setRowState(qint64 row, RowState state);
    // Turns the spinner of the row being connected or disconnected.
    QTimer* m_spinnerTimer = nullptr;
};
