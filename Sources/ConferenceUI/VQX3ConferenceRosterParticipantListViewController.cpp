#include "VQX3ConferenceRosterParticipantListViewController.h"

#include "VQX3ConferenceMenuController.h"
#include "VQX3ConferenceRosterParticipantListHeaderView.h"
#include "VQX3ConferenceWindowController.h"
#include "VQX3ParticipantsAdmissionMenuController.h"
#include "VQX3ParticipantsSortingMenuController.h"
#include "VQX3RosterSupport.h"
#include "VQX3SelectedParticipantsContextMenuController.h"
#include "VQX3SingleParticipantContextMenuController.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXDataSet.h"
#include "Platform/VornuKexcore/Conference/KXDroppedParticipant.h"
#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/CallUI/VQX3CallMenusSession.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ParticipantStateManager.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Collaboration/VQX3CollaborationSession.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Core/VQX3ErrorTranslator.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "Sources/Collaboration/VQX3Collaboration.h"
#include "Sources/Collaboration/VQX3CollaborationManager.h"
#include "Sources/Contacts/Model/VQX3ContactDragImage.h"
#include "Sources/Support/VQX3AttributedString.h"
#include "Sources/Support/VQX3NSImageExtension.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QDrag>
#include <QLabel>
#include <QMimeData>

using namespace VQX3RosterSupport;

namespace {

using Controller = VQX3ConferenceRosterParticipantListViewController;

bool isConnected(const std::shared_ptr<KXParticipant>& participant) {
    auto active = std::dynamic_pointer_cast<KXActiveParticipant>(participant);
    return active && active->connectionStatus() == KXActiveParticipantConnectionStatus::Connected;
}

bool contains(const std::shared_ptr<KXDataSet>& dataSet, const QString& participantId) {
    return dataSet && dataSet->indexOf(participantId) >= 0;
}

// The answer to a moderation request while the list is still there: a failure is logged
// and alerted, a success logged.
std::function<void(const std::optional<Error>&)> moderationCompletion(const std::weak_ptr<Controller>& weakSelf,
                                                                      const char* failure, const char* success) {
    return [weakSelf, failure, success](const std::optional<Error>& error) {
        auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        if (error) {
            VQX3Log::error(QString::fromLatin1(failure), Controller::ClassName, error->localizedDescription());
            self->alertHandler().handleError(*error);
        } else {
            VQX3Log::debug(QString::fromLatin1(success), Controller::ClassName);
        }
    };
}

// Tells of every window of the application that is about to close (the user's windows
// and dialogs, not tooltips or popups).
class WindowCloseWatch : public QObject {
public:
    explicit WindowCloseWatch(std::function<void()> willClose) : m_willClose(std::move(willClose)) {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::WindowType type = widget->windowType();
            if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet)) {
                m_willClose();
            }
        }
        return false;
    }

private:
    std::function<void()> m_willClose;
};

} // namespace

std::shared_ptr<Controller> Controller::make(std::shared_ptr<VQX3MainWindowSession> session,
                                             std::shared_ptr<VQX3CollaborationSession> collaborations,
                                             std::shared_ptr<VQX3CallMenusSession> menus,
                                             const std::shared_ptr<VQX3CallSession>& callSession, QWidget* parentView) {
    auto controller = std::make_shared<Controller>(Token{}, std::move(session), std::move(collaborations),
                                                   std::move(menus), callSession);
    controller->wire(parentView);
    return controller;
}

Controller::VQX3ConferenceRosterParticipantListViewController(Token, std::shared_ptr<VQX3MainWindowSession> session,
                                                              std::shared_ptr<VQX3CollaborationSession> collaborations,
                                                              std::shared_ptr<VQX3CallMenusSession> menus,
                                                              std::shared_ptr<VQX3CallSession> callSession)
    : m_session(std::move(session)), m_collaborations(std::move(collaborations)), m_menus(std::move(menus)),
      m_callSession(std::move(callSession)) {
    Q_ASSERT(m_session && m_collaborations && m_menus);
}

