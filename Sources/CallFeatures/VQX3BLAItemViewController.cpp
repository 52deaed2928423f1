/*
 * Draws one bridged line and keeps it current. The constructor builds the header and the call
 * list, connects the buttons, subscribes to notifications and then fills everything in once; after
 * that, notifications, clicks and pointer events drive the updates. Owner data flows from
 * VQX3BLAOwnerServices into the header, and calls flow from the session's call session manager
 * through sessionBelongsToGroup into m_calls, from which the call views, the count text and the
 * height are derived. A change of height goes through updateContentViewSize, which hands the
 * resizing to the delegate when there is one. Clicks in the call views come back through the
 * perform methods, which act on the call session and leave the list to the notifications.
 */
#include "VQX3BLAItemViewController.h"

#include "VQX3BLAOwnerServices.h"
#include "VQX3FeaturePictures.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXLineAppearance.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3LineAppearanceGroup.h"
#include "Sources/CallFeatures/VQX3CallFeaturesSession.h"
#include "Sources/Core/VQX3ContactNotifications.h"
#include "Sources/Core/VQX3MessagingNotifications.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3StatefulIconMenuItemView.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

QColor blaRowColor(const QString& key) { return VQX3ColorExtension::colorForKeyPath(key); }
QImage blaRowPicture(const QString& name) { return VQX3ToolkitImages::imageNamed(name); }
QIcon blaRowIcon(const QString& name) { return QIcon(QPixmap::fromImage(blaRowPicture(name))); }

// Both values are used twice, to lay out the options and to work out the container's width in
// updateOptionsContainerWidth, so the layout and the width change together.
constexpr int BLAOptionButtonWidth = 18;
constexpr int BLAOptionButtonGap = 5;

} // namespace

// Session and group must not be null, since both are used without a check, while the delegate may
// be. The widgets have to exist before the last three steps, which write into them. A delegate
// hears its first size request from inside this constructor, before its caller holds the pointer
// to the new row.
VQX3BLAItemViewController::VQX3BLAItemViewController(std::shared_ptr<VQX3CallFeaturesSession> session,
                                                     std::shared_ptr<VQX3LineAppearanceGroup> group,
                                                     VQX3BLAItemViewControllerDelegate* delegate, QWidget* parent)
    : QWidget(parent), m_session(std::move(session)), m_group(std::move(group)), m_delegate(delegate) {
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationBLARowIdentifier);
    setAccessibleName(m_group->lineOwnerAddress());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildHeader(column);
    buildCallsView(column);
    connectButtons();
    observeNotifications();
    // Called directly because setHover(false) would return early: m_hover already starts as false.
    applyHighlight();
    updateLineOwnerData();
    // Forced because m_calls starts empty: for a line without calls the plain update would find no
    // change and leave the "Idle" text and the row's height unset.
    updateCallListWithForceUpdate(true);
}

