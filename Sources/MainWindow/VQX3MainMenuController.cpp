/*
 * Builds the main window's menu bar and carries out the entries it handles itself. The constructor
 * makes the seven menus first, then fills the App, Edit, Window and part of the Help menu, and
 * marks the keyboard letters once all the titles are known. A chosen entry usually goes through
 * the session's window manager, which may be missing, in which case nothing happens. Notifications
 * about configuration and cloud connection renew which entries are visible, while opening the App
 * menu renews whether Preferences is enabled. The tab entries hide the dial pad before they ask
 * for their tab.
 */
#include "VQX3MainMenuController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/ConfigurationUI/VQX3UpdatesManager.h"
#include "Sources/Core/VQX3CrashReporter.h"
#include "Sources/MainWindow/VQX3DialPadWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowServices.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3MenuEntries.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QShortcut>

namespace {
// Holds a menu's title as it was translated, without doubled ampersands, so that the mnemonic
// marks can be worked out from clean text.
const char* const PlainTitleProperty = "vqx3PlainTitle";
const QString ClientReceivedNewConfiguration = QStringLiteral("VQXLClientReceivedNewConfiguration");

// Qt's menu bar filters every event of the window it sits in, for the Alt key's menu
// navigation, and asks its style about that navigation each time: under the bar's style
// sheet a rule look-up. Most of what the window gets (a paint pass, a paint, a layout
// request on every frame of an animation) means nothing there and passes by; the rest
// (keys, shortcuts, mouse, focus, activation, parent and visibility changes) reach it.
class WindowMenuBar : public QMenuBar {
public:
    using QMenuBar::QMenuBar;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::Paint:
        case QEvent::LayoutRequest:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ZOrderChange:
        case QEvent::CursorChange:
        case QEvent::ChildAdded:
        case QEvent::ChildPolished:
        case QEvent::ChildRemoved:
        case QEvent::DynamicPropertyChange:
        case QEvent::InputMethodQuery:
        case QEvent::Timer:
        case QEvent::MetaCall:
            // False means not filtered: the event goes on to the window as usual and just skips
            // the menu bar's own handling.
            return false;
        default:
            return QMenuBar::eventFilter(watched, event);
        }
    }
};
} // namespace