void Controller::wire(QWidget* parentView) {
    auto self = shared_from_this();
    std::weak_ptr<Controller> weakSelf = self;
    auto conference = m_callSession ? m_callSession->conference() : nullptr;
    if (m_callSession) {
        m_callSession->participants().setConferenceParticipantsDelegate(weakSelf);
    }
    // The first refresh finds no views yet and changes nothing.
    m_participantsFilter = std::make_shared<VQX3ParticipantListFilter>(conference, weakSelf);
    m_selectedParticipantsContextMenuController =
        std::make_shared<VQX3SelectedParticipantsContextMenuController>(conference, m_session->alertHandler());
    m_singleParticipantContextMenuController =
        std::make_shared<VQX3SingleParticipantContextMenuController>(m_session->alertHandler());
    m_filtersMenuController = std::make_shared<VQX3ParticipantsFilterMenuController>(m_participantsFilter, weakSelf);
    m_sortingMenuController = std::make_shared<VQX3ParticipantsSortingMenuController>(m_participantsFilter);
    m_admissionMenuController = std::make_shared<VQX3ParticipantsAdmissionMenuController>(m_callSession);

    m_listView = new VQX3ConferenceRosterParticipantListView(weakSelf, parentView);
    m_listView->tableView()->setDataSource(this);
    auto* header = m_listView->headerView();
    if (m_callSession) {
        header->participantCountTextField()->setText(cocoaFormat(
            QStringLiteral("(%lu)"), qulonglong(m_callSession->moderation().conferenceActiveParticipantsCount())));
        header->conferenceStreamingIndicator()->setVisible(m_callSession->moderation().isConferenceStreamed());
    } else {
        VQX3Log::error("[%@] Could not bind conference participant counters, because callSession was nil!. { Called "
                       "from: %@ }",
                       ClassName, ClassName);
    }

    auto& center = NotificationCenter::defaultCenter();
    auto onItem = [weakSelf](const Notification& notification) {
        if (auto s = weakSelf.lock()) {
            s->refreshParticipantItem(notification);
        }
    };
    for (const QString& name : {VQX3ActiveParticipantDidChangeAudioStatus, VQX3ActiveParticipantDidChangeVideoStatus,
                                VQX3NotificationParticipantDataDidChange}) {
        m_tokens.push_back(center.addObserver(name, onItem));
    }
    const qint64 callId = m_callSession ? m_callSession->callId() : -1;
    for (const QString& name :
         {VQX3ConferenceDidUpdateCapabilitiesNotification, VQX3CallServiceDidBecomeAvailableNotification,
          VQX3CallServiceDidBecomeUnavailableNotification}) {
        m_tokens.push_back(center.addObserver(name, [weakSelf, callId](const Notification& notification) {
            auto s = weakSelf.lock();
            if (s && notification.object.toLongLong() == callId) {
                s->conferenceCapabilitiesDidChange();
            }
        }));
    }
    m_tokens.push_back(center.addObserver(VQX3ConferenceActiveParticipantsCountDidChangeNotification,
                                          [weakSelf, callId](const Notification& notification) {
                                              auto s = weakSelf.lock();
                                              if (s && notification.object.toLongLong() == callId) {
                                                  s->updateFilterCount();
                                                  s->setAdmissionControlsVisibility();
                                              }
                                          }));
    m_tokens.push_back(
        center.addObserver(VQX3ConferenceDidChangePendingParticipants,
                           guardedObserver(weakSelf, &Controller::conferenceDidChangePendingParticipants)));
    if (qApp) {
        m_windowCloseWatch = std::make_unique<WindowCloseWatch>([weakSelf] {
            if (auto s = weakSelf.lock()) {
                s->closeAllMenus();
            }
        });
    }
    refreshList();
}

std::shared_ptr<VQX3ContactsManager> Controller::contactsManager() const { return m_session->contactsManager(); }

Controller::~VQX3ConferenceRosterParticipantListViewController() {
    m_tokens.clear();
    m_windowCloseWatch.reset();
    closeAllMenus();
    if (m_listView) {
        m_listView->tableView()->setDataSource(nullptr);
        if (!m_listView->parent()) {
            delete m_listView;
        }
    }
}

VQX3ConferenceRosterParticipantTableView* Controller::tableView() const {
    return m_listView ? m_listView->tableView() : nullptr;
}