// The line owner's presence, name and call count, the options shown on hover and the
// disclosure button.
void VQX3BLAItemViewController::buildHeader(QVBoxLayout* column) {
    m_topSeparatorView = new QWidget(this);
    m_topSeparatorView->setFixedHeight(1);
    // A plain child widget does not paint its own palette background by default, so without this
    // the separator's colour would not show.
    m_topSeparatorView->setAutoFillBackground(true);
    QPalette line = m_topSeparatorView->palette();
    line.setColor(QPalette::Window, blaRowColor(QStringLiteral("VQX3FeaturesManagerSeparatorLineColor")));
    m_topSeparatorView->setPalette(line);
    column->addWidget(m_topSeparatorView);
    m_headerView = new QWidget(this);
    m_headerView->setObjectName(VQX3AutomationBLARowHeaderIdentifier);
    // The line above the row and the header make up its 39 points.
    m_headerView->setFixedHeight(HeaderHeight - 1);
    m_headerView->setAttribute(Qt::WA_Hover);
    // The header is a plain QWidget, so its enter, leave and context menu events are handled in
    // eventFilter. Moving the pointer onto a button inside the header does not count as leaving
    // it, so the options stay open while they are being used.
    m_headerView->installEventFilter(this);
    auto* row = new QHBoxLayout(m_headerView);
    row->setContentsMargins(6, 0, 8, 0);
    row->setSpacing(4);
    QFont small = font();
    small.setPixelSize(VQX3FontExtension::scaledPixelSize(11));
    m_presenceImageView = new VQX3ImageView(m_headerView);
    m_presenceImageView->setObjectName(VQX3AutomationBLARowPresenceIdentifier);
    m_presenceImageView->setFixedSize(14, 14);
    row->addWidget(m_presenceImageView);
    m_nameTitleField = new VQX3TextLabel(QString(), m_headerView);
    m_nameTitleField->setObjectName(VQX3AutomationBLARowNameIdentifier);
    m_nameTitleField->setFont(small);
    // The stretch gives the name all the spare width, which keeps the count, the options and the
    // toggle at the right edge. When the options open, the name gives up the space.
    row->addWidget(m_nameTitleField, 1);
    m_callCountTextField = new VQX3TextLabel(QString(), m_headerView);
    m_callCountTextField->setObjectName(VQX3AutomationBLARowCallCountIdentifier);
    m_callCountTextField->setFont(small);
    row->addWidget(m_callCountTextField);

    m_optionsContainerView = new QWidget(m_headerView);
    m_optionsContainerView->setObjectName(VQX3AutomationBLARowOptionsIdentifier);
    // The options are concealed by a width of zero and not by hiding the buttons. The
    // start-conversation button's own visibility is thus free to say whether messaging is offered
    // at all.
    m_optionsContainerView->setFixedWidth(0);
    auto* options = new QHBoxLayout(m_optionsContainerView);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(0);
    m_startConversationButton = new VQX3HoverButton(m_optionsContainerView);
    m_startConversationButton->setObjectName(VQX3AutomationBLARowStartConversationButtonIdentifier);
    m_startConversationButton->setAccessibleName(VQX3LocalizedString("VQX3BLAStartConversation", "Start Conversation"));
    m_startConversationButton->setNormalImage(blaRowPicture(QStringLiteral("bla-start-conversation-n")));
    m_startConversationButton->setHoverImage(blaRowPicture(QStringLiteral("bla-start-conversation-h")));
    m_startConversationButton->setFixedSize(BLAOptionButtonWidth, BLAOptionButtonWidth);
    options->addWidget(m_startConversationButton);
    // This gap is a layout item of its own and stays when the start-conversation button is hidden.
    // That is why the narrow width in updateOptionsContainerWidth still counts one gap.
    options->addSpacing(BLAOptionButtonGap);
    m_moreOptionsButton = new VQX3HoverButton(m_optionsContainerView);
    m_moreOptionsButton->setObjectName(VQX3AutomationBLARowMoreOptionsButtonIdentifier);
    m_moreOptionsButton->setAccessibleName(VQX3LocalizedString("VQX3BLAMoreOptions", "More Options"));
    m_moreOptionsButton->setNormalImage(blaRowPicture(QStringLiteral("bla-more-actions-n")));
    m_moreOptionsButton->setHoverImage(blaRowPicture(QStringLiteral("bla-more-actions-h")));
    m_moreOptionsButton->setFixedSize(BLAOptionButtonWidth, BLAOptionButtonWidth);
    options->addWidget(m_moreOptionsButton);
    row->addWidget(m_optionsContainerView);

    m_toggleButton = new VQX3ToggleButton(m_headerView);
    m_toggleButton->setObjectName(VQX3AutomationBLARowToggleButtonIdentifier);
    m_toggleButton->setAccessibleName(VQX3LocalizedString("VQX3BLAShowCalls", "Show Calls"));
    m_toggleButton->setNormalImage(blaRowPicture(QStringLiteral("features-manager-disclosure-closed-n")));
    m_toggleButton->setAlternateNormalImage(blaRowPicture(QStringLiteral("features-manager-disclosure-opened-n")));
    m_toggleButton->setHoverImage(blaRowPicture(QStringLiteral("features-manager-disclosure-closed-h")));
    m_toggleButton->setAlternateHoverImage(blaRowPicture(QStringLiteral("features-manager-disclosure-opened-h")));
    m_toggleButton->setFixedSize(16, 16);
    // The button's state is the reverse of m_disclosed: on means the calls are showing. The row
    // starts open, so it starts on, and toggleCallStack keeps the two opposite.
    m_toggleButton->setState(true);
    row->addWidget(m_toggleButton);
    column->addWidget(m_headerView);
}

