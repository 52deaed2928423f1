/*
 * Builds a vertical bar of seven tabs, each a checkable button inside its own container, and
 * routes clicks to a delegate. The constructor creates the tabs and badges first, because the
 * styling and visibility passes that follow dereference them. A click reads the button's new
 * state, calls either the tab's delegate operation or the switch to compact mode, then turns the
 * other buttons off. Contact capability and cloud connection notifications both rerun the same
 * visibility pass. The badges change only through the two count methods, which the bar's owner is
 * expected to call with fresh numbers.
 */
#include "VQX3MainWindowTabBarViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Launch/VQX3HeapRelease.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3MainWindowImages.h"
#include "Sources/MainWindow/VQX3MainWindowServices.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// One row of the table in setupView. The image and tooltipKey fields are stems that get suffixes
// there, while openText and closeText are the English texts handed over with the localization
// keys.
struct TabResources {
    const char* image;
    const char* tooltipKey;
    const char* openText;
    const char* closeText;
};

// Makes the centered number for either badge. The parent owns the returned label, and the caller
// must still give it a geometry.
VQX3TextLabel* badgeLabel(QWidget* parent) {
    auto* label = new VQX3TextLabel(QString(), parent);
    label->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueBold"),
                                                  QStringLiteral("VQX3DefaultSmallFontSize")));
    label->setTextColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A small round badge at the top right of a tab.
class BadgeView : public QWidget {
public:
    // A badge without a drawn disc shows the image its image view holds.
    explicit BadgeView(QWidget* parent, bool drawn = true) : QWidget(parent), m_drawn(drawn) { setFixedSize(18, 18); }

protected:
    // Returning early leaves the widget's own surface unpainted, so only its child widgets show.
    void paintEvent(QPaintEvent*) override {
        if (!m_drawn) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
        // The ellipse is one pixel smaller than the 18 by 18 widget, 17 by 17, so its antialiased
        // edge is not cut off at the right and bottom.
        painter.drawEllipse(rect().adjusted(0, 0, -1, -1));
    }

private:
    bool m_drawn;
};
} // namespace