bool Controller::localUserIsModerator() const { return m_callSession && m_callSession->localUserModerator(); }

// --- Conference participants --------------------------------------------------------

void Controller::didUpdateActiveParticipants(const Participants& participants) {
    const qint64 type = m_participantsFilter->filterType();
    if (type == VQX3ParticipantListFilter::All) {
        const bool local =
            std::any_of(participants.begin(), participants.end(), [](const auto& p) { return p && p->isLocalUser(); });
        if (local) {
            // The local user's role decides what every row offers.
            refreshList();
            tableView()->reloadVisibleRows();
        } else {
            refreshRowsForParticipants(participants);
        }
    } else if (type != VQX3ParticipantListFilter::Dropped) {
        refreshList();
        refreshRowsForParticipants(participants);
    }
    m_filtersMenuController->refreshIfNeeded();
    updateFilterCount();
}

void Controller::didChangeActiveParticipants() {
    refreshList();
    m_filtersMenuController->refreshIfNeeded();
    updateFilterCount();
}

void Controller::didChangeDroppedParticipants() {
    if (m_participantsFilter->filterType() == VQX3ParticipantListFilter::Dropped) {
        refreshList();
    }
    m_filtersMenuController->refreshIfNeeded();
    updateFilterCount();
}

void Controller::didChangePendingParticipants() {
    refreshList();
    m_filtersMenuController->refreshIfNeeded();
}

void Controller::didChangeActiveTalkerParticipants(const Participants& participants) {
    refreshRowsForParticipants(participants);
    m_filtersMenuController->refreshIfNeeded();
}

void Controller::didChangeRecentTalkerParticipants() {
    if (m_participantsFilter->filterType() == VQX3ParticipantListFilter::RecentTalkers) {
        refreshList();
    }
    m_filtersMenuController->refreshIfNeeded();
}

// --- Refreshing ----------------------------------------------------------------------

void Controller::refreshList() {
    m_participantsFilter->refreshParticipantsList();
    setAdmissionControlsVisibility();
}

void Controller::filterDataDidChange() {
    if (!m_listView) {
        return;
    }
    const auto& list = m_participantsFilter->filteredParticipants();
    m_rowOfParticipant.clear();
    m_rowOfParticipant.reserve(list.size());
    for (int row = 0; row < list.size(); ++row) {
        m_rowOfParticipant.insert(list.at(row)->participantId(), row);
    }
    tableView()->reloadData();
    reselectSelectedParticipants();
    const qint64 type = m_participantsFilter->filterType();
    m_listView->headerView()->selectedFilterNameTextField()->setText(
        type == VQX3ParticipantListFilter::All ? QString() : VQX3ParticipantListFilter::filterNameForType(type));
    updateFilterCount();
}

void Controller::reselectSelectedParticipants() {
    // The selection follows the participant, not the row.
    QList<int> rows;
    for (const auto& participant : std::as_const(m_selectedParticipants)) {
        const int row = rowOfParticipant(participant->participantId());
        if (row >= 0 && shouldSelectRow(row)) {
            rows.append(row);
        }
    }
    tableView()->selectRowIndexes(rows, false);
}

void Controller::updateFilterCount() {
    if (!m_listView) {
        return;
    }
    const quint64 count = m_participantsFilter->filterType() == VQX3ParticipantListFilter::All && m_callSession
                              ? m_callSession->moderation().conferenceActiveParticipantsCount()
                              : quint64(m_participantsFilter->filteredParticipants().size());
    m_listView->headerView()->participantCountTextField()->setText(
        cocoaFormat(QStringLiteral("(%lu)"), qulonglong(count)));
}

int Controller::rowOfParticipant(const QString& participantId) const {
    return m_rowOfParticipant.value(participantId, -1);
}

void Controller::refreshRowsForParticipants(const Participants& participants) {
    QList<int> rows;
    for (const auto& participant : participants) {
        if (!participant) {
            continue;
        }
        const int row = rowOfParticipant(participant->participantId());
        if (row >= 0) {
            rows.append(row);
        }
    }
    if (!rows.isEmpty() && tableView()) {
        tableView()->reloadDataForRowIndexes(rows);
    }
}

