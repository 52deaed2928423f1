/*
 * Shows the details of the user's selected meeting room and lets the user switch rooms or join the
 * one shown. The portal manager holds the selection: picking a room in the menu only sets it
 * there, and the manager's notification leads back to the method that rereads the room and
 * rebuilds the detail lines. Joining uses the room stored by that last refresh, with options from
 * the join panel, and goes through the default dialer. A small item widget draws each detail as a
 * title over a value, which can be a link.
 */
#include "VQX3VerdakMyMeetingDetailsViewController.h"

#include "VQX3MeetingsTheme.h"
#include "VQX3VerdakJoinMeetingActionViewController.h"
#include "VQX3VerdakOwnRoom.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Portal/KXVirtualRoom.h"
#include "Sources/CallHistory/VQX3CallHistorySession.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/Meetings/VQX3UnifiedPortalManager.h"
#include "Sources/Meetings/VQX3VerdakDialer.h"
#include "Sources/Toolkit/VQX3StatefulIconMenuItemView.h"

#include <QMenu>
#include <QWidgetAction>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// The value becomes a link only if the caller asks for one and the text is a valid http or https
// URL. In all other cases it is plain text that cannot be selected.
VQX3VirtualRoomInfoItemView::VQX3VirtualRoomInfoItemView(const QString& title, const QString& description,
                                                         bool transformDescriptionToHyperlink, QWidget* parent)
    : QWidget(parent) {
    const QFont font = VQX3MeetingsTheme::font("VQX3DefaultFontName", "VQX3DefaultLargeFontSize");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_title = new QLabel(title, this);
    m_title->setFont(font);
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, VQX3MeetingsTheme::color("VQX3MidGray"));
    m_title->setPalette(titlePalette);
    m_value = new QLabel(this);
    m_value->setFont(font);
    m_value->setWordWrap(true);
    m_value->setAccessibleName(title);
    const QUrl url(description);
    if (transformDescriptionToHyperlink && url.isValid() &&
        (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))) {
        m_value->setTextFormat(Qt::RichText);
        // Both strings are HTML-escaped because the label renders rich text; an ampersand in the
        // address, for instance, becomes an entity. Passing them in one arg call matters as well:
        // both are inserted in a single pass, so a percent escape such as %20 in the URL is not
        // mistaken for a place marker.
        m_value->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                             .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), description.toHtmlEscaped()));
        m_value->setTextInteractionFlags(Qt::TextBrowserInteraction);
        // QLabel emits linkActivated only while it does not open external links itself, which is
        // its default. This way the application's link host decides how the address is opened.
        connect(m_value, &QLabel::linkActivated, this,
                [](const QString& link) { VQX3MainWindowHosts::links().openURL(QUrl(link)); });
    } else {
        // Plain format keeps any markup in the value from being interpreted.
        m_value->setTextFormat(Qt::PlainText);
        // A value that was meant to be a link but is no http or https URL is left blank and not
        // shown as dead text.
        m_value->setText(transformDescriptionToHyperlink ? QString() : description);
        // Only the address is selectable; the plain value is not.
        m_value->setTextInteractionFlags(Qt::NoTextInteraction);
    }
    column->addWidget(m_title, 0, Qt::AlignLeft);
    column->addWidget(m_value);
}

// The button, the stack layout and the join panel have to exist before the closing
// updateSelectedVirtualRoom call, which writes to the button and inserts into the stack. The
// session is dereferenced there without a check and must not be null.
VQX3VerdakMyMeetingDetailsViewController::VQX3VerdakMyMeetingDetailsViewController(
    std::shared_ptr<VQX3CallHistorySession> session, QWidget* parent)
    : VQX3NavigatingViewController(parent), m_session(std::move(session)) {
    setObjectName(VQX3AutomationVerdakMyMeetingDetailsViewControllerIdentifier);
    setWindowTitle(VQX3LocalizedString("VQX3MyMeetingDetails", "My Meeting Details"));
    setAccessibleName(windowTitle());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 8, 14, 8);
    column->setSpacing(12);
    m_selectRoomButton = new QPushButton(this);
    m_selectRoomButton->setObjectName(VQX3AutomationSelectRoomButtonIdentifier);
    m_selectRoomButton->setFlat(true);
    m_selectRoomButton->setFont(VQX3MeetingsTheme::font("VQX3DefaultFontName", "VQX3MainWindowTitleFontSize"));
    m_selectRoomButton->setAccessibleDescription(VQX3LocalizedString("VQX3SelectMeetingRoom", "Choose a meeting room"));
    connect(m_selectRoomButton, &QPushButton::clicked, this,
            &VQX3VerdakMyMeetingDetailsViewController::showVirtualRoomSelectionMenu);
    column->addWidget(m_selectRoomButton, 0, Qt::AlignLeft);
    // Holds just the detail lines, so they can be removed and inserted again without touching the
    // button above or the join panel below.
    m_stackView = new QVBoxLayout;
    m_stackView->setSpacing(8);
    column->addLayout(m_stackView);
    m_joinMeetingController = new VQX3VerdakJoinMeetingActionViewController(m_session, this, this);
    // The own room needs nothing typed: joining stays possible.
    m_joinMeetingController->setJoinMeetingAllowed(true);
    column->addWidget(m_joinMeetingController);
    column->addStretch(1);
    // Brings in selections made anywhere, including those made through this screen's own menu.
    m_roomToken = NotificationCenter::defaultCenter().addObserver(
        VQX3UnifiedPortalManagerDidChangeSelectedVirtualRoomNotification,
        [this](const Notification&) { updateSelectedVirtualRoom(); }, this);
    updateSelectedVirtualRoom();
}