// The list starts empty; updateCallListWithForceUpdate fills m_callsLayout, and
// updateContentViewSize sets the height of m_callsView and shows or hides the separator.
void VQX3BLAItemViewController::buildCallsView(QVBoxLayout* column) {
    m_callsSeparatorView = new QWidget(this);
    m_callsSeparatorView->setFixedHeight(1);
    m_callsSeparatorView->setAutoFillBackground(true);
    QPalette line = m_callsSeparatorView->palette();
    line.setColor(QPalette::Window, blaRowColor(QStringLiteral("VQX3FeaturesManagerSeparatorLineColor")));
    m_callsSeparatorView->setPalette(line);
    column->addWidget(m_callsSeparatorView);
    m_callsView = new QWidget(this);
    m_callsView->setObjectName(VQX3AutomationBLARowCallsIdentifier);
    m_callsLayout = new QVBoxLayout(m_callsView);
    m_callsLayout->setContentsMargins(0, 0, 0, 0);
    m_callsLayout->setSpacing(0);
    column->addWidget(m_callsView);
    // Takes up any slack below the calls, so the header stays at the top if the row is for a while
    // taller than its content.
    column->addStretch(1);
}

// The row is the context object of each connection, so Qt drops the connection when the row goes
// and the captured pointer is not used after that.
void VQX3BLAItemViewController::connectButtons() {
    connect(m_startConversationButton, &QAbstractButton::clicked, this, [this] { startConversation(); });
    connect(m_moreOptionsButton, &QAbstractButton::clicked, this, [this] { showMoreOptions(); });
    connect(m_toggleButton, &QAbstractButton::clicked, this, [this] { toggleCallStack(); });
}

// The notifications are not filtered by owner or call: each row reads its own data again whichever
// contact or call caused them. They fall into three groups, each with the smallest refresh that
// covers it.
void VQX3BLAItemViewController::observeNotifications() {
    QPointer<VQX3BLAItemViewController> self(this);
    auto& center = NotificationCenter::defaultCenter();
    // The handler gets the row as an argument and captures nothing. The guarded pointer is checked
    // at delivery, so a notification that arrives after the row has been destroyed does nothing.
    const auto observe = [&](const QString& name, std::function<void(VQX3BLAItemViewController&)> handler) {
        m_tokens.push_back(center.addObserver(name, [self, handler](const Notification&) {
            if (self) {
                handler(*self);
            }
        }));
    };
    for (const QString& name : {VQX3MessagingServiceDidChangeCapabilitiesNotification,
                                VQX3ContactsManagerDidValidateContactsMessagingAddressesNotification}) {
        observe(name, [](VQX3BLAItemViewController& row) { row.updateStartConversationButton(); });
    }
    // A contact or presence change can alter the name, the picture and the messaging address, so
    // the whole owner part is read again; that also refreshes the start-conversation button.
    for (const QString& name : {VQX3ContactReloadedNotification, VQX3NotificationContactPresenceLoaded}) {
        observe(name, [](VQX3BLAItemViewController& row) { row.updateLineOwnerData(); });
    }
    // These use the unforced update, so several notifications about one call rebuild the views
    // only when the list of calls really differs.
    for (const QString& name : {VQX3CallDidEndNotification, VQX3CallSessionManagerDidCreateCallNotification,
                                VQX3IncomingCall, VQX3CallDidStartNotification}) {
        observe(name, [](VQX3BLAItemViewController& row) { row.updateLineAppearanceCalls(); });
    }
}