void Controller::refreshParticipantItem(const Notification& notification) {
    auto participant = notification.object.value<std::shared_ptr<KXActiveParticipant>>();
    if (participant) {
        refreshRowsForParticipants({participant});
    }
}

void Controller::setAdmissionControlsVisibility() {
    if (!m_listView) {
        return;
    }
    const bool visible = m_callSession && m_callSession->localUserModerator() &&
                         m_callSession->moderation().acceptDenyPendingParticipantAllowed();
    auto* header = m_listView->headerView();
    header->admissionMenuButton()->setVisible(visible);
    header->admissionCountTextField()->setVisible(visible);
    if (m_callSession) {
        header->admissionCountTextField()->setText(cocoaFormat(
            QStringLiteral("(%@)"), QString::number(m_callSession->moderation().conferencePendingParticipantsCount())));
    }
}

void Controller::conferenceCapabilitiesDidChange() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("conferenceCapabilitiesDidChange:"));
    if (m_listView && m_callSession) {
        m_listView->headerView()->conferenceStreamingIndicator()->setVisible(
            m_callSession->moderation().isConferenceStreamed());
    }
    if (auto manager = m_callSession ? m_menus->callMenuManager() : nullptr) {
        manager->updateAllMenusForCallSession(m_callSession);
    }
    setAdmissionControlsVisibility();
    if (tableView()) {
        tableView()->reloadVisibleRows();
    }
    m_admissionMenuController->updateMenu();
    m_singleParticipantContextMenuController->updateMenu();
    m_selectedParticipantsContextMenuController->updateMenu();
}

void Controller::conferenceDidChangePendingParticipants(const Notification& notification) {
    bool isNumber = false;
    const qint64 callId = notification.object.toLongLong(&isNumber);
    if (!m_callSession || !isNumber || callId != m_callSession->callId()) {
        return;
    }
    setAdmissionControlsVisibility();
    if (!m_admissionMenuController->isMenuOpen()) {
        return;
    }
    if (m_callSession->moderation().acceptDenyPendingParticipantAllowed()) {
        auto* button = m_listView->headerView()->admissionMenuButton();
        m_admissionMenuController->menuWindow()->showRelativeToRect(QRectF(button->rect()), button);
    } else {
        m_admissionMenuController->closeMenu();
    }
}

void Controller::closeAllMenus() {
    for (const std::shared_ptr<VQX3ConferenceMenuController>& menu :
         {std::static_pointer_cast<VQX3ConferenceMenuController>(m_filtersMenuController),
          std::static_pointer_cast<VQX3ConferenceMenuController>(m_sortingMenuController),
          std::static_pointer_cast<VQX3ConferenceMenuController>(m_admissionMenuController),
          std::static_pointer_cast<VQX3ConferenceMenuController>(m_singleParticipantContextMenuController),
          std::static_pointer_cast<VQX3ConferenceMenuController>(m_selectedParticipantsContextMenuController)}) {
        if (menu && menu->isMenuOpen()) {
            menu->closeMenu();
        }
    }
}

// --- Header menus ------------------------------------------------------------------------

void Controller::showMenu(const std::shared_ptr<VQX3ConferenceMenuController>& controller, VQX3MenuWindow* window,
                          QWidget* view, const QRectF& rect) {
    window->showRelativeToRect(rect, view);
    controller->setMenuOpen(true);
}

void Controller::showFiltersMenuRelativeToView(QWidget* button) {
    if (m_filtersMenuController->isMenuOpen()) {
        m_filtersMenuController->closeMenu();
        return;
    }
    showMenu(m_filtersMenuController, m_filtersMenuController->menuWindow(), button, QRectF(button->rect()));
    auto* header = m_listView->headerView();
    QPalette palette = header->selectedFilterNameTextField()->palette();
    palette.setColor(QPalette::WindowText, color("VQX3MidBlue"));
    header->selectedFilterNameTextField()->setPalette(palette);
    header->filterButton()->setNormalImage(image(QStringLiteral("ParticipantListHeaderFilterButton.active")));
}

