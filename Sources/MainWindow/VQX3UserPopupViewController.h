#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Platform/VornuKexcore/Presence/KXPresence.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

inline const QString VQX3AutomationUserPopupCallFeaturesButtonIdentifier =
    QStringLiteral("VQX3AutomationUserPopupCallFeaturesButtonIdentifier");
inline const QString VQX3AutomationUserPopupHeaderIdentifier =
    QStringLiteral("VQX3AutomationUserPopupHeaderIdentifier");
inline const QString VQX3AutomationUserPopupNameIdentifier = QStringLiteral("VQX3AutomationUserPopupNameIdentifier");
inline const QString VQX3AutomationUserPopupNoteBackgroundIdentifier =
    QStringLiteral("VQX3AutomationUserPopupNoteBackgroundIdentifier");
inline const QString VQX3AutomationUserPopupNoteFieldIdentifier =
    QStringLiteral("VQX3AutomationUserPopupNoteFieldIdentifier");
inline const QString VQX3AutomationUserPopupPresenceButtonIdentifier =
    QStringLiteral("VQX3AutomationUserPopupPresenceButtonIdentifier");
inline const QString VQX3AutomationUserPopupPresenceMenuIdentifier =
    QStringLiteral("VQX3AutomationUserPopupPresenceMenuIdentifier");
inline const QString VQX3AutomationUserPopupSignOutButtonIdentifier =
    QStringLiteral("VQX3AutomationUserPopupSignOutButtonIdentifier");
inline const QString VQX3AutomationUserPopupWindowIdentifier =
    QStringLiteral("VQX3AutomationUserPopupWindowIdentifier");
inline const QString VQX3AutomationDashboardDisplayNameLowerPartIdentifier =
    QStringLiteral("VQX3AutomationDashboardDisplayNameLowerPartIdentifier");
inline const QString VQX3AutomationDashboardDisplayNameUpperPartIdentifier =
    QStringLiteral("VQX3AutomationDashboardDisplayNameUpperPartIdentifier");
inline const QString VQX3AutomationDashboardEndpointNumberIdentifier =
    QStringLiteral("VQX3AutomationDashboardEndpointNumberIdentifier");

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class VQX3PresenceManager;

// The signed-in user's own popup over the dashboard: picture, name and number, the
// presence state to choose (automatic where the service allows it, then the manual
// states in the service's order), the presence note, which is published when the
// popup closes, the incoming-call-features menu and sign-out. Escape or a click
// elsewhere closes it.
class VQX3UserPopupViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3UserPopupViewController");

    struct Actions {
        std::function<void()> signOut;
        // Shows the incoming-call-features menu next to the button.
        std::function<void(QWidget* anchor)> showCallFeaturesMenu;
    };

    explicit VQX3UserPopupViewController(std::weak_ptr<VQX3PresenceManager> presenceManager, Actions actions = {},
                                         QWidget* parent = nullptr);

    void setUserFirstName(const QString& firstName, const QString& lastName);
    void setUserNumber(const QString& number);
    void setAvatarImage(const QImage& image);
    // Shows the presence service as available (the states and the note) or not.
    void setupPresenceView(bool available);
    // The states offered, in menu order.
    QList<KXPresenceState> presenceStates() const;
    QToolButton* presenceButton() const { return m_presenceButton; }
    QLabel* nameUpperPartTextField() const { return m_nameUpper; }
    QLabel* nameLowerPartTextField() const { return m_nameLower; }
    QLabel* numberTextField() const { return m_number; }
    QLineEdit* noteField() const { return m_noteField; }
    QPushButton* signOutButton() const { return m_signOutButton; }
    QPushButton* callFeaturesButton() const { return m_callFeaturesButton; }
    // Publishes the chosen state with the note typed and the location kept.
    void didSelectPresenceState(KXPresenceState state);
    // Publishes the note when it differs from the published one.
    void presenceNoteDidChange();
    // Opens under the given point of the screen.
    void popupAt(const QPoint& globalTopLeft);

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setPresenceValue();
    std::shared_ptr<VQX3PresenceManager> presenceManager() const { return m_presenceManager.lock(); }

    std::weak_ptr<VQX3PresenceManager> m_presenceManager;
    Actions m_actions;
    QWidget* m_header = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_nameUpper = nullptr;
    QLabel* m_nameLower = nullptr;
    QLabel* m_number = nullptr;
    QToolButton* m_presenceButton = nullptr;
    QLineEdit* m_noteField = nullptr;
    QPushButton* m_callFeaturesButton = nullptr;
    QPushButton* m_signOutButton = nullptr;
    std::vector<ObserverToken> m_observers;
};
