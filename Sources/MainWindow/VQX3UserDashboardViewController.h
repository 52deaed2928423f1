#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/VornuKexcore/Presence/KXPresence.h"
#include "Sources/Core/VQX3ConnectionState.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/MainWindow/VQX3NexboardSettingsWindowController.h"

#include <QCheckBox>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

inline const QString VQX3AutomationDashboardAvatarButtonIdentifier =
    QStringLiteral("VQX3AutomationDashboardAvatarButtonIdentifier");
inline const QString VQX3AutomationDashboardBridgedLineButtonIdentifier =
    QStringLiteral("VQX3AutomationDashboardBridgedLineButtonIdentifier");
inline const QString VQX3AutomationDashboardCallFeaturesIdentifier =
    QStringLiteral("VQX3AutomationDashboardCallFeaturesIdentifier");
inline const QString VQX3AutomationDashboardCallLogActionFilterMenuIdentifier =
    QStringLiteral("VQX3AutomationDashboardCallLogActionFilterMenuIdentifier");
inline const QString VQX3AutomationDashboardContactsFilterMenuIdentifier =
    QStringLiteral("VQX3AutomationDashboardContactsFilterMenuIdentifier");
inline const QString VQX3AutomationDashboardDeleteAllHistoryIdentifier =
    QStringLiteral("VQX3AutomationDashboardDeleteAllHistoryIdentifier");
inline const QString VQX3AutomationDashboardPresenceButtonIdentifier =
    QStringLiteral("VQX3AutomationDashboardPresenceButtonIdentifier");
inline const QString VQX3AutomationDashboardStatusTextFieldIdentifier =
    QStringLiteral("VQX3AutomationDashboardStatusTextFieldIdentifier");
inline const QString VQX3AutomationDashboardStatusViewIdentifier =
    QStringLiteral("VQX3AutomationDashboardStatusViewIdentifier");
inline const QString VQX3AutomationDashboardNameTextFieldIdentifier =
    QStringLiteral("VQX3AutomationDashboardNameTextFieldIdentifier");
inline const QString VQX3AutomationDashboardVoiceMailButtonIdentifier =
    QStringLiteral("VQX3AutomationDashboardVoiceMailButtonIdentifier");
inline const QString VQX3AutomationMainWindowDashboardMenuButtonIdentifier =
    QStringLiteral("VQX3AutomationMainWindowDashboardMenuButtonIdentifier");
inline const QString VQX3AutomationMeetingsCalendarFilterPopupIdentifier =
    QStringLiteral("VQX3AutomationMeetingsCalendarFilterPopupIdentifier");
inline const QString VQX3AutomationDashboardMessagesSearchSwitchIdentifier =
    QStringLiteral("VQX3AutomationDashboardMessagesSearchSwitchIdentifier");
inline const QString VQX3AutomationDashboardMessagesSearchMenuIdentifier =
    QStringLiteral("VQX3AutomationDashboardMessagesSearchMenuIdentifier");
inline const QString VQX3AutomationUserDashboardDescriptionLabelIdentifier =
    QStringLiteral("VQX3AutomationUserDashboardDescriptionLabelIdentifier");
inline const QString VQX3AutomationUserDashboardErrorTriangleButtonIdentifier =
    QStringLiteral("VQX3AutomationUserDashboardErrorTriangleButtonIdentifier");
inline const QString VQX3AutomationUserDashboardUserNameLabelIdentifier =
    QStringLiteral("VQX3AutomationUserDashboardUserNameLabelIdentifier");
inline const QString VQX3AutomationUserDashboardViewIdentifier =
    QStringLiteral("VQX3AutomationUserDashboardViewIdentifier");

class VQX3QIBSearchSettingsMenuViewController;
class VQX3ErrorCenterViewController;
class VQX3ErrorCenterWindow;

class QBoxLayout;
class QLabel;
class QMenu;
class VQX3ContactsManager;
class VQX3HoverButton;
class VQX3VoiceMailManager;
class VQX3TextLabel;
class VQX3ToggleButton;
class VQX3UserDashboardCallFeatures;
class VQX3UserPopupViewController;
class VQX3UserPopupWindowController;

// What the main window shows, as the dashboard names it: nothing (compact mode), home,
// favourites, contacts, call history, calendar, messaging or joining a meeting.
enum class VQX3DashboardTab : int {
    None = 0,
    Home = 1,
    Favorites = 2,
    Contacts = 3,
    CallHistory = 4,
    Calendar = 5,
    Messaging = 6,
    JoinMeeting = 7
};

