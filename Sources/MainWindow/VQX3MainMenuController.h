#pragma once

#include "Platform/Foundation/Notifications.h"

#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

inline const QString VQX3AutomationMainMenuCheckForUpdateIdentifier =
    QStringLiteral("VQX3AutomationMainMenuCheckForUpdateIdentifier");
inline const QString VQX3AutomationMainMenuIdentifier = QStringLiteral("VQX3AutomationMainMenuIdentifier");
inline const QString VQX3AutomationMainMenuSeparatorBeforeTovrelItemIdentifier =
    QStringLiteral("VQX3AutomationMainMenuSeparatorBeforeTovrelItemIdentifier");
inline const QString VQX3AutomationMainMenuWindowsItemSeparatorBeforeWindowsItemsIdentifier =
    QStringLiteral("VQX3AutomationMainMenuWindowsItemSeparatorBeforeWindowsItemsIdentifier");
inline const QString VQX3AutomationMainMenuWindowsItemWindowsMenuItemIdentifier =
    QStringLiteral("VQX3AutomationMainMenuWindowsItemWindowsMenuItemIdentifier");
inline const QString VQX3AutomationMainMenuAppHelpMainMenuItemIdentifier =
    QStringLiteral("VQX3AutomationMainMenuAppHelpMainMenuItemIdentifier");
inline const QString VQX3AutomationMainMenuAppMainMenuItemIdentifier =
    QStringLiteral("VQX3AutomationMainMenuAppMainMenuItemIdentifier");
inline const QString VQX3AutomationMainMenuAudioVideoMainMenuItemIdentifier =
    QStringLiteral("VQX3AutomationMainMenuAudioVideoMainMenuItemIdentifier");
inline const QString VQX3AutomationMainMenuCallMainMenuItemIdentifier =
    QStringLiteral("VQX3AutomationMainMenuCallMainMenuItemIdentifier");
inline const QString VQX3AutomationMainMenuEditMainMenuItemIdentifier =
    QStringLiteral("VQX3AutomationMainMenuEditMainMenuItemIdentifier");
inline const QString VQX3AutomationMainMenuFeaturesMainMenuItemIdentifier =
    QStringLiteral("VQX3AutomationMainMenuFeaturesMainMenuItemIdentifier");
inline const QString VQX3AutomationMainMenuWindowMainMenuItemIdentifier =
    QStringLiteral("VQX3AutomationMainMenuWindowMainMenuItemIdentifier");

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class VQX3MainWindowSession;
class VQX3WindowManager;

// The application's menu bar, shown in the main window: localised titles, the
// entries that the application mode and the cloud account allow, the Preferences
// validation, and the actions of the application, navigation and help entries.
// The Call, Features and Audio & Video menus are filled by their own controllers.
class VQX3MainMenuController : public QObject {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3MainMenuController");

    // The session (non-null) answers the user's windows, client and cloud account.
    explicit VQX3MainMenuController(std::shared_ptr<VQX3MainWindowSession> session, QObject* parent = nullptr);
    ~VQX3MainMenuController() override;

    // The menu bar (owned by the caller once taken).
    QMenuBar* menuBar() const { return m_menuBar; }

    QMenu* appMainMenuItem() const { return m_appMainMenuItem; }
    QMenu* editMainMenuItem() const { return m_editMainMenuItem; }
    QMenu* callMainMenuItem() const { return m_callMainMenuItem; }
    QMenu* featuresMainMenuItem() const { return m_featuresMainMenuItem; }
    QMenu* audioVideoMainMenuItem() const { return m_audioVideoMainMenuItem; }
    QMenu* windowMainMenuItem() const { return m_windowMainMenuItem; }
    QMenu* appHelpMainMenuItem() const { return m_appHelpMainMenuItem; }
    QAction* preferencesMenuItem() const { return m_preferencesMenuItem; }
    QAction* checkForUpdate() const { return m_checkForUpdate; }
    QAction* nexboardMenuItem() const { return m_nexboardMenuItem; }
    QAction* favouritesMenuItem() const { return m_favouritesMenuItem; }
    QAction* contactsMenuItem() const { return m_contactsMenuItem; }
    QAction* historyMenuItem() const { return m_historyMenuItem; }
    QAction* joinMeetingMenuItem() const { return m_joinMeetingMenuItem; }
    QAction* meetingsMenuItem() const { return m_meetingsMenuItem; }
    QAction* messagesMenuItem() const { return m_messagesMenuItem; }
    QAction* dialPadMenuItem() const { return m_dialPadMenuItem; }
    // Every entry by its field name ("aboutMenuItem", ...), for tests and the look.
    QAction* itemNamed(const QString& fieldName) const;