VQX3MainMenuController::VQX3MainMenuController(std::shared_ptr<VQX3MainWindowSession> session, QObject* parent)
    : QObject(parent), m_session(std::move(session)) {
    Q_ASSERT(m_session);
    // Made without a parent; whoever puts it into a window becomes its owner. The destructor
    // deletes it if that has not happened.
    m_menuBar = new WindowMenuBar;
    m_menuBar->setObjectName(VQX3AutomationMainMenuIdentifier);
    m_menuBar->setStyleSheet(QStringLiteral("QMenuBar { background: %1; color: %2; border-bottom: 1px solid %3; }"
                                            "QMenuBar::item { padding: 3px 6px; }"
                                            "QMenuBar::item:selected { background: %4; color: %5; }")
                                 .arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")).name(),
                                      VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray")).name(),
                                      VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")).name(),
                                      VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")).name(),
                                      VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")).name()));
    m_appMainMenuItem = addMenu(VQX3AutomationMainMenuAppMainMenuItemIdentifier, "VQX3MainMenuAppNameSubmenuItemTitle",
                                "Vornu Lorimel");
    m_editMainMenuItem = addMenu(VQX3AutomationMainMenuEditMainMenuItemIdentifier, "VQX3MainMenuEditItemTitle", "Edit");
    m_callMainMenuItem = addMenu(VQX3AutomationMainMenuCallMainMenuItemIdentifier, "VQX3MainMenuCallItemTitle", "Call");
    m_featuresMainMenuItem =
        addMenu(VQX3AutomationMainMenuFeaturesMainMenuItemIdentifier, "VQX3MainMenuFeaturesItemTitle", "Features");
    m_audioVideoMainMenuItem = addMenu(VQX3AutomationMainMenuAudioVideoMainMenuItemIdentifier,
                                       "VQX3MainMenuAudioVideoItemTitle", "Audio & Video");
    m_windowMainMenuItem =
        addMenu(VQX3AutomationMainMenuWindowMainMenuItemIdentifier, "VQX3MainMenuWindowItemTitle", "Window");
    m_appHelpMainMenuItem =
        addMenu(VQX3AutomationMainMenuAppHelpMainMenuItemIdentifier, "VQX3MainMenuHelpItemTitle", "Help");

    fillAppMenu();
    fillEditMenu();
    fillWindowMenu();
    using C = VQX3MainMenuController;
    addItem(m_appHelpMainMenuItem, QStringLiteral("showTutorialMenuItem"), "VQX3MainMenuShowTutorialItemTitle",
            "Show Tutorial", &C::showTutorial);
    // Added without an action of its own; its object name lets itemNamed() find it.
    addItem(m_appHelpMainMenuItem, QStringLiteral("appHelpMenuItem"), "VQX3MainMenuAppHelpItemTitle",
            "Vornu Lorimel Help");
    m_separatorBeforeTovrelItem = m_appHelpMainMenuItem->addSeparator();
    m_separatorBeforeTovrelItem->setObjectName(VQX3AutomationMainMenuSeparatorBeforeTovrelItemIdentifier);

    // The keyboard reaches the menus as on every desktop here: Alt with a menu's
    // underlined letter opens it, F10 opens the first one.
    QList<QMenu*> menus{m_appMainMenuItem,        m_editMainMenuItem,   m_callMainMenuItem,   m_featuresMainMenuItem,
                        m_audioVideoMainMenuItem, m_windowMainMenuItem, m_appHelpMainMenuItem};
    QStringList titles;
    for (QMenu* menu : menus) {
        // The plain titles are read back instead of menu->title(), whose ampersands are already
        // doubled and would be doubled once more.
        titles << menu->property(PlainTitleProperty).toString();
    }
    // Alt+W dials the number on the clipboard: no menu takes W.
    const QStringList marked = titlesWithMnemonics(titles, QStringLiteral("w"));
    for (int i = 0; i < menus.size(); ++i) {
        menus[i]->setTitle(marked[i]);
    }
    auto* openMenus = new QShortcut(QKeySequence(Qt::Key_F10), m_menuBar);
    // F10 works while the window that holds the menu bar is active, wherever the focus is inside
    // it.
    openMenus->setContext(Qt::WindowShortcut);
    connect(openMenus, &QShortcut::activated, this, [this] { openFirstMenu(); });

    // Entries this mode or account does not offer are no entries of their menus (the
    // menus the other controllers fill included).
    for (QMenu* menu : menus) {
        VQX3MenuEntries::keepHiddenEntriesOut(menu);
    }

    // The enabled state is worked out just before the menu appears, so it need not follow each
    // change of the client's state.
    connect(m_appMainMenuItem, &QMenu::aboutToShow, this, [this] { validateAll(); });
    auto& center = NotificationCenter::defaultCenter();
    for (const QString& name :
         {ClientReceivedNewConfiguration, VQX3CloudManagerDidChangeConnectionStatusNotification}) {
        // Either event may change the mode, the account or the update feed on which the visibility
        // depends. The callback holds a plain this, which is why the destructor clears the
        // observers.
        m_observers.push_back(center.addObserver(name, [this](const Notification&) { setupMenuItemsVisibility(); }));
    }
}

// The entries kept in members are the ones setupMenuItemsVisibility() shows or hides later; the
// others are added and then left alone.
void VQX3MainMenuController::fillWindowMenu() {
    using C = VQX3MainMenuController;
    addItem(m_windowMainMenuItem, QStringLiteral("closeMenuItem"), "VQX3MainMenuCloseItemTitle", "Close",
            &C::closeMainWindow)
        ->setShortcut(QKeySequence::Close);
    addItem(m_windowMainMenuItem, QStringLiteral("minimizeMenuItem"), "VQX3MainMenuMinimizeItemTitle", "Minimize",
            &C::minimizeWindow);
    addItem(m_windowMainMenuItem, QStringLiteral("bringAllToFrontMenuItem"), "VQX3MainMenuBringAllToFrontItemTitle",
            "Raise All Windows", &C::raiseAllWindows);
    m_windowMainMenuItem->addSeparator();
    m_nexboardMenuItem = addItem(m_windowMainMenuItem, QStringLiteral("nexboardMenuItem"),
                                 "VQX3MainMenuNexboardItemTitle", "Nexboard", &C::switchToNexboardTab);
    m_favouritesMenuItem = addItem(m_windowMainMenuItem, QStringLiteral("favouritesMenuItem"),
                                   "VQX3MainMenuFavouritesItemTitle", "Favourites", &C::switchToFavoritesTab);
    m_contactsMenuItem = addItem(m_windowMainMenuItem, QStringLiteral("contactsMenuItem"),
                                 "VQX3MainMenuContactsItemTitle", "Contacts", &C::switchToContactsTab);
    m_historyMenuItem = addItem(m_windowMainMenuItem, QStringLiteral("historyMenuItem"), "VQX3MainMenuHistoryItemTitle",
                                "History", &C::switchToCallHistoryTab);
    m_joinMeetingMenuItem =
        addItem(m_windowMainMenuItem, QStringLiteral("joinMeetingMenuItem"), "VQX3MainMenuJoinMeetingItemTitle",
                "Join Lorimel Meeting", &C::switchToJoinMeetingTab);
    m_meetingsMenuItem = addItem(m_windowMainMenuItem, QStringLiteral("meetingsMenuItem"),
                                 "VQX3MainMenuMeetingsItemTitle", "Meetings", &C::switchToMeetingsTab);
    m_messagesMenuItem = addItem(m_windowMainMenuItem, QStringLiteral("messagesMenuItem"),
                                 "VQX3MainMenuMessagesItemTitle", "Messages", &C::switchToMessagesTab);
    m_dialPadMenuItem = addItem(m_windowMainMenuItem, QStringLiteral("dialPadMenuItem"), "VQX3MainMenuDialPadItemTitle",
                                "Dial Pad", &C::showDialPad);
    m_windowMainMenuItem->addSeparator();
    addItem(m_windowMainMenuItem, QStringLiteral("fullScreenMenuItem"), "VQX3MainMenuFullScreenItemTitle",
            "Enter Full Screen", &C::enterFullScreen)
        ->setShortcut(QKeySequence::FullScreen);
}

// Only Find is connected here. The other entries get a title, an object name and, except for
// Delete, a shortcut; itemNamed() reaches them by that name.
void VQX3MainMenuController::fillEditMenu() {
    using C = VQX3MainMenuController;
    addItem(m_editMainMenuItem, QStringLiteral("undoMenuItem"), "VQX3MainMenuUndoItemTitle", "Undo")
        ->setShortcut(QKeySequence::Undo);
    addItem(m_editMainMenuItem, QStringLiteral("redoMenuItem"), "VQX3MainMenuRedoItemTitle", "Redo")
        ->setShortcut(QKeySequence::Redo);
    m_editMainMenuItem->addSeparator();
    addItem(m_editMainMenuItem, QStringLiteral("cutMenuItem"), "VQX3MainMenuCutItemTitle", "Cut")
        ->setShortcut(QKeySequence::Cut);
    // This object name has its words the other way round from its neighbours, and a look-up must
    // use it exactly as written.
    addItem(m_editMainMenuItem, QStringLiteral("menuItemCopy"), "VQX3MainMenuCopyItemTitle", "Copy")
        ->setShortcut(QKeySequence::Copy);
    addItem(m_editMainMenuItem, QStringLiteral("pasteMenuItem"), "VQX3MainMenuPasteItemTitle", "Paste")
        ->setShortcut(QKeySequence::Paste);
    addItem(m_editMainMenuItem, QStringLiteral("deleteMenuItem"), "VQX3MainMenuDeleteItemTitle", "Delete");
    addItem(m_editMainMenuItem, QStringLiteral("selectAllMenuItem"), "VQX3MainMenuSelectAllItemTitle", "Select All")
        ->setShortcut(QKeySequence::SelectAll);
    addItem(m_editMainMenuItem, QStringLiteral("findMenuItem"), "VQX3MainMenuFindItemTitle", "Find",
            &C::switchToSearchContacts)
        ->setShortcut(QKeySequence::Find);
}

void VQX3MainMenuController::fillAppMenu() {
    using C = VQX3MainMenuController;
    addItem(m_appMainMenuItem, QStringLiteral("aboutMenuItem"), "VQX3MainMenuAboutAppItemTitle", "About Vornu Lorimel");
    m_appMainMenuItem->addSeparator();
    m_preferencesMenuItem = addItem(m_appMainMenuItem, QStringLiteral("preferencesMenuItem"),
                                    "VQX3MainMenuPreferencesItemTitle", "Preferences\u2026");
    m_preferencesMenuItem->setShortcut(QKeySequence::Preferences);
    // The shortcut reaches the entry with the menu closed: it is validated then too.
    connect(m_preferencesMenuItem, &QAction::triggered, this, [this] {
        // A state worked out when the menu was last open may be out of date, so it is renewed and
        // tested again before the window is shown.
        validateAll();
        if (m_preferencesMenuItem->isEnabled()) {
            preferencesMenuItemSelected();
        }
    });
    addItem(m_appMainMenuItem, QStringLiteral("sendLogsMenuItem"), "VQX3MainMenuSendLogsItemTitle", "Send Logs",
            &C::sendLogs);
    // Made without addItem() because its object name is the shared automation constant; the entry
    // is kept so that it can be hidden when there is no update feed.
    m_checkForUpdate =
        m_appMainMenuItem->addAction(VQX3LocalizedString("VQX3MainMenuCheckForUpdates", "Check for Updates\u2026"));
    m_checkForUpdate->setObjectName(VQX3AutomationMainMenuCheckForUpdateIdentifier);
    connect(m_checkForUpdate, &QAction::triggered, this, [this] { checkForUpdates(); });
    // Hiding the application and showing all of it again, like Services and Hide Others,
    // are not this desktop's: its windows are minimised and raised from the Window menu.
    m_appMainMenuItem->addSeparator();
    QAction* quit = addItem(m_appMainMenuItem, QStringLiteral("quitAppMenuItem"), "VQX3MainMenuQuitAppItemTitle",
                            "Quit Vornu Lorimel");
    quit->setShortcut(QKeySequence::Quit);
    // Quitting is a request to the window manager and does not end the event loop directly, so
    // without a window manager the entry has no effect.
    connect(quit, &QAction::triggered, this, [this] {
        if (auto windows = windowManager()) {
            windows->requestShutdown();
        }
    });
}

std::shared_ptr<VQX3WindowManager> VQX3MainMenuController::windowManager() const { return m_session->windowManager(); }

VQX3MainMenuController::~VQX3MainMenuController() {
    // The observers go first, because their callbacks use this object and must not run while it is
    // being taken apart.
    m_observers.clear();
    // A menu bar with a parent is deleted by that parent, and deleting it here as well would take
    // it from a living window. The guarded pointer is null if that has already happened.
    if (m_menuBar && !m_menuBar->parent()) {
        delete m_menuBar.data();
    }
}

QMenu* VQX3MainMenuController::addMenu(const QString& field, const char* key, const char* english) {
    // "&" in a title is a character, not a mnemonic mark (the marks come once all
    // menus are made).
    const QString title = VQX3LocalizedString(key, english);
    // The replacement works on a copy, so the property below still gets the plain title: "Audio &
    // Video" is shown from "Audio && Video" but stored with one ampersand.
    QMenu* menu = m_menuBar->addMenu(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
    menu->setObjectName(field);
    menu->setProperty(PlainTitleProperty, title);
    return menu;
}

// Gives back the titles in the same order, each with at most one mnemonic mark. Letters are handed
// out in that order, so an earlier menu wins a letter that a later one would also like. Upper and
// lower case count as the same letter, and the reserved ones are taken from the start.
QStringList VQX3MainMenuController::titlesWithMnemonics(const QStringList& titles, const QString& reserved) {
    QSet<QChar> taken;
    for (const QChar c : reserved) {
        taken.insert(c.toLower());
    }
    QStringList marked;
    for (const QString& title : titles) {
        // The first letter of a word not yet taken, else any letter not yet taken.
        qsizetype at = -1;
        // The first pass accepts only letters or digits that start a word, the second any that is
        // free. If A were already taken, "Audio & Video" would get its mark at the V in the first
        // pass and become "Audio && &Video".
        for (int pass = 0; pass < 2 && at < 0; ++pass) {
            for (qsizetype i = 0; i < title.size(); ++i) {
                const QChar c = title.at(i);
                // A word starts at the beginning of the title or after a character that is neither
                // a letter nor a digit, so a space, a hyphen and an ampersand all count as breaks.
                const bool startsWord = i == 0 || !title.at(i - 1).isLetterOrNumber();
                if (c.isLetterOrNumber() && (pass == 1 || startsWord) && !taken.contains(c.toLower())) {
                    at = i;
                    break;
                }
            }
        }
        QString result;
        for (qsizetype i = 0; i < title.size(); ++i) {
            // When no character was free, the position is still -1 and matches no index, so the
            // title comes out without a mark.
            if (i == at) {
                result += QLatin1Char('&');
            }
            // Ampersands that belong to the title are doubled here, since a single one would be
            // read as a second mark.
            result += title.at(i) == QLatin1Char('&') ? QStringLiteral("&&") : QString(title.at(i));
        }
        if (at >= 0) {
            // Taken in lower case, as it is looked up, so that the following titles pass over it.
            taken.insert(title.at(at).toLower());
        }
        marked << result;
    }
    return marked;
}

// Menus that are hidden or disabled are skipped, so the key opens the first one the user could
// also open with the mouse. Making the action active is what drops its menu down.
void VQX3MainMenuController::openFirstMenu() {
    if (!m_menuBar) {
        return;
    }
    for (QAction* action : m_menuBar->actions()) {
        if (action->isVisible() && action->isEnabled() && action->menu()) {
            m_menuBar->setActiveAction(action);
            return;
        }
    }
}

void VQX3MainMenuController::minimizeWindow() {
    // Acts on whichever window of the application is active, which may be a dialog instead of the
    // main window; with none active nothing happens.
    if (QWidget* window = QApplication::activeWindow()) {
        window->showMinimized();
    }
}

void VQX3MainMenuController::raiseAllWindows() {
    QWidget* active = QApplication::activeWindow();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        // Hidden windows stay hidden, and popups, tooltips and tool windows are left out by their
        // type. Qt counts a minimised window as visible, so those do get through and are restored
        // below.
        if (window->isVisible() && window != active && (type == Qt::Window || type == Qt::Dialog)) {
            if (window->isMinimized()) {
                window->showNormal();
            }
            window->raise();
        }
    }
    // The active window was left out of the loop and is raised last, so it ends on top of the
    // others and keeps the focus.
    if (active) {
        active->raise();
        active->activateWindow();
    }
}

// Makes an entry and returns it, so that the caller can add a shortcut or keep it. The field
// becomes the object name itemNamed() searches for. A null action leaves the entry unconnected;
// otherwise the connection ends with this controller. Ampersands are doubled so that they are
// shown as characters.
QAction* VQX3MainMenuController::addItem(QMenu* menu, const QString& field, const char* key, const char* english,
                                         void (VQX3MainMenuController::*action)()) {
    QAction* item = menu->addAction(VQX3LocalizedString(key, english).replace(QLatin1Char('&'), QStringLiteral("&&")));
    item->setObjectName(field);
    if (action) {
        connect(item, &QAction::triggered, this, [this, action] { (this->*action)(); });
    }
    return item;
}

QAction* VQX3MainMenuController::itemNamed(const QString& fieldName) const {
    // The search goes down through the menus, whose entries are their children, so one call covers
    // the whole bar. The result is null once the bar is gone or when no entry has that name.
    return m_menuBar ? m_menuBar->findChild<QAction*>(fieldName) : nullptr;
}

// Uses the entries made by fillWindowMenu() and fillAppMenu() without testing them, so it must not
// run before those. In Guest mode without an account only Join Meeting is left of the tab entries;
// with an account Contacts and Messages are shown too. Full mode shows all of them but Join
// Meeting.
void VQX3MainMenuController::setupMenuItemsVisibility() {
    using Mode = VQXLApplicationMode;
    const Mode mode = VQX3MainWindowServices::applicationMode(*m_session);
    const bool account = VQX3MainWindowServices::cloudAccountExists(*m_session);
    m_nexboardMenuItem->setVisible(mode != Mode::Guest);
    m_favouritesMenuItem->setVisible(mode == Mode::Full);
    m_contactsMenuItem->setVisible(mode == Mode::Full || account);
    m_joinMeetingMenuItem->setVisible(mode == Mode::Guest);
    m_meetingsMenuItem->setVisible(mode != Mode::Guest);
    m_messagesMenuItem->setVisible(mode == Mode::Full || account);
    m_dialPadMenuItem->setVisible(mode == Mode::Full);
    auto updates = m_session->updatesManager();
    // The entry is offered only when there is an updates manager with a feed to ask; the empty
    // test stands beside the validity test so that either one hides it.
    m_checkForUpdate->setVisible(updates && updates->feedURL().isValid() && !updates->feedURL().isEmpty());
}

bool VQX3MainMenuController::validateUserInterfaceItem(QAction* item) const {
    if (item == m_preferencesMenuItem) {
        auto client = m_session->client();
        // A missing client does not block the settings; an existing one must be either at its
        // start or fully signed in, so the entry is off in any state between.
        const bool state =
            !client || client->state() == VQXLClientState::Initial || client->state() == VQXLClientState::SignedIn;
        auto windows = windowManager();
        // The window manager has the last word, and without one there is nothing that could open
        // the window.
        return state && windows && windows->canShowSettingsWindow();
    }
    // Entries other than Preferences have no condition here, which is why validateAll() deals with
    // that one alone.
    return true;
}

void VQX3MainMenuController::validateAll() {
    m_preferencesMenuItem->setEnabled(validateUserInterfaceItem(m_preferencesMenuItem));
}

void VQX3MainMenuController::preferencesMenuItemSelected() {
    if (auto windows = windowManager()) {
        windows->showConfigurationWindow();
    }
}

void VQX3MainMenuController::sendLogs() {
    if (auto reporter = VQX3CrashReporter::instance()) {
        // There may be no reporter at all, and then choosing the entry does nothing.
        reporter->createAndSendReport({});
    }
}

void VQX3MainMenuController::checkForUpdates() {
    if (auto updates = m_session->updatesManager()) {
        updates->checkForUpdates();
    }
}

void VQX3MainMenuController::showTutorial() {
    if (auto windows = windowManager()) {
        windows->showInApplicationTutorial(VQX3MainWindowServices::cloudEnabled(*m_session));
    }
}

void VQX3MainMenuController::closeMainWindow() {
    // Closes the active window, so with a dialog in front it is the dialog that closes and not the
    // main window.
    if (QWidget* window = QApplication::activeWindow()) {
        window->close();
    }
}

void VQX3MainMenuController::enterFullScreen() {
    if (QWidget* window = QApplication::activeWindow()) {
        // The exclusive or flips the full-screen bit alone: the same entry enters and leaves full
        // screen, and a maximised window is still marked as maximised afterwards.
        window->setWindowState(window->windowState() ^ Qt::WindowFullScreen);
    }
}

void VQX3MainMenuController::switchToNexboardTab() {
    // The pad is put away first, so it does not stay in front of the tab; the other tab entries
    // keep the same order.
    showMainWindowAndHideDialPad();
    if (auto windows = windowManager()) {
        windows->switchMainWindowToNexboardWithSettingsWindow(false);
    }
}

void VQX3MainMenuController::switchToFavoritesTab() {
    showMainWindowAndHideDialPad();
    if (auto windows = windowManager()) {
        windows->switchMainWindowToFavorites();
    }
}

void VQX3MainMenuController::switchToContactsTab() {
    showMainWindowAndHideDialPad();
    if (auto windows = windowManager()) {
        windows->switchMainWindowToContactsWithSearchFocus(false);
    }
}

// Serves Find in the Edit menu: it opens the same tab as switchToContactsTab(), but with the
// search focus asked for.
void VQX3MainMenuController::switchToSearchContacts() {
    showMainWindowAndHideDialPad();
    if (auto windows = windowManager()) {
        windows->switchMainWindowToContactsWithSearchFocus(true);
    }
}

void VQX3MainMenuController::switchToCallHistoryTab() {
    showMainWindowAndHideDialPad();
    if (auto windows = windowManager()) {
        windows->switchMainWindowToCallLogs();
    }
}

void VQX3MainMenuController::switchToJoinMeetingTab() {
    showMainWindowAndHideDialPad();
    if (auto windows = windowManager()) {
        windows->switchMainWindowToJoinMeeting();
    }
}

void VQX3MainMenuController::switchToMeetingsTab() {
    showMainWindowAndHideDialPad();
    if (auto windows = windowManager()) {
        windows->switchMainWindowToMeetings();
    }
}

void VQX3MainMenuController::switchToMessagesTab() {
    showMainWindowAndHideDialPad();
    if (auto windows = windowManager()) {
        windows->switchMainWindowToMessages();
    }
}

void VQX3MainMenuController::showDialPad() { setDialpadVisible(true); }

// By itself this only hides the pad; the main window comes in through the window manager call that
// each tab method makes next.
void VQX3MainMenuController::showMainWindowAndHideDialPad() { setDialpadVisible(false); }

void VQX3MainMenuController::setDialpadVisible(bool visible) {
    // The requests are counted before any early return, so the counters include those that had no
    // effect because a window manager, a pad or a main window was missing.
    if (visible) {
        ++m_dialPadShowRequests;
    } else {
        ++m_dialPadHideRequests;
    }
    VQX3Log::info("[%@] Called method: %@ %d", ClassName, QStringLiteral("setDialpadVisible:"), visible ? 1 : 0);
    auto windows = windowManager();
    if (!windows) {
        return;
    }
    if (!visible) {
        // The window manager's pad, whether the main window is open or not.
        if (VQX3DialPadWindowController* pad = windows->madeDialPadWindowController()) {
            pad->hideDialPad();
        }
        return;
    }
    // Showing goes through the main window's controller, unlike hiding, so without a main window
    // the request ends here.
    if (auto main = windows->mainWindowController()) {
        main->setMainWindowDialPadVisible(true);
    }
}