// Nothing is deleted by hand: the widgets and both menus are children of the row in Qt's object
// tree and go with it.
VQX3BLAItemViewController::~VQX3BLAItemViewController() = default;

// m_disclosed is true when the list is collapsed, against what the word suggests. With two calls
// an open row is 39 plus twice VQX3BLACallView::RowHeight, and a collapsed one is 39.
double VQX3BLAItemViewController::contentViewHeight() const {
    return m_disclosed ? HeaderHeight : HeaderHeight + callsTableViewHeight();
}

// Both tests have to pass: a call with the right owner is still refused when its appearance id is
// not in the group. Null appearances are skipped, and a group without appearances matches no call.
bool VQX3BLAItemViewController::sessionBelongsToGroup(const VQX3CallSession& session,
                                                      const VQX3LineAppearanceGroup& group) {
    if (VQX3CallSessionManager::normalizedOwnerNumber(session.identity().lineAppearanceOwnerAddress()) !=
        VQX3CallSessionManager::normalizedOwnerNumber(group.lineOwnerAddress())) {
        return false;
    }
    for (const auto& appearance : group.lineAppearances()) {
        if (appearance && appearance->lineId() == session.identity().lineAppearanceId()) {
            return true;
        }
    }
    return false;
}

// Collects the line's calls in the manager's sorted order and rebuilds the views from them.
// Without a manager the list is empty and the line reads as idle. Returns false when nothing was
// rebuilt.
bool VQX3BLAItemViewController::updateCallListWithForceUpdate(bool force) {
    QList<std::shared_ptr<VQX3CallSession>> calls;
    if (auto manager = m_session->callSessionManager()) {
        for (const auto& session : manager->sortedCallSessions()) {
            // Calls without a line owner are dropped before the comparison, so an empty address is
            // not matched against the group's.
            if (session && !session->identity().lineAppearanceOwnerAddress().isEmpty() &&
                sessionBelongsToGroup(*session, *m_group)) {
                calls << session;
            }
        }
    }
    // The lists compare by session pointer and position. A call that only changes its state
    // therefore keeps its view, while a new order of the same calls rebuilds them all.
    if (!force && calls == m_calls) {
        return false;
    }
    for (auto* view : std::as_const(m_callViews)) {
        // Deletion is deferred because this can run while a view is still handling its click, for
        // instance when ending a call sends its notification straight away. The view is hidden
        // first, so that it takes no room beside its replacement until the event loop deletes it.
        view->hide();
        view->deleteLater();
    }
    m_callViews.clear();
    m_calls = calls;
    for (const auto& session : std::as_const(m_calls)) {
        // The row is passed as the view's delegate, which brings its button clicks to the two
        // perform methods; the parent that owns the view is m_callsView.
        auto* view = new VQX3BLACallView(session, this, m_callsView);
        m_callsLayout->addWidget(view);
        m_callViews << view;
    }
    // No calls give "Idle", one gives "1 Call" and three give "3 Calls", before localisation.
    const auto count = qulonglong(m_calls.size());
    m_callCountTextField->setText(count == 0 ? VQX3LocalizedString("VQX3BLAIdle", "Idle")
                                  : count == 1
                                      ? cocoaFormat(VQX3LocalizedString("VQX3BLASingleCall", "%lu Call"), count)
                                      : cocoaFormat(VQX3LocalizedString("VQX3BLAMultipleCalls", "%lu Calls"), count));
    // Has to follow the assignment to m_calls, because the height is worked out from its size.
    updateContentViewSize();
    return true;
}