// The delegate is kept as a plain pointer and may be null, which tabClicked checks. The order of
// the steps matters: makeTab fills the button pointers, the badges need their tab containers, and
// setupView needs both the buttons and the missed calls badge.
VQX3MainWindowTabBarViewController::VQX3MainWindowTabBarViewController(
    VQX3MainWindowTabBarViewControllerDelegate* delegate, QWidget* parent)
    : QWidget(parent), m_delegate(delegate) {
    setObjectName(VQX3AutomationTabBarViewIdentifier);
    setFixedWidth(BarWidth);
    // The bar fills itself and its tabs hang from its top: when a call's stack takes
    // height from it or gives it back, only what it newly shows is painted.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(4);
    m_joinMeetingButtonView =
        makeTab(VQX3AutomationMainWindowTabBarJoinMeetingButtonViewIdentifier, m_joinMeetingButton);
    m_homeButtonView = makeTab(VQX3AutomationMainWindowTabBarHomeButtonViewIdentifier, m_homeButton);
    m_favoritesButtonView = makeTab(VQX3AutomationMainWindowTabBarFavoritesButtonViewIdentifier, m_favoritesButton);
    m_contactsButtonView = makeTab(VQX3AutomationMainWindowTabBarContactsButtonViewIdentifier, m_contactsButton);
    m_historyButtonView = makeTab(VQX3AutomationMainWindowTabBarHistoryButtonViewIdentifier, m_historyButton);
    m_calendarButtonView = makeTab(VQX3AutomationMainWindowTabBarCalendarButtonViewIdentifier, m_calendarButton);
    m_imButtonView = makeTab(VQX3AutomationMainWindowTabBarImButtonViewIdentifier, m_imButton);
    // This list sets the order from top to bottom. visibleTabNames repeats it, so a change here
    // has to be made there too.
    for (QWidget* tab : {m_joinMeetingButtonView, m_homeButtonView, m_favoritesButtonView, m_contactsButtonView,
                         m_historyButtonView, m_calendarButtonView, m_imButtonView}) {
        column->addWidget(tab, 0, Qt::AlignHCenter);
    }
    // The stretch takes up the spare height, which keeps the tabs at the top. The layout gives
    // hidden containers no room, so the tabs below a hidden one move up.
    column->addStretch(1);

    // Both badges are children of the tab's container, so they disappear with it when the tab is
    // hidden. They are created after the button and are therefore stacked above it.
    m_missedCallsBadgeView = new BadgeView(m_historyButtonView);
    m_missedCallsBadgeView->setObjectName(VQX3AutomationMainWindowTabBarMissedCallsBadgeViewIdentifier);
    // With a bar width of 56 the badge starts at x 32 and ends at 50. The button covers 10 to 46,
    // so the badge overlaps its upper right corner.
    m_missedCallsBadgeView->move(BarWidth - 24, 2);
    m_missedCallsLabel = badgeLabel(m_missedCallsBadgeView);
    m_missedCallsLabel->setGeometry(0, 0, 18, 18);
    m_conversationBadgeView = new BadgeView(m_imButtonView, false);
    m_conversationBadgeView->setObjectName(VQX3AutomationMainWindowTabBarConversationBadgeViewIdentifier);
    m_conversationBadgeView->move(BarWidth - 24, 2);
    m_badgeImageView = new QLabel(m_conversationBadgeView);
    m_badgeImageView->setObjectName(VQX3AutomationTabBarBadgeImageIdentifier);
    m_badgeImageView->setGeometry(0, 0, 18, 18);
    m_badgeImageView->setScaledContents(true);
    // Created after the image view, its sibling, so that the number is drawn on top of the
    // picture.
    m_unreadedConversationLabel = badgeLabel(m_conversationBadgeView);
    m_unreadedConversationLabel->setObjectName(VQX3AutomationTabBarUnreadConversationLabelIdentifier);
    m_unreadedConversationLabel->setGeometry(0, 0, 18, 18);
    // Stays hidden until showBagdeWithConversationNumber brings a count. The missed calls badge
    // gets its hidden start from setupView instead.
    m_conversationBadgeView->hide();

    // Qt toggles a checkable button before it emits clicked, so the actions see the state that
    // results from the click, not the one before it.
    connect(m_joinMeetingButton, &QAbstractButton::clicked, this, [this] { joinMeetingAction(); });
    connect(m_homeButton, &QAbstractButton::clicked, this, [this] { homeAction(); });
    connect(m_favoritesButton, &QAbstractButton::clicked, this, [this] { favoriteAction(); });
    connect(m_contactsButton, &QAbstractButton::clicked, this, [this] { contactsAction(); });
    connect(m_historyButton, &QAbstractButton::clicked, this, [this] { historyAction(); });
    connect(m_calendarButton, &QAbstractButton::clicked, this, [this] { calendarAction(); });
    connect(m_imButton, &QAbstractButton::clicked, this, [this] { imAction(); });

    setupView();
    updateButtonsVisibility();
    // These names belong to the buttons. The containers got their own names in makeTab, and those
    // are what visibleTabNames returns.
    m_homeButton->setObjectName(VQX3AutomationTabBarHomeButtonIdentifier);
    m_favoritesButton->setObjectName(VQX3AutomationTabBarFavoriteButtonIdentifier);
    m_contactsButton->setObjectName(VQX3AutomationTabBarContactButtonIdentifier);
    m_historyButton->setObjectName(VQX3AutomationTabBarHistoryButtonIdentifier);
    m_calendarButton->setObjectName(VQX3AutomationTabBarCalendarButtonIdentifier);
    m_imButton->setObjectName(VQX3AutomationTabBarImButtonIdentifier);
    m_joinMeetingButton->setObjectName(VQX3AutomationMainWindowTabBarJoinMeetingButtonIdentifier);

    auto& center = NotificationCenter::defaultCenter();
    // Either event can change the answers the visibility rules depend on, so both lead to a full
    // recalculation. The lambda copies the name because the loop variable is gone by the time a
    // notification arrives.
    for (const QString& name :
         {VQX3ContactServiceDidChangeCapabilitiesNotification, VQX3CloudManagerDidChangeConnectionStatusNotification}) {
        m_observers.push_back(center.addObserver(
            name,
            [this, name](const Notification&) {
                VQX3Log::info("[%@] Called method: %@", ClassName, name);
                updateButtonsVisibility();
            },
            this));
    }
}

// Members, the observer tokens among them, are destroyed before the QWidget base deletes the child
// widgets.
VQX3MainWindowTabBarViewController::~VQX3MainWindowTabBarViewController() = default;