VQX3VerdakMyMeetingDetailsViewController::~VQX3VerdakMyMeetingDetailsViewController() = default;

std::shared_ptr<VQX3VerdakMeetingInfo>
VQX3VerdakMyMeetingDetailsViewController::controllerDidRequestJoinMeetingInPresentationOnlyMode(
    VQX3VerdakJoinMeetingActionViewController*, bool presentationOnlyMode, const QString& callbackNumber,
    std::function<void()> completionHandler) {
    return requestJoin(presentationOnlyMode, callbackNumber, std::move(completionHandler));
}

// Rereads the selection from the portal manager and rebuilds what depends on it. A room named
// "Team" with number 6001 gives the button text and two detail lines; the same room without a
// number gives the button alone; no room gives neither.
void VQX3VerdakMyMeetingDetailsViewController::updateSelectedVirtualRoom() {
    const auto portal = VQX3UnifiedPortalManager::ofSession(*m_session);
    m_selectedVirtualRoom = portal ? portal->selectedVirtualRoom() : nullptr;
    const QString name = m_selectedVirtualRoom ? m_selectedVirtualRoom->roomName() : QString();
    m_selectRoomButton->setText(name);
    m_selectRoomButton->setAccessibleName(name);
    m_selectRoomButton->setVisible(!name.isEmpty());
    // Deleting a widget also takes it out of its parent and layout, and deleting null does
    // nothing. The pointers are reset at once because the early return below would otherwise leave
    // the accessors with dangling ones.
    delete m_conferenceAccessNumberView;
    delete m_conferenceAccessURLView;
    m_conferenceAccessNumberView = nullptr;
    m_conferenceAccessURLView = nullptr;
    // The access URL is built from the room number, so without a number neither line can be shown.
    if (!m_selectedVirtualRoom || m_selectedVirtualRoom->roomNumber().isEmpty()) {
        return;
    }
    const QString number = m_selectedVirtualRoom->roomNumber();
    m_conferenceAccessNumberView = new VQX3VirtualRoomInfoItemView(
        VQX3LocalizedString("VQX3ConferenceAccessNumber", "Conference Access Number"), number, false, this);
    m_conferenceAccessNumberView->setObjectName(VQX3AutomationConferenceAccessNumberViewIdentifier);
    // Fixed positions 0 and 1 keep the number above the URL on every rebuild.
    m_stackView->insertWidget(0, m_conferenceAccessNumberView);
    m_conferenceAccessURLView = new VQX3VirtualRoomInfoItemView(
        VQX3LocalizedString("VQX3ConferenceAccessURL", "Conference Access URL"),
        VQX3VerdakOwnRoom::accessURL(portal ? portal->configuredPortalURLString() : QString(), number), true, this);
    m_conferenceAccessURLView->setObjectName(VQX3AutomationConferenceAccessURLViewIdentifier);
    m_stackView->insertWidget(1, m_conferenceAccessURLView);
}

