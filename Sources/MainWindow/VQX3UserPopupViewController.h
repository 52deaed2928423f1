#pragma once

#include "VQX3UserPopupOptionView.h"
#include "VQX3UserPopupView.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/VornuKexcore/Presence/KXPresence.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

inline const QString VQX3AutomationUserPopupPresenceMenuIdentifier =
    QStringLiteral("VQX3AutomationUserPopupPresenceMenuIdentifier");

class QAction;
class QMenu;
class QToolButton;
class VQX3CallFeaturesMenuController;
class VQX3IncomingCallFeaturesMenuDelegate;
class VQX3MainWindowSession;
class VQX3PresenceManager;

// The controller of the signed-in user's popup over the dashboard: the presence row
// (the automatic state where the service allows it, then the manual states in the
// service's order; a disabled menu while the presence service or the registration is
// gone), the note, published when its editing ends, the incoming-call-features row
// while that service is available, and sign-out.
class VQX3UserPopupViewController : public QWidget, public VQX3UserPopupViewDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3UserPopupViewController");
    using PresenceManagerSource = std::function<std::shared_ptr<VQX3PresenceManager>()>;

    // The presence manager is asked for at every use (it changes with each sign-in); the
    // session (non-null) answers the user's connection, windows and sign-ins.
    VQX3UserPopupViewController(std::shared_ptr<VQX3MainWindowSession> session,
                                std::weak_ptr<VQX3IncomingCallFeaturesMenuDelegate> callFeaturesDelegate,
                                PresenceManagerSource presenceManager, QWidget* parent = nullptr);
    ~VQX3UserPopupViewController() override;

    VQX3UserPopupView* contentView() const { return m_contentView; }
    void setAvatarImage(const QImage& image);
    void setUserFirstName(const QString& firstName, const QString& lastName);
    void setUserNumber(const QString& number);

    // Shows a presence in the presence row and the note field; none shows the
    // unavailable note and leaves the menu alone.
    void setPresenceValue(const KXPresencePtr& presence);
    // Shows the presence row as available (the states) or unavailable.
    void setupPresenceView(bool available);
    VQX3UserPopupOptionView* setupPresenceOption();
    void setupCallFeatureView();
    QAction* createMenuItemWithTitle(const QString& title, const QImage& image, bool withAction);
    // Publishes the state of the presence item chosen, with the note in the field.
    void didSelectPresenceState(QAction* item);
    void presenceNoteDidChange(const QString& note) override;
    void logoutButtonClicked() override;
    // Back to the signed-out look: no presence row, no call-features row, no name.
    void cleanup();

    // The states the presence menu offers, in menu order.
    QList<KXPresenceState> presenceStates() const;
    VQX3UserPopupOptionView* presenceView() const { return m_presenceView; }
    VQX3UserPopupOptionView* callFeatureView() const { return m_callFeatureView; }
    QMenu* presenceMenu() const { return m_presenceMenu; }
    QMenu* unavailablePresenceMenu() const { return m_unavailablePresenceMenu; }
    QMenu* unavailableSipMenu() const { return m_unavailableSipMenu; }
    std::shared_ptr<VQX3CallFeaturesMenuController> callFeatureMenuViewController() const {
        return m_callFeatureMenuViewController;
    }
    // The presence row's and the call-features row's buttons; null while the row is not there.
    QToolButton* presenceButton() const;
    QToolButton* callFeaturesButton() const;
    QLabel* nameUpperPartTextField() const { return m_contentView->nameUpperPartTextField(); }
    QLabel* nameLowerPartTextField() const { return m_contentView->nameLowerPartTextField(); }
    QLabel* numberTextField() const { return m_contentView->numberTextField(); }
    QLineEdit* noteField() const { return m_contentView->noteTextField(); }
    QPushButton* signOutButton() const { return m_contentView->logoutButton(); }

private:
    std::shared_ptr<VQX3PresenceManager> presenceManager() const;
    bool automaticModeAllowed() const;
    void updateNoteLimit();
    // The notifications it follows.
    void presenceServiceDidReceiveSelfPresenceNotification(const Notification& notification);
    void presenceServiceDidChangeAvailabilityNotification(const Notification& notification);
    void userDidFailToRegisterNotification(const Notification& notification);
    void userDidRegisterNotification(const Notification& notification);
    void loginStateDidChangeNotification(const Notification& notification);
    void callFeatureDidBecomeAvailableNotification(const Notification& notification);
    void callFeatureDidBecomeUnavilableNotification(const Notification& notification);
    std::optional<QString> currentNote() const;
    void hidePopupWindow();
    // Selects an item of the states' menu and marks it as the current choice there.
    void selectPresenceItem(QAction* item);

    const std::shared_ptr<VQX3MainWindowSession> m_session;
    std::weak_ptr<VQX3IncomingCallFeaturesMenuDelegate> m_callFeaturesDelegate;
    PresenceManagerSource m_presenceManagerSource;
    VQX3UserPopupView* m_contentView = nullptr;
    QPointer<VQX3UserPopupOptionView> m_presenceView;
    QPointer<QMenu> m_presenceMenu;
    QPointer<QMenu> m_unavailablePresenceMenu;
    QPointer<QMenu> m_unavailableSipMenu;
    std::shared_ptr<VQX3CallFeaturesMenuController> m_callFeatureMenuViewController;
    QPointer<VQX3UserPopupOptionView> m_callFeatureView;
    std::vector<ObserverToken> m_observers;
};