void Controller::showSortingMenuRelativeToView(QWidget* button) {
    if (m_sortingMenuController->isMenuOpen()) {
        m_sortingMenuController->closeMenu();
        return;
    }
    showMenu(m_sortingMenuController, m_sortingMenuController->menuWindow(), button, QRectF(button->rect()));
}

void Controller::showAdmissionMenuRelativeToView(QWidget* button) {
    if (m_admissionMenuController->isMenuOpen()) {
        m_admissionMenuController->closeMenu();
        return;
    }
    showMenu(m_admissionMenuController, m_admissionMenuController->menuWindow(), button, QRectF(button->rect()));
}

// --- Rows ----------------------------------------------------------------------------------

void Controller::startChatWithParticipant(const std::shared_ptr<KXActiveParticipant>&) {
    VQX3Log::debug("[%@] Start chat", ClassName);
}

void Controller::cancelDialoutOfParticipant(const std::shared_ptr<KXActiveParticipant>& participant) {
    auto conference = m_callSession ? m_callSession->conference() : nullptr;
    if (!conference || !participant) {
        return;
    }
    auto capability = conference->removeParticipantCapability();
    if (!allowed(capability)) {
        VQX3Log::error("[%@] remove participant capability not allowed reaseon - %lu. { Called from: %@ }", ClassName,
                       reasonOf(capability), ClassName);
        return;
    }
    std::weak_ptr<Controller> weakSelf = weak_from_this();
    conference->removeParticipant(participant, [weakSelf](const std::optional<Error>& error) {
        auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        if (error) {
            self->alertHandler().handleError(*error);
            VQX3Log::error("[%@] Cancel dialout participant error: %@. { Called from: %@ }", ClassName,
                           error->localizedDescription(), ClassName);
        } else {
            VQX3Log::info("[%@] Cancel dialout participant success. { Called from: %@ }", ClassName, ClassName);
        }
    });
}

void Controller::blockUnblockVideoOfParticipant(const std::shared_ptr<KXActiveParticipant>& participant) {
    if (!participant) {
        return;
    }
    std::weak_ptr<Controller> weakSelf = weak_from_this();
    if (participant->isVideoBlockedByServer()) {
        auto capability = participant->unblockParticipantVideoCapability();
        if (!allowed(capability)) {
            VQX3Log::warn("[%@] Unblock video not allowed!", ClassName);
            m_session->alertHandler().showAlertWithTitle(
                VQX3LocalizedString("VQX3ConferenceAlertUnblockVideoNotAllowed", "Unblock video not allowed!"),
                VQX3ErrorTranslator::stringForCapabilityDenialReason(int(reasonOf(capability))));
            return;
        }
        participant->unblockVideoWithCompletionHandler(moderationCompletion(
            weakSelf, "[%@] Unblock Participant video error: %@", "[%@] Participant video unblocked"));
    } else {
        auto capability = participant->blockParticipantVideoCapability();
        if (!allowed(capability)) {
            VQX3Log::warn("[%@] Block video not allowed!", ClassName);
            m_session->alertHandler().showAlertWithTitle(
                VQX3LocalizedString("VQX3ConferenceAlertBlockVideoNotAllowed", "Block video not allowed!"),
                VQX3ErrorTranslator::stringForCapabilityDenialReason(int(reasonOf(capability))));
            return;
        }
        participant->blockVideoWithCompletionHandler(
            moderationCompletion(weakSelf, "[%@] Block Participant video error: %@", "[%@] Participant video blocked"));
    }
}

void Controller::blockUnblockAudioOfParticipant(const std::shared_ptr<KXActiveParticipant>& participant) {
    if (!participant) {
        return;
    }
    std::weak_ptr<Controller> weakSelf = weak_from_this();
    if (participant->isAudioMutedByServer()) {
        if (!allowed(participant->unmuteParticipantAudioCapability())) {
            VQX3Log::warn("[%@] Unmute not allowed!", ClassName);
            return;
        }
        participant->unmuteWithCompletionHandler(moderationCompletion(
            weakSelf, "[%@] Unmute Participant audio error: %@", "[%@] Participant audio unmuted"));
    } else {
        if (!allowed(participant->muteParticipantAudioCapability())) {
            VQX3Log::warn("[%@] Mute not allowed!", ClassName);
            return;
        }
        participant->muteWithCompletionHandler(
            moderationCompletion(weakSelf, "[%@] Mute Participant audio error: %@", "[%@] Participant audio muted"));
    }
}