// Builds a fresh menu on each call so that it reflects the current configuration and selection.
// The previous menu is deleted, which invalidates any pointer returned by an earlier call.
QMenu* VQX3VerdakMyMeetingDetailsViewController::virtualRoomSelectionMenu() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName,
                   QStringLiteral("showVirtualRoomSelectionMenu:"), ClassName);
    delete m_menu;
    m_menu = new QMenu(this);
    m_menu->setObjectName(VQX3AutomationVirtualRoomSelectionMenuIdentifier);
    m_menu->setAccessibleName(VQX3LocalizedString("VQX3SelectMeetingRoom", "Choose a meeting room"));
    const auto portal = VQX3UnifiedPortalManager::ofSession(*m_session);
    const auto configuration = portal ? portal->portalConferencingConfiguration() : nullptr;
    // Without a portal or a conferencing configuration the loop runs over an empty list, and the
    // menu returned has no items.
    for (const auto& room : configuration ? configuration->virtualRooms() : QList<KXVirtualRoomPtr>()) {
        const QString title = room->roomName().isNull() ? QStringLiteral("") : room->roomName();
        // Each item draws itself: its title, with the check mark when it is on.
        auto* item = new QWidgetAction(m_menu);
        item->setText(title);
        item->setCheckable(true);
        auto* view = new VQX3StatefulIconMenuItemView(title, QImage(), QImage(), {});
        view->setHoverBackgroundColor(VQX3MeetingsTheme::color("VQX3MidOrange"));
        // QWidgetAction takes ownership of its default widget, which is why the view is created
        // without a parent.
        item->setDefaultWidget(view);
        // Rooms are matched by ID, so the check mark does not depend on the configuration and the
        // selection sharing the same room object.
        const bool shown = m_selectedVirtualRoom && room->roomId() == m_selectedVirtualRoom->roomId();
        item->setChecked(shown);
        // The view draws its own check mark, so the state is set on it as well as on the action.
        view->setChecked(shown);
        m_menu->addAction(item);
        if (shown) {
            // Marks the item that showVirtualRoomSelectionMenu will line up with the button.
            m_menu->setActiveAction(item);
        }
        // The lambda copies the room pointer, because the loop variable is only a reference that
        // ends with the iteration.
        connect(item, &QAction::triggered, this, [this, room] { selectVirtualRoom(room); });
    }
    return m_menu;
}

// Lines the shown room's item up with the button, or the first item if none is shown. For an empty
// menu the action is null and Qt places the menu by the position alone.
void VQX3VerdakMyMeetingDetailsViewController::showVirtualRoomSelectionMenu() {
    QMenu* menu = virtualRoomSelectionMenu();
    QAction* under =
        menu->activeAction() ? menu->activeAction() : (menu->actions().isEmpty() ? nullptr : menu->actions().first());
    // The point lies 5 pixels below the button's top left corner. popup returns at once without
    // waiting for a choice, so the menu has to outlive this method and is kept in m_menu.
    menu->popup(m_selectRoomButton->mapToGlobal(QPoint(0, 5)), under);
}

// Changes no widget here: the screen follows when the portal manager's notification reaches the
// observer set up in the constructor. Without a portal or a room the call does nothing.
void VQX3VerdakMyMeetingDetailsViewController::selectVirtualRoom(const std::shared_ptr<KXVirtualRoom>& room) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("selectVirtualRoom:"),
                   ClassName);
    if (const auto portal = VQX3UnifiedPortalManager::ofSession(*m_session); portal && room) {
        portal->setSelectedVirtualRoom(room);
    }
}

// Joins the room stored at the last refresh and does not ask the portal for its selection again,
// so the meeting matches what is on screen.
std::shared_ptr<VQX3VerdakMeetingInfo>
VQX3VerdakMyMeetingDetailsViewController::requestJoin(bool presentationOnlyMode, const QString& callbackNumber,
                                                      std::function<void()> completion) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName,
                   QStringLiteral("controller:didRequestJoinMeetingInPresentationOnlyMode:callbackNumber:"
                                  "completionHandler:"),
                   ClassName);
    const auto portal = VQX3UnifiedPortalManager::ofSession(*m_session);
    // The join panel stays enabled even with no room selected, so that case is caught here: the
    // completion runs, no alert appears, and the result is null.
    if (!m_selectedVirtualRoom) {
        if (completion) {
            completion();
        }
        return nullptr;
    }
    // The room and the portal URL determine the whole request; the panel's two options are then
    // set on top, so they have to come after this call.
    VQX3VerdakDialRequest request = VQX3VerdakOwnRoom::requestForRoom(
        *m_selectedVirtualRoom, portal ? portal->configuredPortalURLString() : QString());
    request.presentationOnlyMode = presentationOnlyMode;
    request.callbackNumber = callbackNumber;
    QPointer<VQX3VerdakMyMeetingDetailsViewController> guard(this);
    return VQX3VerdakDialer::defaultDialer()->joinWithRequest(
        m_session, request, [guard, completion](const std::optional<Error>& error) {
            // If the screen is gone by the time the dialer answers, the completion is skipped
            // along with the error message.
            if (!guard) {
                return;
            }
            // The completion runs first here and the error is reported afterwards, so the caller's
            // follow-up does not wait for the error display.
            if (completion) {
                completion();
            }
            if (error) {
                VQX3Log::error("[%@] Error while joining verdak conference: %@. { Called from: %@ }", ClassName,
                               error->localizedDescription(), ClassName);
                VQX3VerdakOwnRoom::showJoinError(guard->m_session->alertHandler(), *error);
            }
        });
}
