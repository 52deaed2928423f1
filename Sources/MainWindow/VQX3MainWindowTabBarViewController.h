/*
 * Declares the tab bar widget, the delegate it reports to and the object names given to its parts.
 * Clicks go from a button through its action method to one delegate operation, while the owner
 * pushes selections and badge counts in through public methods. Each tab is a pair, a button that
 * carries the on or off state and a container that is hidden or shown as a whole. Because the
 * buttons are independent toggles, the bar itself keeps at most one of them on after a click.
 */
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include "Platform/Foundation/Notifications.h"

#include <memory>
#include <vector>

// These constants are set as Qt object names, so a widget can be found by name in the running
// window. Being inline, each is a single object shared by all sources that include the header.
inline const QString VQX3AutomationMainWindowTabBarConversationBadgeViewIdentifier =
    QStringLiteral("VQX3AutomationMainWindowTabBarConversationBadgeViewIdentifier");
inline const QString VQX3AutomationMainWindowTabBarJoinMeetingButtonIdentifier =
    QStringLiteral("VQX3AutomationMainWindowTabBarJoinMeetingButtonIdentifier");
inline const QString VQX3AutomationMainWindowTabBarMissedCallsBadgeViewIdentifier =
    QStringLiteral("VQX3AutomationMainWindowTabBarMissedCallsBadgeViewIdentifier");
inline const QString VQX3AutomationTabBarCalendarButtonIdentifier =
    QStringLiteral("VQX3AutomationTabBarCalendarButtonIdentifier");
inline const QString VQX3AutomationTabBarContactButtonIdentifier =
    QStringLiteral("VQX3AutomationTabBarContactButtonIdentifier");
inline const QString VQX3AutomationTabBarFavoriteButtonIdentifier =
    QStringLiteral("VQX3AutomationTabBarFavoriteButtonIdentifier");
inline const QString VQX3AutomationTabBarHistoryButtonIdentifier =
    QStringLiteral("VQX3AutomationTabBarHistoryButtonIdentifier");
inline const QString VQX3AutomationTabBarHomeButtonIdentifier =
    QStringLiteral("VQX3AutomationTabBarHomeButtonIdentifier");
inline const QString VQX3AutomationTabBarImButtonIdentifier = QStringLiteral("VQX3AutomationTabBarImButtonIdentifier");
inline const QString VQX3AutomationTabBarBadgeImageIdentifier =
    QStringLiteral("VQX3AutomationTabBarBadgeImageIdentifier");
inline const QString VQX3AutomationTabBarUnreadConversationLabelIdentifier =
    QStringLiteral("VQX3AutomationTabBarUnreadConversationLabelIdentifier");
inline const QString VQX3AutomationTabBarViewIdentifier = QStringLiteral("VQX3AutomationTabBarViewIdentifier");
// The names ending in ButtonViewIdentifier belong to the tab containers, those ending in
// ButtonIdentifier to the buttons inside them. Mixing them up finds the wrong widget of the pair.
inline const QString VQX3AutomationMainWindowTabBarCalendarButtonViewIdentifier =
    QStringLiteral("VQX3AutomationMainWindowTabBarCalendarButtonViewIdentifier");
inline const QString VQX3AutomationMainWindowTabBarContactsButtonViewIdentifier =
    QStringLiteral("VQX3AutomationMainWindowTabBarContactsButtonViewIdentifier");
inline const QString VQX3AutomationMainWindowTabBarFavoritesButtonViewIdentifier =
    QStringLiteral("VQX3AutomationMainWindowTabBarFavoritesButtonViewIdentifier");
inline const QString VQX3AutomationMainWindowTabBarHistoryButtonViewIdentifier =
    QStringLiteral("VQX3AutomationMainWindowTabBarHistoryButtonViewIdentifier");
inline const QString VQX3AutomationMainWindowTabBarHomeButtonViewIdentifier =
    QStringLiteral("VQX3AutomationMainWindowTabBarHomeButtonViewIdentifier");
inline const QString VQX3AutomationMainWindowTabBarImButtonViewIdentifier =
    QStringLiteral("VQX3AutomationMainWindowTabBarImButtonViewIdentifier");
inline const QString VQX3AutomationMainWindowTabBarJoinMeetingButtonViewIdentifier =
    QStringLiteral("VQX3AutomationMainWindowTabBarJoinMeetingButtonViewIdentifier");

class QLabel;
class VQX3TextLabel;
class VQX3ToggleButton;
class VQX3ImageView;

// The tab bar's delegate (the main window controller).
class VQX3MainWindowTabBarViewControllerDelegate {
public:
    virtual ~VQX3MainWindowTabBarViewControllerDelegate() = default;
    // The operations have empty bodies, so a delegate overrides only the tabs it handles. Each is
    // called when a click has turned its tab on.
    virtual void homeTabClicked() {}
    virtual void favoritesTabClicked() {}
    virtual void contactsTabClicked() {}
    virtual void historyTabClicked() {}
    virtual void calendarTabClicked() {}
    virtual void imTabClicked() {}
    virtual void joinMeetingTabClicked() {}
    // Called for whichever tab a click has just turned off, so it does not tell which one that
    // was.
    virtual void toCompactMode() {}
};

class VQX3MainWindowSession;

// The vertical strip of tabs at the left of the main window's content: join meeting,
// home, favorites, contacts, history, calendar and messaging. Which tabs exist follows
// the application mode, the cloud account, the contact service and the messaging
// providers; clicking the selected tab again closes the content. Two badges: unread
// conversations on messaging and new missed calls on history.
class VQX3MainWindowTabBarViewController : public QWidget {
    Q_OBJECT
public:
    // Put in front of the log lines this class writes.
    inline static const QString ClassName = QStringLiteral("VQX3MainWindowTabBarViewController");
    // Width in pixels of the bar and of each tab container. The button and badge positions are
    // calculated from it, so they move along when it changes.
    inline static constexpr int BarWidth = 56;