void Controller::showParticipantContextMenuForView(QWidget* view, const QPoint& mousePosition) {
    auto* cell = qobject_cast<VQX3ConferenceRosterParticipantListItemView*>(view);
    if (!cell || !cell->participant()) {
        return;
    }
    VQX3Log::debug("[%@] Called method: %@", ClassName,
                   QStringLiteral("showParticipantContextMenuForView:atMousePosition:"));
    if (m_selectedParticipants.size() < 2) {
        if (m_singleParticipantContextMenuController->containsEnabledMenuItemForParticipant(cell->participant(),
                                                                                            m_callSession)) {
            showContextMenuForSingleParticipantRelativeToView(cell, mousePosition);
        }
        return;
    }
    if (m_selectedParticipantsContextMenuController->containsEnabledMenuItemForParticipants(m_selectedParticipants)) {
        showModerationMenuForSelectedParticipantsRelativeToView(cell, mousePosition);
    }
}

void Controller::showContextMenuForSingleParticipantRelativeToView(VQX3ConferenceRosterParticipantListItemView* cell,
                                                                   const QPoint& point) {
    VQX3Log::debug("[%@] Called method: %@", ClassName,
                   QStringLiteral("showContextMenuForSingleParticipantRelativeToView:inPoint:"));
    auto* window =
        m_singleParticipantContextMenuController->menuWindowForParticipant(cell->participant(), m_callSession);
    showMenu(m_singleParticipantContextMenuController, window, cell, QRectF(QPointF(point), QSizeF(0, 0)));
}

void Controller::showModerationMenuForSelectedParticipantsRelativeToView(
    VQX3ConferenceRosterParticipantListItemView* cell, const QPoint& point) {
    VQX3Log::debug("[%@] Called method: %@", ClassName,
                   QStringLiteral("showModerationMenuForSelectedParticipantsRelativeToView:inPoint:"));
    m_selectedParticipantsContextMenuController->setSelectedParticipants(m_selectedParticipants);
    // The conference window this roster shows in, when the call has one; a menu never
    // makes one.
    std::shared_ptr<VQX3ConferenceWindowController> parent;
    auto windows = m_session->windowManager();
    if (windows && m_callSession && windows->conferenceWindowCallIds().contains(m_callSession->callId())) {
        parent = std::dynamic_pointer_cast<VQX3ConferenceWindowController>(
            windows->conferenceWindowControllerForCallId(m_callSession->callId()));
    }
    m_selectedParticipantsContextMenuController->setParentWindowController(parent);
    showMenu(m_selectedParticipantsContextMenuController, m_selectedParticipantsContextMenuController->menuWindow(),
             cell, QRectF(QPointF(point), QSizeF(0, 0)));
}

// --- Drops of contacts ---------------------------------------------------------------------

bool Controller::callAcceptsDropWithDraggingInfo(const QMimeData*) {
    auto contacts = contactsManager();
    return m_callSession && m_callSession->transfers().dialNewParticipantCapabilityAllowed() &&
           m_callSession->localUserModerator() &&
           !(contacts && contacts->draggingState() == VQX3ContactsDraggingState::ContactGroup);
}

bool Controller::performDragOperation(const QMimeData*) {
    auto contacts = contactsManager();
    if (!contacts || !m_callSession) {
        return false;
    }
    unsigned accepted = 0;
    bool refused = false;
    for (const auto& contact : contacts->draggedContacts()) {
        if (contact && m_callSession->transfers().addParticipantToConference(contact->phoneAddress())) {
            ++accepted;
        } else {
            refused = true;
        }
    }
    VQX3Log::debug("[%@] Accepted %u dropped contact(s) into conference roster", ClassName, accepted);
    if (refused) {
        m_session->alertHandler().showAlertWithTitle(
            QString(),
            VQX3LocalizedString("VQX3MainWindowController.FailedToDropContactAlert.Text",
                                "Could not add some contacts, because they don't contain any number."),
            VQX3ConferenceWindowIdentifier);
    }
    return accepted > 0;
}

