#pragma once

#include "Platform/VQXLibrary/VQXLApplicationMode.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/Toolkit/VQX3PlainButton.h"

#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

inline const QString VQX3AutomationDialBarAddMenuIdentifier = QStringLiteral("VQX3AutomationDialBarAddMenuIdentifier");
inline const QString VQX3AutomationDialBarButtonsIdentifier = QStringLiteral("VQX3AutomationDialBarButtonsIdentifier");
inline const QString VQX3AutomationDialBarCreateContactGroupMenuItemIdentifier =
    QStringLiteral("VQX3AutomationDialBarCreateContactGroupMenuItemIdentifier");
inline const QString VQX3AutomationDialBarCreateContactMenuItemIdentifier =
    QStringLiteral("VQX3AutomationDialBarCreateContactMenuItemIdentifier");
inline const QString VQX3AutomationDialBarOwnerFilterMenuIdentifier =
    QStringLiteral("VQX3AutomationDialBarOwnerFilterMenuIdentifier");
inline const QString VQX3AutomationDialBarAddButtonIdentifier =
    QStringLiteral("VQX3AutomationDialBarAddButtonIdentifier");
inline const QString VQX3AutomationDialBarFilterButtonIdentifier =
    QStringLiteral("VQX3AutomationDialBarFilterButtonIdentifier");
inline const QString VQX3AutomationDialBarViewIdentifier = QStringLiteral("VQX3AutomationDialBarViewIdentifier");

class QAction;
class QHBoxLayout;
class QLineEdit;
class VQX3CallSessionManager;
class VQX3ContactsManager;
class VQX3PlainButton;
class VQX3WindowManager;
class VQXLClient;

// The bar over the main window's root screens: the unified search field, in which the
// user searches contacts or types a number to call, with the keypad button that opens
// the main window's dial pad, the add button (a new contact or a new group) and the
// call history's owner filter. While the user types, the field widens over the add and
// filter buttons; a cancelled search gives them back.
class VQX3DialBarViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3DialBarViewController");
    inline static constexpr int PreferredEnhancedSearchHeight = 44;
    // The space right of the search field: collapsed (buttons shown) and expanded.
    inline static constexpr int CollapsedRightSpace = 162;
    inline static constexpr int ExpandedRightSpace = 9;
    // The space right of the add button: 30 beside the filter button, 7 without it.
    inline static constexpr int AddButtonRightSpaceWithFilter = 30;
    inline static constexpr int AddButtonRightSpaceAlone = 7;
    inline static constexpr int FilterButtonWidth = 28;
    // Call-history owner types: bits of the history's owner filter.
    inline static constexpr qint64 PersonalOwnerType = 2;
    inline static constexpr qint64 BridgedLineOwnerType = 1;

    // What the bar does with what the user types and picks. These answers are a bare
    // bar's: Return calls nobody, no bridged line, no contacts (so nothing to add), the
    // full client's mode. The main window's bar calls through the call sessions, ends the
    // contact search of the session's contacts and reads the mode of the session's
    // client; a test derives to see what the bar asks. The bar searches nothing itself:
    // the search over its field (the unified search) does.
    class Actions {
    public:
        virtual ~Actions() = default;
        // Return on a number or an address: true when a call engine took it.
        virtual bool dial(const QString&) { return false; }
        virtual void cancelSearch() {} // the field was emptied
        virtual void addContact() {}   // New Contact
        virtual bool hasBridgedLines() { return false; }
        virtual std::shared_ptr<VQX3ContactsManager> contactsManager() { return nullptr; }
        // The client's mode, read at each use (the full client without a client).
        virtual VQXLApplicationMode applicationMode() { return VQXLApplicationMode::Full; }
    };

    explicit VQX3DialBarViewController(QWidget* parent = nullptr);
    // The main window's bar: Return on a number or an address starts a call through the
    // call sessions, an emptied field ends the contact search, New Contact opens the main
    // window's new contact. The call
    // history's owner filter behind the filter button is the main window's history. The
    // window manager gives the main window of the moment; the client, the mode that the
    // keypad button follows.
    VQX3DialBarViewController(std::weak_ptr<VQX3CallSessionManager> sessions,
                              std::weak_ptr<VQX3ContactsManager> contacts, std::weak_ptr<VQX3WindowManager> windows,
                              std::weak_ptr<VQXLClient> client, QWidget* parent = nullptr);
    ~VQX3DialBarViewController() override;

    void setActions(std::shared_ptr<Actions> actions);
    // Digits with the dialling signs (+ * # , ( ) - . and blanks), or an address with "@".
    static bool isDialable(const QString& text);
    // The owner filter's title of a type: "Your History", "Bridged Line Calls", else empty.
    static QString titleForOwnerType(qint64 type);
    // The New Group item: enabled, and its tooltip, for n groups of at most m.
    static bool newGroupAllowed(unsigned groups, unsigned maximum, bool createAllowed) {
        return groups < maximum && createAllowed;
    }
    static QString newGroupTooltip(unsigned groups, unsigned maximum);

    QLineEdit* searchField() const { return m_searchField; }
    VQX3PlainButton* dialPadButton() const { return m_dialPadButton; }
    VQX3PlainButton* addButton() const { return m_addButton; }
    VQX3PlainButton* filterButton() const { return m_filterButton; }
    QMenu* addContactsMenu() const { return m_addContactsMenu; }
    QAction* createContactMenuItem() const { return m_createContactMenuItem; }
    QAction* createContactGroupMenuItem() const { return m_createContactGroupMenuItem; }
    QMenu* callLogOwnerFilterMenu() const { return m_callLogOwnerFilterMenu; }
    int searchFieldRightSpace() const { return m_rightSpace; }
    bool isExpanded() const { return m_expanded; }
    int preferredEnhancedSearchHeight() const { return PreferredEnhancedSearchHeight; }

    // Per tab: the add button shown when asked (enabled when contacts may be added), the
    // filter button shown when asked and the user has a bridged line.
    // Also asked by the main window, by name, as its tabs change.
    Q_INVOKABLE void updateButtonsVisibilityWithFilterButtonVisible(bool filterButtonVisible, bool addButtonVisible);
    void focusSearchBar();
    // Ends the search over the field: the field empties and narrows, and the search
    // laid over it (searchCancelled) ends too. Also asked by the main window, which sits
    // below this library, by name.
    Q_INVOKABLE void cancelSearch();
    // The keypad button is there only in the full client.
    void updateDialpadVisibility();
    // Message search: the field widens and takes the keyboard, and the keypad button goes
    // while the field searches messages; leaving it cancels the search and gives the
    // keypad button back as the client's mode allows.
    Q_INVOKABLE void searchBarForMessages();
    Q_INVOKABLE void endMessagesSearch();
    bool isQIBSearchActive() const { return m_qibSearchActive; }
    void expandSearchBar();
    void collapseSearchBar();
    void addButtonAction();
    void filterButtonAction();
    void callLogOwnerFilterMenuItemSelected(QAction* item);
    void updateCapabilities();
    void updateNewGroupItem();
    // As high as the rows of the search need (the enhanced search's rows open below
    // the field), at least the bar's own height.
    QSize sizeHint() const override { return QSize(330, m_preferredHeight); }