// The user's strip above the tabs: who is signed in, a presence button whose picture
// tells the presence or an active send-all-calls or forwarding, the active-tab button
// (it names the tab shown and opens that tab's options: the dashboard's layout
// options on the home tab), and on the right the error triangle, shown while the
// error center lists anything, which opens the error-center list in its popover. The
// user popup and the calendar filters count the requests that reach them.
class VQX3UserDashboardViewController : public QWidget, public VQX3NexboardSettingsWindowControllerDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3UserDashboardViewController");
    inline static const QString FullModeNibName = QStringLiteral("VQX3UserDashboardViewController-ZR");
    inline static const QString NamedNibName = QStringLiteral("VQX3UserDashboardViewController-RazuRuNamed");
    inline static const QString GuestNibName = QStringLiteral("VQX3UserDashboardViewController-RazuRuGuest");
    // The strip's full height and its user row's; the active tab fills the rest.
    inline static constexpr int StripHeight = 91;
    inline static constexpr int UserRowHeight = 40;
    static constexpr bool descriptionFits(int stripHeight) { return stripHeight >= StripHeight; }

    // The user shown, the voicemail, the line chosen and the connection's state are
    // the session's.
    VQX3UserDashboardViewController(std::shared_ptr<VQX3MainWindowSession> session, const QString& nibName,
                                    QWidget* parent = nullptr);
    ~VQX3UserDashboardViewController() override;
    QString nibName() const { return m_nibName; }
    void setDashboardDelegate(void* delegate) { m_dashboardDelegate = delegate; }
    // What the message-search switch asks of the main window (on when the search
    // switches to messages, off when it leaves); the plain message search without one.
    void setMessageSearchAction(std::function<void(bool on)> action) { m_messageSearchAction = std::move(action); }
    void* dashboardDelegate() const { return m_dashboardDelegate; }
    VQX3DashboardTab activeTab() const { return m_activeTab; }
    // Names the tab on the active-tab button.
    void setActiveTab(VQX3DashboardTab tab);
    static QString titleForTab(VQX3DashboardTab tab);
    bool tabHasMenuImages(VQX3DashboardTab tab) const;
    bool isContactsMenuAvailable() const;
    void activeTabButtonClicked();
    // Opens the dashboard options unless the active-tab button is on already; on the
    // calendar filters when asked by the dashboard.
    void showNexboardSettingsPopup();
    void showNexboardCalendarFilter();
    void showMeetingsCalendarFilter();
    void settingsPopupDidClose();
    void settingsWindowControllerDidClose(VQX3NexboardSettingsWindowController*) override { settingsPopupDidClose(); }
    VQX3NexboardSettingsWindowController* nexboardSettingsWindowController() const {
        return m_nexboardSettingsWindowController.get();
    }
    VQX3ToggleButton* activeTabButton() const { return m_activeTabButton; }
    // How far the active-tab button's centre lies right of the strip's (negative: left):
    // with the menu picture before the title, half the picture's width to the left, so
    // that the title itself stands in the middle.
    int activeTabButtonCenterConstraint() const { return m_activeTabButtonCenterConstraint; }
    // The contacts tab's filter menu (all, enterprise or local contacts), offered where
    // the contacts manager offers the filter; made at first use.
    QMenu* contactsMenu() const { return m_contactsMenu; }
    // The container's contacts manager unless one is given.
    void setContactsManager(const std::shared_ptr<VQX3ContactsManager>& manager) { m_contactsManager = manager; }
    std::shared_ptr<VQX3ContactsManager> contactsManager() const;
    void showContactsFilterMenu();
    void updateContactsMenuItemsStates();
    static QString descriptionForContactsFilter(int filter);
    // The history tab's menu of call-history filters and "Delete All History", made anew
    // at each opening.
    QMenu* callLogActionFilterMenu() const { return m_callLogActionFilterMenu; }
    void showCallLogActionFilterMenu();
    // The filter's title under the tab's title; empty for the whole history.
    static QString titleForCallLogActionFilter(qint64 filter);
    QLabel* descriptionLabel() const { return m_descriptionLabel; }

    // The presence button's picture: send all calls before any forwarding before the
    // presence state's own picture.
    static QString presenceBadgeImageName(bool sendAllCalls, bool forwarding, KXPresenceState presenceState);
    void setPresenceBadgeForPresence(std::optional<KXPresenceState> presenceState = std::nullopt);
    VQX3HoverButton* presenceButton() const { return m_presenceButton; }
    // The button over the user's picture; it opens the user popup, as the presence
    // button and a click on the name do.
    VQX3HoverButton* avatarButton() const { return m_avatarButton; }
    QWidget* nameLabel() const;

    // The voicemail button: its picture tells whether a message waits, it can be
    // pressed while audio calls can be started, and it calls the voicemail.
    void setVoiceMailControlState(bool messageWaiting);
    void updateVoiceMailButtonState();
    void voiceMailButtonClicked();
    // The signed-in user's voicemail manager, of which the strip becomes the interface
    // delegate by fetching it.
    std::shared_ptr<VQX3VoiceMailManager> voiceMailManager() const;
    VQX3HoverButton* voiceMailButton() const { return m_voiceMailButton; }
    QString voiceMailImageName() const { return m_voiceMailImageName; }
    QString presenceBadgeImageName() const { return m_presenceBadgeImageName; }
    // Opens the user popup (presence, note, incoming call features, sign-out) under the
    // user's picture; with focusNote the keyboard goes to its note field (the status
    // strip's Change button).
    void showUserPopupWindow(bool focusNote);
    VQX3UserPopupViewController* userPopup() const;
    VQX3UserPopupWindowController* userPopupWindowController();
    // The popup back to its signed-out look, at sign-out.
    void cleanupUserPopup();
    // The popup of the calendars the meetings list shows, made at first use.
    QWidget* calendarFilterPopup() const { return m_calendarFilterPopup; }
    int userPopupRequests() const { return m_userPopupRequests; }
    int settingsPopupRequests() const { return m_settingsPopupRequests; }
    int calendarFilterRequests() const { return m_calendarFilterRequests; }
    // The call features of the user's own extension: the strip's call-features menu
    // (opened by a click on the status line) and the enhanced forwarding dialog.
    std::shared_ptr<VQX3UserDashboardCallFeatures> callFeatures() const { return m_callFeatures; }
    // The full form's status line: what the phone service's state tells the user (a
    // refused password says so; only a registered user is "Available").
    static QString connectionDetail(VQX3ConnectionState state, const std::optional<Error>& error);
    QString detailText() const;
    // The same line while registered, once the presence manager has reported the own
    // presence: the state's title, and the note after it when one is set.
    static QString presenceDetail(KXPresenceState state, const QString& note);

    // The error center: the list made with the strip, its triangle and the popover
    // (made on the first click).
    VQX3ErrorCenterViewController* errorCenterViewController() const;
    VQX3HoverButton* errorTriangleButton() const { return m_errorTriangleButton; }
    VQX3ErrorCenterWindow* errorCenterPopoverWindow() const;
    void errorTriangleClicked();
    void numberOfErrorNotificationsDidChange(int count);

    // The Messages tab's message-search popover (made anew on every opening) with its
    // switch, enabled while messaging is available; the switch turns the search field
    // into a message search and names the tab "Search All Messages".
    QWidget* messagingSearchMenuWindow() const { return m_messagingSearchMenuWindow; }
    QCheckBox* searchMessagesSwitch() const { return m_searchMessagesSwitch; }
    void showMessagingSearchMenu();
    void searchMessages(bool on);
    // The search field's Cancel: message search off, "Messages" again.
    void cancelQIBSearch();

    // The signed-in user's name and picture, from the user details.
    void updateUserDetails();
    // The user popup shows the name and picture the strip shows.
    void handUserDetailsToPopup();
    QImage avatarImage() const { return m_avatarImage; }
    // The bundle's default avatar, or, without it, the user's initial on a disc.
    QImage defaultAvatarImage() const;
    QString userNameText() const;
    std::pair<QString, QString> userFirstAndLastName() const { return m_userName; }

    // The second avatar, shown while a bridged line is chosen for outgoing calls; its
    // tooltip names the line's owner; a click opens the choice of lines.
    VQX3HoverButton* bridgedLineAppearanceButton() const { return m_bridgedLineAppearanceButton; }
    void updateBridgedLineAppearanceButton();
    QString bridgedLineTooltip() const;

    // In compact mode the strip shows the status group: the name with the presence note.
    bool compactModeEnabled() const { return m_compactModeEnabled; }
    QWidget* statusView() const { return m_statusView; }
    VQX3TextLabel* nameTextField() const { return m_nameTextField; }
    VQX3TextLabel* statusTextField() const { return m_statusTextField; }
    void setUserStatusViewVisible(bool visible);
    // The room before the group (after the second avatar) and after it (before the
    // error triangle).
    int statusViewLeadingConstraint() const;
    int statusViewTrailingConstraint() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildVoiceMailButton(const QString& nibName, QHBoxLayout* row);
    // Fetches the voicemail manager and shows its state.
    void followVoiceMailManager();
    void buildAvatarAndPresence();
    void buildActiveTab(QBoxLayout* strip);
    // The button as wide as its title and picture, centred by the constraint's constant.
    void fitActiveTabButton();
    // The user's name and what the strip says under it (the call features in the full client).
    void buildUserColumn(const QString& nibName, QVBoxLayout* column);
    const std::shared_ptr<VQX3MainWindowSession> m_session;
    QString m_nibName;
    void* m_dashboardDelegate = nullptr;
    VQX3DashboardTab m_activeTab = VQX3DashboardTab::None;
    int m_userPopupRequests = 0;
    int m_settingsPopupRequests = 0;
    int m_calendarFilterRequests = 0;
    VQX3TextLabel* m_nameLabel = nullptr;
    VQX3TextLabel* m_detailLabel = nullptr;
    std::shared_ptr<VQX3UserDashboardCallFeatures> m_callFeatures;
    class ErrorCenterDelegate;
    std::shared_ptr<ErrorCenterDelegate> m_errorCenterDelegate;
    QPointer<VQX3ErrorCenterViewController> m_errorCenterViewController;
    QPointer<VQX3ErrorCenterWindow> m_errorCenterPopoverWindow;
    VQX3HoverButton* m_errorTriangleButton = nullptr;
    std::unique_ptr<ObserverToken> m_connectionObserver;
    VQX3ConnectionState m_connectionState = VQX3ConnectionState::None;
    std::optional<Error> m_connectionError;
    void updateDetailText();
    VQX3ToggleButton* m_activeTabButton = nullptr;
    QHBoxLayout* m_activeTabButtonRow = nullptr;
    int m_activeTabButtonCenterConstraint = 0;
    QLabel* m_descriptionLabel = nullptr;
    QWidget* m_userRow = nullptr;
    VQX3HoverButton* m_presenceButton = nullptr;
    VQX3HoverButton* m_avatarButton = nullptr;
    QString m_presenceBadgeImageName;
    KXPresenceState m_presenceState = KXPresenceState::Unspecified;
    std::unique_ptr<VQX3NexboardSettingsWindowController> m_nexboardSettingsWindowController;
    std::vector<ObserverToken> m_featureObservers;
    VQX3HoverButton* m_voiceMailButton = nullptr;
    QString m_voiceMailImageName;
    class VoiceMailDelegate;
    std::shared_ptr<VoiceMailDelegate> m_voiceMailDelegate;
    std::unique_ptr<ObserverToken> m_voiceMailObserver;
    QPointer<QMenu> m_contactsMenu;
    QPointer<VQX3UserPopupWindowController> m_userPopupWindowController;
    QPointer<QWidget> m_calendarFilterPopup;
    QPointer<QWidget> m_calendarFilterView;
    QPointer<QMenu> m_callLogActionFilterMenu;
    std::weak_ptr<VQX3ContactsManager> m_contactsManager;
    std::unique_ptr<ObserverToken> m_contactsFilterObserver;
    void setupUserDetailsAndStatus(QBoxLayout* row, QBoxLayout* column);
    QPointer<QWidget> m_messagingSearchMenuWindow;
    QPointer<QCheckBox> m_searchMessagesSwitch;
    // The message-search option, made once; each popover shows it.
    QPointer<VQX3QIBSearchSettingsMenuViewController> m_searchSettingsMenuViewController;
    bool m_searchMessagesOn = false;
    std::function<void(bool on)> m_messageSearchAction;
    void showAvatarImage();
    QImage m_avatarImage;
    bool m_hasAvatarImage = false;
    std::pair<QString, QString> m_userName;
    VQX3HoverButton* m_bridgedLineAppearanceButton = nullptr;
    QWidget* m_statusView = nullptr;
    VQX3TextLabel* m_nameTextField = nullptr;
    VQX3TextLabel* m_statusTextField = nullptr;
    void setStatusViewConstraints(std::optional<int> leading, std::optional<int> trailing);
    bool m_compactModeEnabled = false;
    std::vector<ObserverToken> m_detailsObservers;
};