// --- The table --------------------------------------------------------------------------

int Controller::numberOfRowsInTableView() const { return int(m_participantsFilter->filteredParticipants().size()); }

QString Controller::identifierForRow(int row) const {
    const auto& list = m_participantsFilter->filteredParticipants();
    return row >= 0 && row < list.size() ? list.at(row)->participantId() : QString();
}

VQX3ConferenceRosterParticipantListItemView*
Controller::viewForRow(int row, VQX3ConferenceRosterParticipantListItemView* reusable) {
    VQX3Log::debug("[%@] create view for participant at row %ld", ClassName, qlonglong(row));
    const auto& list = m_participantsFilter->filteredParticipants();
    if (row < 0 || row >= list.size()) {
        return reusable;
    }
    const auto& participant = list.at(row);
    auto* cell =
        reusable ? reusable : new VQX3ConferenceRosterParticipantListItemView(weak_from_this(), contactsManager());
    cell->setObjectName(VQX3AutomationConferenceRosterParticipantCellIdentifier + QLatin1Char('_') +
                        participant->participantId());
    auto conference = m_callSession ? m_callSession->conference() : nullptr;
    auto active = std::dynamic_pointer_cast<KXActiveParticipant>(participant);
    if (active && active->connectionStatus() == KXActiveParticipantConnectionStatus::Connecting) {
        cell->configureWithPendingParticipant(active);
    } else if (active && conference && contains(conference->activeParticipants(), active->participantId())) {
        cell->configureWithActiveParticipant(active,
                                             contains(conference->activeTalkerParticipants(), active->participantId()));
    } else if (auto dropped = std::dynamic_pointer_cast<KXDroppedParticipant>(participant)) {
        cell->configureWithDroppedParticipant(dropped);
    }
    cell->addSeparators(row == list.size() - 1);
    return cell;
}

bool Controller::shouldSelectRow(int row) const {
    const auto& list = m_participantsFilter->filteredParticipants();
    return row >= 0 && row < list.size() && isConnected(list.at(row));
}

void Controller::tableViewSelectionDidChange() {
    const auto& list = m_participantsFilter->filteredParticipants();
    m_selectedParticipants.clear();
    for (int row : tableView()->selectedRowIndexes()) {
        if (row < list.size() && isConnected(list.at(row))) {
            m_selectedParticipants.append(std::static_pointer_cast<KXActiveParticipant>(list.at(row)));
        }
    }
}

void Controller::contextMenuRequestedForRow(int row) {
    auto* cell = tableView()->viewAtRow(row);
    if (cell) {
        showParticipantContextMenuForView(cell, QPoint(cell->width() / 2, cell->height() / 2));
    }
}

// --- Dragging a participant onto the video ---------------------------------------------

QImage Controller::participantDragImage(const QImage& avatar, const QString& name) {
    const QImage face = avatar.isNull() ? image(QStringLiteral("default-avatar-n")) : avatar;
    const QImage round = VQX3NSImageExtension::roundImage(face, QSizeF(55, 55));
    return VQX3ContactDragImage::contactImageWithAvatar(round, VQX3AttributedString(name));
}

bool Controller::tableViewWriteRowsWithIndexes(const QList<int>& rows, QMimeData* pasteboard) {
    VQX3Log::debug("[%@] Table view %p write %ld row view(s) to pasteboard=%p. { Called from: %@ }", ClassName,
                   static_cast<const void*>(tableView()), qlonglong(rows.size()), static_cast<const void*>(pasteboard),
                   ClassName);
    if (!m_callSession || !pasteboard || rows.size() != 1 || !m_callSession->meeting().isVerdakConference()) {
        return false;
    }
    // While the video shares the roster's panel with a collaboration there is no video to
    // drop on.
    auto collaborations = m_collaborations->collaborationManager();
    auto collaboration = collaborations ? collaborations->collaborationWithCallId(m_callSession->callId()) : nullptr;
    if (!m_videoDetachedFromRoster && collaboration && collaboration->isStarted()) {
        return false;
    }
    QList<std::shared_ptr<KXActiveParticipant>> dragged;
    for (int row : rows) {
        auto* cell = tableView()->viewAtRow(row);
        if (!cell || !cell->participant()) {
            continue;
        }
        VQX3Log::debug("[%@] Dragging participant from %@. { Called from: %@ }", ClassName, cell->objectName(),
                       ClassName);
        if (dragged.isEmpty()) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            participantDragImage(cell->participantImage(), cell->participantName()).save(&buffer, "PNG");
            pasteboard->setData(VQX3ConferenceRosterParticipantListView::ParticipantDragType, bytes);
        }
        dragged.append(cell->participant());
    }
    if (dragged.isEmpty()) {
        return false;
    }
    VQX3Log::info("[%@] Dragging %lu participant(s). { Called from: %@ }", ClassName, qulonglong(dragged.size()),
                  ClassName);
    m_callSession->participants().setSelectedConferenceParticipants(dragged);
    return true;
}