signals:
    // Return dialled the number (or address) typed in the field.
    void numberDialled(const QString& number);
    // The field grew or shrank back: the search over it refreshes its fields' tooltips.
    void searchBarAnimationFinished();
    // The search over the field was cancelled from outside it (a tab, the end of a
    // message search): the search laid over the field ends its own state too.
    void searchCancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<VQX3ContactsManager> contactsManager() const;
    // The constructor's parts, in this order.
    void makeSearchField(QHBoxLayout* row);
    void connectSearchField();
    void makeButtons(QHBoxLayout* row);
    void makeAddMenu();
    void observeContacts();
    void setRightSpace(int space);
    // The field emptied and narrowed, the contacts' search cancelled.
    void clearSearch();
    void animateButtons(bool expand);
    void takeSlideStart();
    void placeSlide();
    // What holds the field's place in the bar's row: the field, or the view that took
    // the field in (the unified search puts the field in a row of its own).
    QWidget* fieldPlace() const;

    std::shared_ptr<Actions> m_actions = std::make_shared<Actions>();
    // The main window's bar follows the main window's enhanced search; none for a bar of
    // its own.
    std::weak_ptr<VQX3WindowManager> m_windows;
    QLineEdit* m_searchField = nullptr;
    QWidget* m_buttons = nullptr;
    QPointer<VQX3PlainButton> m_dialPadButton;
    QPointer<VQX3PlainButton> m_addButton;
    QPointer<VQX3PlainButton> m_filterButton;
    QMenu* m_addContactsMenu = nullptr;
    QAction* m_createContactMenuItem = nullptr;
    QAction* m_createContactGroupMenuItem = nullptr;
    QPointer<QMenu> m_callLogOwnerFilterMenu;
    int m_rightSpace = CollapsedRightSpace;
    // The field's slide: the layout places the field and the buttons at the slide's start
    // and at its end; each frame in between moves them from where the start put them, so
    // no frame changes a size the windows above the bar would lay themselves out for.
    struct Slide {
        QPointer<QObject> animation;
        int startSpace = CollapsedRightSpace;
        QRect field;
        QRect dialPad;
        QRect buttons;
        bool placementPosted = false;
    } m_slide;
    int m_preferredHeight = PreferredEnhancedSearchHeight;
    bool m_expanded = false;
    // Whether the current tab wants the add button (it comes back with a collapsing search only then).
    bool m_addButtonRequested = true;
    bool m_qibSearchActive = false;
    std::vector<ObserverToken> m_observers;
};
