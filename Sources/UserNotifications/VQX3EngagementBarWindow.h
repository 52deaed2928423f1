#pragma once

#include "VQX3EdgeWindow.h"
#include "VQX3EngagementBarHoverOpenController.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/VornuKexcore/Presence/KXPresence.h"
#include "Sources/Toolkit/VQX3Popover.h"

#include <QList>
#include <QPointer>

#include <memory>
#include <vector>

inline const QString VQX3AutomationEngagementBarPopoverIdentifier =
    QStringLiteral("VQX3AutomationEngagementBarPopoverIdentifier");
inline const QString VQX3AutomationEngagementBarSpaceWindowIdentifier =
    QStringLiteral("VQX3AutomationEngagementBarSpaceWindowIdentifier");
inline const QString VQX3AutomationEngagementBarWindowIdentifier =
    QStringLiteral("VQX3AutomationEngagementBarWindowIdentifier");
inline const QString VQX3AutomationEngagementBarCallButtonIdentifier =
    QStringLiteral("VQX3AutomationEngagementBarCallButtonIdentifier");
inline const QString VQX3AutomationEngagementBarContactsButtonIdentifier =
    QStringLiteral("VQX3AutomationEngagementBarContactsButtonIdentifier");
inline const QString VQX3AutomationEngagementBarFavoritesButtonIdentifier =
    QStringLiteral("VQX3AutomationEngagementBarFavoritesButtonIdentifier");
inline const QString VQX3AutomationEngagementBarHistoryButtonIdentifier =
    QStringLiteral("VQX3AutomationEngagementBarHistoryButtonIdentifier");
inline const QString VQX3AutomationEngagementBarMessagesButtonIdentifier =
    QStringLiteral("VQX3AutomationEngagementBarMessagesButtonIdentifier");
inline const QString VQX3AutomationEngagementBarNexboardButtonIdentifier =
    QStringLiteral("VQX3AutomationEngagementBarNexboardButtonIdentifier");
inline const QString VQX3AutomationEngagementBarPlaceholderIdentifier =
    QStringLiteral("VQX3AutomationEngagementBarPlaceholderIdentifier");
inline const QString VQX3AutomationEngagementBarPresenceButtonIdentifier =
    QStringLiteral("VQX3AutomationEngagementBarPresenceButtonIdentifier");
inline const QString VQX3AutomationEngagementBarSearchButtonIdentifier =
    QStringLiteral("VQX3AutomationEngagementBarSearchButtonIdentifier");
inline const QString VQX3AutomationEngagementBarVoicemailButtonIdentifier =
    QStringLiteral("VQX3AutomationEngagementBarVoicemailButtonIdentifier");
inline const QString VQX3AutomationEngagementBarContactButtonIdentifier =
    QStringLiteral("VQX3AutomationEngagementBarContactButtonIdentifier");

class ScheduledTimer;
class VQX3Contact;
class VQX3EngagementBarButton;
class VQX3EngagementBarContentView;
class VQX3PresenceButton;
class VQX3MainWindowSession;

// The screen-edge strip of round buttons: fixed shortcuts, the user's own presence
// and up to three contacts, whose quick-connect card opens in a popover on hover.
// Dragged with the mouse, it snaps to the nearest edge on release (or goes back to
// its previous edge), with the space window previewing the edge; the edge is kept
// in the local preferences.
class VQX3EngagementBarWindow : public VQX3EdgeWindow, public VQX3EngagementBarHoverOpenControllerDelegate {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EngagementBarWindow");
    static constexpr int MaxContacts = 3;

    // The bar's buttons and contacts are the signed-in user's of `session` (non-null).
    explicit VQX3EngagementBarWindow(std::shared_ptr<VQX3MainWindowSession> session);
    ~VQX3EngagementBarWindow() override;

    // Shows the bar on the stored edge of the main screen; autohidden when the local
    // preference "engagementBarVisibilityType" says so (1).
    void showEngagementBar();
    // An autohidden bar shrinks to a strip at its edge a moment after the pointer left
    // it (not while it is dragged or a contact's card is open) and comes out again when
    // the pointer enters the strip.
    static constexpr double AutohideDelaySeconds = 1.0;
    void setAutohides(bool autohides);
    bool autohides() const { return m_autohides; }
    bool isAutohidden() const { return m_autohidden; }
    void hideAtEdge();
    void showFromEdge();
    void setEdge(int edge, QScreen* screen) override;
    void updateContacts();
    void close();

    void openWidget(QWidget* widget) override;
    void closeWidget(QWidget* widget) override;
    void showContactPopover(VQX3EngagementBarButton* button);
    void closeContactPopover(VQX3EngagementBarButton* button);
    void mouseDidEnterPopover();
    void mouseDidExitPopover();
    void showMainWindowWithContacts();
    // The user's own presence, the object of the presence manager's notification.
    void setPresenceImageButtonWithPresenceState(const Notification& notification);
    // The other fixed buttons bring the main window forward where they say: the
    // contact search, the dashboard, the voicemail call, the dial pad, the favourites,
    // the history, the messages.
    void showMainWindowForFixedButton(const QString& imageBaseName);

    VQX3EngagementBarContentView* mainContentView() const { return m_contentView; }
    VQX3EdgeWindow* spaceWindow() const { return m_spaceWindow.get(); }
    VQX3EngagementBarHoverOpenController& hoverOpenController() { return m_hoverOpenController; }
    VQX3Popover* currentPopover() const { return m_currentPopover; }
    QWidget* currentWidget() const { return m_currentWidget; }
    QList<std::shared_ptr<VQX3Contact>> contactsOnBarArray() const { return m_contactsOnBar; }
    QList<VQX3EngagementBarButton*> contactButtonsOnBarArray() const { return m_contactButtons; }
    QList<VQX3EngagementBarButton*> placeholdersArray() const { return m_placeholders; }
    VQX3PresenceButton* ownPresenceButton() const { return m_ownPresenceButton; }
    bool isDraggingInProgress() const { return m_dragging; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class PopoverDelegate;
    const std::shared_ptr<VQX3MainWindowSession> m_session;
    void buildWidgets();
    void addPlaceholdersToBar();
    void addContactsToBar();
    void removeContactsPlaceholders();
    VQX3EngagementBarButton* makeButton(const QString& imageBaseName, const QString& objectName);
    void storeEdge(int edge);
    // Tells the window placement the strip the bar holds now (none while hidden).
    void reserveEdge();

    VQX3EngagementBarContentView* m_contentView;
    std::unique_ptr<VQX3EdgeWindow> m_spaceWindow;
    VQX3EngagementBarHoverOpenController m_hoverOpenController;
    std::shared_ptr<PopoverDelegate> m_popoverDelegate;
    QPointer<VQX3Popover> m_currentPopover;
    QPointer<QWidget> m_currentWidget;
    VQX3PresenceButton* m_ownPresenceButton = nullptr;
    // The own presence last reported by the presence manager.
    KXPresencePtr m_ownPresence;
    void showOwnPresence();
    QList<std::shared_ptr<VQX3Contact>> m_contactsOnBar;
    QList<VQX3EngagementBarButton*> m_contactButtons;
    QList<VQX3EngagementBarButton*> m_placeholders;
    bool m_dragging = false;
    bool m_pressed = false;
    bool m_storesEdge = false;
    bool m_autohides = false;
    bool m_autohidden = false;
    std::shared_ptr<ScheduledTimer> m_autohideTimer;
    void scheduleAutohide();
    void cancelAutohide();
    QPoint m_initialLocation;
    std::vector<ObserverToken> m_observers;
};