// Reads the owner's contact again and stores m_hasContact first, since the name, the presence and
// the start-conversation button all depend on it.
void VQX3BLAItemViewController::updateLineOwnerData() {
    auto& services = VQX3BLAOwnerServices::owner();
    const QString owner = m_group->lineOwnerAddress();
    m_hasContact = services.hasContact(owner);
    const QString display = m_hasContact ? services.displayName(owner) : QString();
    // The contact's display name comes first, then the owner's address. A null address becomes an
    // empty string that is not null.
    m_nameTitleField->setText(!display.isEmpty() ? display : owner.isNull() ? QStringLiteral("") : owner);
    m_presenceImageName = m_hasContact ? services.presenceImageName(owner) : QString();
    if (m_presenceImageName.isEmpty()) {
        m_presenceImageName = QStringLiteral("presence-out-of-office-offline");
    }
    // A picture from the services takes precedence over the named one. m_presenceImageName is kept
    // either way, so presenceImageName() can name a different picture from the one on screen.
    const std::optional<QImage> picture = services.presenceImage(owner);
    m_presenceImageView->setImage(picture ? *picture : VQX3FeaturePictures::imageNamed(m_presenceImageName));
    updateStartConversationButton();
}

// Showing and enabling are separate decisions. One enabled messaging provider is enough to show
// the button, but a click also needs a contact with a default address and a messaging service that
// is available. With a provider enabled and the service unavailable, the button shows greyed out
// and its tooltip gives the reason.
void VQX3BLAItemViewController::updateStartConversationButton() {
    auto& services = VQX3BLAOwnerServices::owner();
    const QString owner = m_group->lineOwnerAddress();
    const bool available = services.isMessagingAvailable();
    const bool hasAddress = m_hasContact && !services.defaultMessagingAddress(owner).isEmpty();
    m_startConversationButton->setEnabled(hasAddress && available);
    const bool shown = services.isAnyMessagingProviderEnabled();
    m_startConversationButton->setVisible(shown);
    m_startConversationButton->setToolTip(startConversationTooltip());
    // The visibility may just have changed, and an open container has to be widened or narrowed to
    // match.
    updateOptionsContainerWidth();
}

// The service is asked first: when it is available, the tooltip is the address or the lack of one.
// Only when it is not does the text tell a service problem from messaging being switched off.
QString VQX3BLAItemViewController::startConversationTooltip() const {
    auto& services = VQX3BLAOwnerServices::owner();
    if (services.isMessagingAvailable()) {
        const QString address =
            m_hasContact ? services.defaultMessagingAddress(m_group->lineOwnerAddress()) : QString();
        return !address.isEmpty() ? address
                                  : VQX3LocalizedString("VQX3QIBToolTipErrorDescriptionWrongContact",
                                                        "Contact does not have a messaging address");
    }
    if (services.isAnyMessagingProviderEnabled()) {
        return VQX3LocalizedString("VQX3QIBToolTipErrorDescriptionMainWindow",
                                   "There is a problem \nwith messaging service");
    }
    return VQX3LocalizedString("VQX3QIBIsDisabledDescriptionRow", "Multimedia Messaging is disabled");
}

void VQX3BLAItemViewController::updateOptionsContainerWidth() {
    int width = 0;
    if (m_hover) {
        // isVisibleTo asks whether the button would show if its container did, so the answer holds
        // even while the row itself is not on screen. With both buttons the width is 2 * 18 + 2 *
        // 5 = 46, and with more-options alone it is 18 + 5 = 23.
        width = m_startConversationButton->isVisibleTo(m_optionsContainerView)
                    ? 2 * BLAOptionButtonWidth + 2 * BLAOptionButtonGap
                    : BLAOptionButtonWidth + BLAOptionButtonGap;
    }
    m_optionsContainerView->setFixedWidth(width);
}

void VQX3BLAItemViewController::setHover(bool hover) {
    if (m_hover == hover) {
        return;
    }
    m_hover = hover;
    applyHighlight();
}