void Controller::tableViewDraggingSessionWillBegin(QDrag* session, const QPoint& point, const QList<int>& rows) {
    VQX3Log::debug("[%@] Table view %p dragging session %p will begin at point %fx%f for %ld row view(s). { Called "
                   "from: %@ }",
                   ClassName, static_cast<const void*>(tableView()), static_cast<const void*>(session),
                   double(point.x()), double(point.y()), qlonglong(rows.size()), ClassName);
}

void Controller::tableViewDraggingSessionEnded() {
    if (auto* table = tableView()) {
        table->deselectAll();
    }
    m_selectedParticipants.clear();
}

// --- The two-party roster -----------------------------------------------------------------

std::shared_ptr<VQX3BFCPConferenceRosterParticipantListViewController>
VQX3BFCPConferenceRosterParticipantListViewController::make(std::shared_ptr<VQX3MainWindowSession> session,
                                                            std::shared_ptr<VQX3CollaborationSession> collaborations,
                                                            std::shared_ptr<VQX3CallMenusSession> menus,
                                                            const std::shared_ptr<VQX3CallSession>& callSession,
                                                            QWidget* parentView) {
    auto controller = std::make_shared<VQX3BFCPConferenceRosterParticipantListViewController>(
        Token{}, std::move(session), std::move(collaborations), std::move(menus), callSession);
    controller->wire(parentView);
    return controller;
}

VQX3BFCPConferenceRosterParticipantListViewController::VQX3BFCPConferenceRosterParticipantListViewController(
    Token token, std::shared_ptr<VQX3MainWindowSession> session,
    std::shared_ptr<VQX3CollaborationSession> collaborations, std::shared_ptr<VQX3CallMenusSession> menus,
    std::shared_ptr<VQX3CallSession> callSession)
    : VQX3ConferenceRosterParticipantListViewController(token, std::move(session), std::move(collaborations),
                                                        std::move(menus), callSession),
      m_bfcpCallSession(std::move(callSession)) {}

QString VQX3BFCPConferenceRosterParticipantListViewController::identifierForRow(int row) const {
    return row == 0 ? QStringLiteral("local") : QStringLiteral("remote");
}

VQX3ConferenceRosterParticipantListItemView* VQX3BFCPConferenceRosterParticipantListViewController::viewForRow(
    int row, VQX3ConferenceRosterParticipantListItemView* reusable) {
    VQX3Log::debug("[%@] create view for participant at row %ld", ClassName, qlonglong(row));
    if (row < 0 || row >= numberOfRowsInTableView()) {
        return reusable;
    }
    auto* cell =
        reusable ? reusable : new VQX3ConferenceRosterParticipantListItemView(weak_from_this(), contactsManager());
    cell->setObjectName(VQX3AutomationConferenceRosterParticipantCellIdentifier + QLatin1Char('_') +
                        identifierForRow(row));
    auto call = m_bfcpCallSession ? m_bfcpCallSession->call() : nullptr;
    cell->configureWithBFCPParticipant(call ? call->remoteParticipant() : nullptr, row);
    cell->addSeparators(row == numberOfRowsInTableView() - 1);
    return cell;
}

VQX3AlertHandler& VQX3ConferenceRosterParticipantListViewController::alertHandler() const {
    return m_session->alertHandler();
}