// Creates a tab's container and hands the button back through the reference, so one call sets both
// members of a tab. Qt's parent ownership deletes the two along with the bar.
QWidget* VQX3MainWindowTabBarViewController::makeTab(const QString& name, VQX3ToggleButton*& button) {
    auto* view = new QWidget(this);
    view->setObjectName(name);
    view->setFixedSize(BarWidth, 44);
    button = new VQX3ToggleButton(view);
    button->setCheckable(true);
    // Centers a 36 pixel square in the 56 by 44 container: (56 - 36) / 2 gives x 10, and y 4
    // leaves 4 pixels below.
    button->setGeometry((BarWidth - 36) / 2, 4, 36, 36);
    return view;
}

// Gives the buttons their pictures, colors and texts. It runs once from the constructor, after
// every button exists.
void VQX3MainWindowTabBarViewController::setupView() {
    // turnOffAllButtonsExcluding walks this list, so a tab button left out of it would stay on
    // when another tab is chosen. The order has no effect there and differs from the order on
    // screen.
    m_buttons = {m_homeButton,     m_historyButton,  m_imButton,         m_favoritesButton,
                 m_contactsButton, m_calendarButton, m_joinMeetingButton};
    const QList<std::pair<VQX3ToggleButton*, TabResources>> tabs = {
        {m_joinMeetingButton,
         {"tabBar-joinMeeting", "VQX3MainWindowController.tabBar.joinMeeting.tooltip", "Open Join Lorimel Meeting",
          "Close Join Lorimel Meeting"}},
        {m_homeButton,
         {"tabBar-home", "VQX3MainWindowController.tabBar.nexboard.tooltip", "Open Nexboard", "Close Nexboard"}},
        {m_favoritesButton,
         {"tabBar-favorite", "VQX3MainWindowController.tabBar.favorite.tooltip", "Open Favorites list",
          "Close Favorites list"}},
        {m_contactsButton,
         {"tabBar-contacts", "VQX3MainWindowController.tabBar.contacts.tooltip", "Open Contacts list",
          "Close Contacts list"}},
        {m_historyButton,
         {"tabBar-history", "VQX3MainWindowController.tabBar.history.tooltip", "Open History list",
          "Close History list"}},
        {m_calendarButton,
         {"tabBar-calendar", "VQX3MainWindowController.tabBar.calendar.tooltip", "Open Calendar", "Close Calendar"}},
        {m_imButton,
         {"tabBar-im", "VQX3MainWindowController.tabBar.qib.tooltip", "Open Conversation list",
          "Close Conversation list"}},
    };
    // The stem "tabBar-home" becomes "tabBar-home-normal", "tabBar-home-active" and
    // "tabBar-home-hover", so a new tab needs pictures under all three names.
    for (const auto& [button, r] : tabs) {
        const QString image = QString::fromLatin1(r.image);
        button->setNormalImage(VQX3MainWindowImages::imageNamed(image + QStringLiteral("-normal")));
        button->setAlternateNormalImage(VQX3MainWindowImages::imageNamed(image + QStringLiteral("-active")));
        button->setHoverImage(VQX3MainWindowImages::imageNamed(image + QStringLiteral("-hover")));
        // The alternate background and its hover variant share one color, so moving the pointer
        // over a button in that state does not change its background.
        button->setAlternateBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
        button->setAlternateHoverBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
        button->setLayerCornerRadius(6);
        const QString key = QString::fromLatin1(r.tooltipKey);
        // The suffix selects the text: the home tab looks up
        // "VQX3MainWindowController.tabBar.nexboard.tooltip.open" and passes "Open Nexboard" along
        // with it.
        const QString open = VQX3LocalizedString(key + QStringLiteral(".open"), QString::fromLatin1(r.openText));
        const QString close = VQX3LocalizedString(key + QStringLiteral(".close"), QString::fromLatin1(r.closeText));
        customizeButtonTooltip(button, open, close);
        button->setAccessibleName(open.mid(5)); // "Open Nexboard" -> "Nexboard"
        button->updateTitleAndImage();
    }
    // A count of 0 hides the badge, so no empty disc shows before the first real number arrives.
    showBadgeWithMissedCallsNumber(0);
}