    // The open windows listed at the end of the Window menu: choosing one brings it to
    // the front. A window is listed once; adding it again retitles its entry.
    QAction* addWindowsItem(QWidget* window, const QString& title);
    void removeWindowsItem(QWidget* window);
    QAction* windowsItemForWindow(QWidget* window) const;

    void setupMenuItemsVisibility();
    // Enables Preferences only while the client is signed out (0) or in (4) and the
    // settings window may show; every other entry is enabled.
    bool validateUserInterfaceItem(QAction* item) const;
    void validateAll();

    void preferencesMenuItemSelected();
    void sendLogs();
    void checkForUpdates();
    void showTutorial();
    void closeMainWindow();
    void enterFullScreen();
    void minimizeWindow();
    // Every shown window of the program above other programs' windows, the active one on top.
    void raiseAllWindows();
    // Opens the first menu of the bar as F10 does.
    void openFirstMenu();
    // The menus' titles, each with the mark of its keyboard letter: the first letter of
    // a word that no title before it took (nor the reserved letters, which other keys
    // hold), else any such letter; "&" in a title stays a character. A title without a
    // free letter gets none.
    static QStringList titlesWithMnemonics(const QStringList& titles, const QString& reserved = QString());
    void switchToNexboardTab();
    void switchToFavoritesTab();
    void switchToContactsTab();
    void switchToSearchContacts();
    void switchToCallHistoryTab();
    void switchToJoinMeetingTab();
    void switchToMeetingsTab();
    void switchToMessagesTab();
    void showDialPad();
    void showMainWindowAndHideDialPad();
    void setDialpadVisible(bool visible);
    // How often the dial pad was asked to hide (until the dial pad is built).
    int dialPadHideRequests() const { return m_dialPadHideRequests; }
    int dialPadShowRequests() const { return m_dialPadShowRequests; }

private:
    std::shared_ptr<VQX3WindowManager> windowManager() const;
    void fillWindowMenu();
    void fillEditMenu();
    // The items of each menu.
    void fillAppMenu();
    QAction* addItem(QMenu* menu, const QString& field, const char* key, const char* english,
                     void (VQX3MainMenuController::*action)() = nullptr);
    QMenu* addMenu(const QString& field, const char* key, const char* english);

    const std::shared_ptr<VQX3MainWindowSession> m_session;
    QPointer<QMenuBar> m_menuBar;
    QMenu* m_appMainMenuItem = nullptr;
    QMenu* m_editMainMenuItem = nullptr;
    QMenu* m_callMainMenuItem = nullptr;
    QMenu* m_featuresMainMenuItem = nullptr;
    QMenu* m_audioVideoMainMenuItem = nullptr;
    QMenu* m_windowMainMenuItem = nullptr;
    QMenu* m_appHelpMainMenuItem = nullptr;
    QAction* m_preferencesMenuItem = nullptr;
    QAction* m_checkForUpdate = nullptr;
    QAction* m_nexboardMenuItem = nullptr;
    QAction* m_favouritesMenuItem = nullptr;
    QAction* m_contactsMenuItem = nullptr;
    QAction* m_historyMenuItem = nullptr;
    QAction* m_joinMeetingMenuItem = nullptr;
    QAction* m_meetingsMenuItem = nullptr;
    QAction* m_messagesMenuItem = nullptr;
    QAction* m_dialPadMenuItem = nullptr;
    QAction* m_separatorBeforeTovrelItem = nullptr;
    QAction* m_separatorBeforeWindowsItems = nullptr;
    int m_dialPadHideRequests = 0;
    int m_dialPadShowRequests = 0;
    std::vector<ObserverToken> m_observers;
};