void VQX3BLAItemViewController::applyHighlight() {
    m_nameTitleField->setTextColor(
        blaRowColor(m_hover ? QStringLiteral("VQX3MidOrange") : QStringLiteral("VQX3White")));
    m_callCountTextField->setTextColor(blaRowColor(m_hover ? QStringLiteral("VQX3MidOrange")
                                                           : QStringLiteral("VQX3FeaturesManagerSeparatorLineColor")));
    updateOptionsContainerWidth();
}

// The flag is flipped first, because the toggle's picture and the new height are both taken from
// it.
void VQX3BLAItemViewController::toggleCallStack() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("toggleCallStack:"));
    m_disclosed = !m_disclosed;
    m_toggleButton->setState(!m_disclosed);
    updateContentViewSize();
}

// The separator changes at once, but the heights change only when the delegate runs the update it
// is given. A delegate that did not run it would leave the row at its old size.
void VQX3BLAItemViewController::updateContentViewSize() {
    m_callsSeparatorView->setVisible(!m_disclosed && !m_calls.isEmpty());
    QPointer<VQX3BLAItemViewController> self(this);
    // The delegate may keep this function and run it later, so it holds a guarded pointer and
    // reads the state when it runs. If the row was toggled again in between, the latest state is
    // the one applied.
    const auto update = [self] {
        if (self) {
            self->m_callsView->setFixedHeight(self->m_disclosed ? 0 : int(self->callsTableViewHeight()));
            self->m_callsView->setVisible(!self->m_disclosed);
            self->setFixedHeight(int(self->contentViewHeight()));
        }
    };
    if (m_delegate) {
        m_delegate->requestContentViewSizeUpdateWithAdditionalSizeUpdate(update);
    } else {
        update();
    }
}

void VQX3BLAItemViewController::startConversation() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("startConversation:"));
    const QString owner = m_group->lineOwnerAddress();
    // A refusal is only logged; the row shows the user nothing.
    if (!VQX3BLAOwnerServices::owner().startConversation(owner)) {
        VQX3Log::error("[%@] Can not start messaging with contact '%@' as it does not have an available messaging "
                       "provider for its default address!. { Called from: %@ }",
                       ClassName, owner, ClassName);
    }
}

// The icon is a base name: "bla-call" loads "bla-call-n" for the normal look and "bla-call-h" for
// the hover look. The menu owns the entry and the entry owns its view, so deleting the menu frees
// all three.
QAction* VQX3BLAItemViewController::addMenuEntry(QMenu* menu, const QString& title, const QString& icon) {
    auto* entry = new QWidgetAction(menu);
    entry->setText(title);
    entry->setIcon(blaRowIcon(icon + QStringLiteral("-n")));
    auto* view = new VQX3StatefulIconMenuItemView(title, blaRowPicture(icon + QStringLiteral("-n")),
                                                  blaRowPicture(icon + QStringLiteral("-h")), m_menuItemViewDelegate);
    entry->setDefaultWidget(view);
    // The entry's enabled look is the item's.
    connect(entry, &QAction::enabledChanged, view, &VQX3StatefulIconMenuItemView::setEnabled);
    menu->addAction(entry);
    return entry;
}