void VQX3MainWindowTabBarViewController::customizeButtonTooltip(VQX3ToggleButton* button, const QString& openTooltip,
                                                                const QString& closeTooltip) {
    // The button keeps the block, which picks a text whenever it is called, so the tooltip follows
    // the state without being set again. The weak pointer makes the block answer with the open
    // text, rather than touch a dead object, once the button is gone.
    QPointer<VQX3ToggleButton> weak(button);
    button->setCustomTooltipMessageBlock(
        [weak, openTooltip, closeTooltip] { return weak && weak->state() ? closeTooltip : openTooltip; });
}

// Selects a tab from code without telling the delegate. A null button is ignored and leaves the
// current selection alone.
void VQX3MainWindowTabBarViewController::selectButton(VQX3ToggleButton* button) {
    if (!button) {
        return;
    }
    // The state has to be set first, because the call below also redraws this button from its
    // state.
    button->setState(true);
    turnOffAllButtonsExcluding(button);
}

// Passing null matches no button and so turns all of them off.
void VQX3MainWindowTabBarViewController::turnOffAllButtonsExcluding(VQX3ToggleButton* button) {
    for (VQX3ToggleButton* each : m_buttons) {
        if (each != button) {
            each->setState(false);
        }
        // Outside the condition on purpose: the excluded button keeps its state, but that state
        // may just have changed and its look must follow.
        each->updateTitleAndImage();
    }
}

// Shared path of all tab clicks. If history is off and gets clicked, its state is now on and
// historyTabClicked runs; a second click turns it off and toCompactMode runs instead.
void VQX3MainWindowTabBarViewController::tabClicked(VQX3ToggleButton* button,
                                                    void (VQX3MainWindowTabBarViewControllerDelegate::*operation)()) {
    const bool on = button->state();
    if (m_delegate) {
        if (on) {
            (m_delegate->*operation)();
        } else {
            m_delegate->toCompactMode();
        }
    }
    // Runs after the delegate, so another button selected during that call is turned off again,
    // while this one keeps the state it has by then. After a closing click every button is off.
    turnOffAllButtonsExcluding(button);
    // A tab's first opening builds its view and reads its pictures (loading the picture
    // formats' plugins): what that freed, and the loader's tables the plugins' loads read,
    // go back once the person has stopped switching.
    VQX3HeapRelease::releaseSoon();
}

// The member pointer names the base class method, but the call through it is virtual and reaches
// the delegate's override. The other actions work the same way.
void VQX3MainWindowTabBarViewController::joinMeetingAction() {
    tabClicked(m_joinMeetingButton, &VQX3MainWindowTabBarViewControllerDelegate::joinMeetingTabClicked);
}
void VQX3MainWindowTabBarViewController::homeAction() {
    tabClicked(m_homeButton, &VQX3MainWindowTabBarViewControllerDelegate::homeTabClicked);
}
void VQX3MainWindowTabBarViewController::favoriteAction() {
    tabClicked(m_favoritesButton, &VQX3MainWindowTabBarViewControllerDelegate::favoritesTabClicked);
}
void VQX3MainWindowTabBarViewController::contactsAction() {
    tabClicked(m_contactsButton, &VQX3MainWindowTabBarViewControllerDelegate::contactsTabClicked);
}
void VQX3MainWindowTabBarViewController::historyAction() {
    tabClicked(m_historyButton, &VQX3MainWindowTabBarViewControllerDelegate::historyTabClicked);
}
void VQX3MainWindowTabBarViewController::calendarAction() {
    tabClicked(m_calendarButton, &VQX3MainWindowTabBarViewControllerDelegate::calendarTabClicked);
}
void VQX3MainWindowTabBarViewController::imAction() {
    tabClicked(m_imButton, &VQX3MainWindowTabBarViewControllerDelegate::imTabClicked);
}