    // The session (non-null) answers the client's mode and cloud account the tabs follow.
    VQX3MainWindowTabBarViewController(std::shared_ptr<VQX3MainWindowSession> session,
                                       VQX3MainWindowTabBarViewControllerDelegate* delegate, QWidget* parent = nullptr);
    ~VQX3MainWindowTabBarViewController() override;

    // The widgets returned here and below belong to the bar through Qt's parent ownership. Callers
    // must not delete them or keep them longer than the bar.
    VQX3ToggleButton* joinMeetingButton() const { return m_joinMeetingButton; }
    VQX3ToggleButton* homeButton() const { return m_homeButton; }
    VQX3ToggleButton* favoritesButton() const { return m_favoritesButton; }
    VQX3ToggleButton* contactsButton() const { return m_contactsButton; }
    VQX3ToggleButton* historyButton() const { return m_historyButton; }
    VQX3ToggleButton* calendarButton() const { return m_calendarButton; }
    VQX3ToggleButton* imButton() const { return m_imButton; }
    // To take a tab away, hide its container and not just the button, since the layout holds the
    // containers and would keep the gap.
    QWidget* joinMeetingButtonView() const { return m_joinMeetingButtonView; }
    QWidget* homeButtonView() const { return m_homeButtonView; }
    QWidget* favoritesButtonView() const { return m_favoritesButtonView; }
    QWidget* contactsButtonView() const { return m_contactsButtonView; }
    QWidget* historyButtonView() const { return m_historyButtonView; }
    QWidget* calendarButtonView() const { return m_calendarButtonView; }
    QWidget* imButtonView() const { return m_imButtonView; }
    QWidget* conversationBadgeView() const { return m_conversationBadgeView; }
    VQX3TextLabel* unreadedConversationLabel() const { return m_unreadedConversationLabel; }
    QLabel* badgeImageView() const { return m_badgeImageView; }
    QWidget* missedCallsBadgeView() const { return m_missedCallsBadgeView; }
    VQX3TextLabel* missedCallsLabel() const { return m_missedCallsLabel; }
    // Includes the buttons of hidden tabs, and its order is not the one on screen.
    const QList<VQX3ToggleButton*>& buttons() const { return m_buttons; }

    // For selections that do not come from a click: it changes the buttons only, and opening the
    // matching content is left to the caller.
    void selectButton(VQX3ToggleButton* button);
    void turnOffAllButtonsExcluding(VQX3ToggleButton* button);
    // Static because it uses nothing of the bar. Both texts are copied into the button's tooltip
    // block, so the arguments need not outlive the call.
    static void customizeButtonTooltip(VQX3ToggleButton* button, const QString& openTooltip,
                                       const QString& closeTooltip);
    // Here available tells whether messaging works at all; when it is false, count has no effect.
    void showBagdeWithConversationNumber(qint64 count, bool available);
    void showBadgeWithMissedCallsNumber(qint64 count);
    // Safe to repeat, as it derives visibility from current answers and counts nothing up.
    void updateButtonsVisibility();
    // The visible tabs' containers' objectNames, top to bottom (for a look at the bar).
    QStringList visibleTabNames() const;

    // The actions expect the button to have been toggled already. Calling one directly acts on the
    // state the button has at that moment, which may mean compact mode.
    void joinMeetingAction();
    void homeAction();
    void favoriteAction();
    void contactsAction();
    void historyAction();
    void calendarAction();
    void imAction();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setupView();
    // The operation is a member pointer, which lets all tabs share one click path and differ only
    // in the delegate method.
    void tabClicked(VQX3ToggleButton* button, void (VQX3MainWindowTabBarViewControllerDelegate::*operation)());
    QWidget* makeTab(const QString& name, VQX3ToggleButton*& button);

    const std::shared_ptr<VQX3MainWindowSession> m_session;
    // Not owned and never deleted here. Unless null, it has to stay valid for as long as tabs can
    // be clicked.
    VQX3MainWindowTabBarViewControllerDelegate* m_delegate = nullptr;
    // makeTab sets the button pointers during construction, and they are not replaced afterwards.
    VQX3ToggleButton* m_joinMeetingButton = nullptr;
    VQX3ToggleButton* m_homeButton = nullptr;
    VQX3ToggleButton* m_favoritesButton = nullptr;
    VQX3ToggleButton* m_contactsButton = nullptr;
    VQX3ToggleButton* m_historyButton = nullptr;
    VQX3ToggleButton* m_calendarButton = nullptr;
    VQX3ToggleButton* m_imButton = nullptr;
    QWidget* m_joinMeetingButtonView = nullptr;
    QWidget* m_homeButtonView = nullptr;
    QWidget* m_favoritesButtonView = nullptr;
    QWidget* m_contactsButtonView = nullptr;
    QWidget* m_historyButtonView = nullptr;
    QWidget* m_calendarButtonView = nullptr;
    QWidget* m_imButtonView = nullptr;
    // Child of the messaging container, and itself the parent of the picture and the number below.
    QWidget* m_conversationBadgeView = nullptr;
    VQX3TextLabel* m_unreadedConversationLabel = nullptr;
    QLabel* m_badgeImageView = nullptr;
    QWidget* m_missedCallsBadgeView = nullptr;
    VQX3TextLabel* m_missedCallsLabel = nullptr;
    // The set within which turning one tab on turns the others off.
    QList<VQX3ToggleButton*> m_buttons;
    // Holds the notification registrations, whose callbacks use this object, for the bar's
    // lifetime.
    std::vector<ObserverToken> m_observers;
};