void VQX3BLAItemViewController::showMoreOptions() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("showMoreOptions:"));
    // The menu is built anew for each click, so its entry reflects the contact as it is now. The
    // previous menu is deleted here and not on closing, which keeps moreOptionsMenu() valid in
    // between.
    delete m_moreOptionsMenu;
    m_moreOptionsMenu = new QMenu(this);
    m_moreOptionsMenu->setObjectName(VQX3AutomationBLARowMoreOptionsMenuIdentifier);
    // The entry is enabled or disabled only after addMenuEntry has connected it to its view; a
    // change made earlier would not reach the view's look.
    QAction* details =
        addMenuEntry(m_moreOptionsMenu, VQX3LocalizedString("VQX3BLAContactDetails", "View Contact Details"),
                     QStringLiteral("bla-contact-details"));
    details->setObjectName(VQX3AutomationBLAContactDetailsItemIdentifier);
    // Enabled with a contact and a place that shows its details.
    details->setEnabled(m_hasContact && VQX3BLAOwnerServices::contactDetails());
    connect(details, &QAction::triggered, this, [this] {
        VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("showContactDetails"));
        if (m_delegate) {
            m_delegate->showContactDetailsForOwner(m_group->lineOwnerAddress());
        }
    });
    // popup() returns at once, so the menu has to outlive this call as a member. For the 18 by 18
    // button the offset is (-18, 18): just below it and one button width to the left.
    m_moreOptionsMenu->popup(
        m_moreOptionsButton->mapToGlobal(QPoint(-m_moreOptionsButton->width(), m_moreOptionsButton->height())));
}

void VQX3BLAItemViewController::showCallAsMenu() {
    delete m_callAsMenu;
    m_callAsMenu = new QMenu(this);
    m_callAsMenu->setObjectName(VQX3AutomationBLARowCallAsMenuIdentifier);
    QAction* once = addMenuEntry(m_callAsMenu, VQX3LocalizedString("VQX3BLACallAsOnce", "Call as... (One-time only)"),
                                 QStringLiteral("bla-call"));
    once->setObjectName(VQX3AutomationBLACallAsOnceItemIdentifier);
    // The row keeps no state for the choice: it passes its group to the delegate, and without a
    // delegate the click does nothing.
    connect(once, &QAction::triggered, this, [this] {
        VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("callAsOnce"));
        if (m_delegate) {
            m_delegate->setTemporaryLineAppearanceGroup(m_group);
        }
    });
    // Opens at the header's top left corner wherever in the header the right click fell.
    m_callAsMenu->popup(m_headerView->mapToGlobal(QPoint(0, 0)));
}

// Only the four states listed have a primary action; others are logged and ignored. A remote call
// is joined whatever its state, so that test comes first. Otherwise an alerting or ignored call is
// answered, and an established or held one is ended.
void VQX3BLAItemViewController::performPrimaryCallActionForCallSession(
    const std::shared_ptr<VQX3CallSession>& session) {
    const KXCallState state = session ? session->callState() : KXCallState(0);
    switch (state) {
    case KXCallState::Alerting:
    case KXCallState::Ignored:
    case KXCallState::Established:
    case KXCallState::Held:
        break;
    default:
        VQX3Log::error("[%@] Call appearance primary action button clicked for an incorrect call state '%lu'. { Called "
                       "from: %@ }",
                       ClassName, qulonglong(state), ClassName);
        return;
    }
    if (session->callIsRemote()) {
        session->joinCall();
    } else if (state == KXCallState::Alerting || state == KXCallState::Ignored) {
        session->acceptAudioCall();
    } else {
        session->endCall();
    }
}

// The secondary action exists only for a held call, which it resumes. Ending a held call is the
// primary action.
void VQX3BLAItemViewController::performSecondaryCallActionForCallSession(
    const std::shared_ptr<VQX3CallSession>& session) {
    const KXCallState state = session ? session->callState() : KXCallState(0);
    if (state != KXCallState::Held) {
        VQX3Log::error("[%@] Call appearance secondary action button clicked for an incorrect call state '%lu'. { "
                       "Called from: %@ }",
                       ClassName, qulonglong(state), ClassName);
        return;
    }
    session->unholdCall();
}

// Enter and leave are noted and passed on, so the header still handles them as usual.
bool VQX3BLAItemViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_headerView) {
        switch (event->type()) {
        case QEvent::Enter:
            setHover(true);
            break;
        case QEvent::Leave:
            setHover(false);
            break;
        case QEvent::ContextMenu:
            showCallAsMenu();
            // The event counts as handled here, which stops it from reaching the header and from
            // opening another context menu further up.
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