// Applies the rules for the current mode, asking for all inputs afresh on each call. Each case
// sets only the containers it names and leaves the rest as they are; the history tab is named by
// none.
void VQX3MainWindowTabBarViewController::updateButtonsVisibility() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("updateButtonsVisibility"));
    const bool enabled = VQX3MainWindowServices::cloudEnabled();
    const bool exists = VQX3MainWindowServices::cloudAccountExists();
    const VQXLApplicationMode mode = VQX3MainWindowServices::applicationMode();
    auto& hosts = VQX3MainWindowHosts::contactsAndDevices();
    const bool favoritesAllowed = hosts.favoriteContactsAllowed();
    const bool messaging = hosts.anyMessagingProviderEnabled();
    switch (mode) {
    case VQXLApplicationMode::Guest:
        m_homeButtonView->setHidden(true);
        m_favoritesButtonView->setHidden(true);
        m_contactsButtonView->setHidden(true);
        m_calendarButtonView->setHidden(true);
        m_imButtonView->setHidden(true);
        break;
    // The conditions differ per tab. With an account that exists but is not enabled, and a
    // messaging provider enabled, favorites and contacts are hidden while messaging is shown.
    case VQXLApplicationMode::NamedMeetingOnly:
        m_joinMeetingButtonView->setHidden(true);
        m_favoritesButtonView->setHidden(!(favoritesAllowed && enabled && exists));
        m_contactsButtonView->setHidden(!(enabled && exists));
        m_imButtonView->setHidden(!(exists && messaging));
        break;
    // The cloud account plays no part here: favorites depend on the contact host alone and
    // messaging on the providers alone.
    case VQXLApplicationMode::Full:
        m_joinMeetingButtonView->setHidden(true);
        m_favoritesButtonView->setHidden(!favoritesAllowed);
        m_imButtonView->setHidden(!messaging);
        break;
    }
}

QStringList VQX3MainWindowTabBarViewController::visibleTabNames() const {
    QStringList names;
    for (QWidget* tab : {m_joinMeetingButtonView, m_homeButtonView, m_favoritesButtonView, m_contactsButtonView,
                         m_historyButtonView, m_calendarButtonView, m_imButtonView}) {
        // isHidden looks at the tab's own flag, whereas isVisible is also false while a parent is
        // hidden, so hiding the window does not empty the list.
        if (!tab->isHidden()) {
            names << tab->objectName();
        }
    }
    return names;
}

// Without the service the count is ignored, and the tab explains itself through its tooltip. With
// it, the error texts are cleared and the count decides about the badge.
void VQX3MainWindowTabBarViewController::showBagdeWithConversationNumber(qint64 count, bool available) {
    // The tooltip tells of the messaging service; the tab keeps its name for screen
    // readers, which read the tooltip as its description.
    const QString name =
        VQX3LocalizedString("VQX3MainWindowController.tabBar.qib.tooltip.open", "Open Conversation list").mid(5);
    if (!available) {
        m_conversationBadgeView->hide();
        m_unreadedConversationLabel->hide();
        // An enabled provider means the service has a problem; with none enabled, messaging is
        // simply turned off.
        m_imButton->setToolTip(
            VQX3MainWindowHosts::contactsAndDevices().anyMessagingProviderEnabled()
                ? VQX3LocalizedString("VQX3QIBToolTipErrorDescriptionMainWindow",
                                      "There is a problem \nwith messaging service")
                : VQX3LocalizedString("VQX3QIBIsDisabledDescriptionRow", "Multimedia Messaging is disabled"));
        m_imButton->setAccessibleName(name);
        // simplified() turns the line break and the space before it into one space, giving "There
        // is a problem with messaging service" for a screen reader.
        m_imButton->setAccessibleDescription(m_imButton->toolTip().simplified());
        return;
    }
    m_badgeImageView->setPixmap(
        QPixmap::fromImage(VQX3MainWindowImages::imageNamed(QStringLiteral("main-tab-badge")), Qt::AutoColor));
    // Removes the error text that an earlier call without the service may have left behind.
    m_imButton->setToolTip(QString());
    m_imButton->setAccessibleName(name);
    m_imButton->setAccessibleDescription(QString());
    // The label is switched as well as the badge, because the branch above hides it explicitly and
    // showing its parent alone would not bring it back.
    m_conversationBadgeView->setHidden(count == 0);
    m_unreadedConversationLabel->setHidden(count == 0);
    if (count > 0) {
        m_unreadedConversationLabel->setText(QString::number(count));
    }
}

// Zero and negative counts both hide the badge. The label then keeps its old text, which is
// replaced before the badge shows again.
void VQX3MainWindowTabBarViewController::showBadgeWithMissedCallsNumber(qint64 count) {
    if (count < 1) {
        m_missedCallsBadgeView->hide();
        return;
    }
    m_missedCallsLabel->setText(QString::number(count));
    m_missedCallsBadgeView->show();
    m_missedCallsLabel->show();
    // Puts the badge above its siblings in the history tab, so the button cannot cover it.
    m_missedCallsBadgeView->raise();
}

// The constructor marks the bar as opaque, so Qt does not clear the background first. This fill
// must cover the whole rectangle, or stale pixels would remain.
void VQX3MainWindowTabBarViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
}
