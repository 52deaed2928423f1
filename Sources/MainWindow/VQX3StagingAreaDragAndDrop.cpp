// The staging area as a drop destination: contacts dragged out of the contact lists,
// a contact group or the call history are staged once each.
#include "VQX3StagingAreaViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3ContactDragandDropView.h"
#include "Sources/Toolkit/VQX3ContactPasteboardTypes.h"
#include "Sources/Toolkit/VQX3TooltipPresenter.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QPainter>
#include <QMimeData>
#include <QUrl>
#include <QVariantAnimation>

namespace {

// The dragging state of call-history rows.

bool carriesContacts(const QMimeData* data) { return data && data->hasFormat(VQX3DraggedContactsPasteboardType); }

// A dragged call link ("tel" or "callto"), as a browser or a mail program offers it.
QUrl callLinkOf(const QMimeData* data) {
    // Dragged contacts take precedence over a link, and a drag with several links is refused as a
    // whole, since one drop stages one number.
    if (!data || carriesContacts(data) || !data->hasUrls() || data->urls().size() != 1) {
        return QUrl();
    }
    // The link as it was written: parsed, "callto://4711" would name a host.
    QString text;
    // A uri-list has one link per line, ends its lines with CR LF and marks comments with "#".
    // Trimming removes the CR, and the first line that is neither empty nor a comment wins: "#
    // from a page", "tel:4711" gives "tel:4711".
    for (const QByteArray& line : data->data(QStringLiteral("text/uri-list")).split('\n')) {
        const QByteArray written = line.trimmed();
        if (!written.isEmpty() && !written.startsWith('#')) {
            text = QString::fromUtf8(written);
            break;
        }
    }
    // If no written line was found, the link Qt has parsed is used instead. Unsupported schemes
    // come back as an empty URL, which the drag events read as "no call link".
    const QUrl url =
        text.isEmpty() ? data->urls().constFirst() : VQX3ProtocolHandler::urlFromEventText(text, QUrl::TolerantMode);
    return VQX3StagingAreaViewController::isURLSupported(url) ? url : QUrl();
}

// The strip answers its drop view's questions.
class StagingAreaDropDelegate : public VQX3StagingAreaDragDestinationDelegate {
public:
    explicit StagingAreaDropDelegate(VQX3StagingAreaViewController* strip) : m_strip(strip) {}
    Qt::DropAction draggingEntered(const QMimeData*) override {
        // Translates the strip's 1 (accept) or 0 (refuse) into a drop action. With the strip gone
        // the drag is refused.
        return m_strip && m_strip->draggingEntered() == 1 ? Qt::CopyAction : Qt::IgnoreAction;
    }
    void draggingExited(const QMimeData*) override {
        if (m_strip) {
            m_strip->draggingExited();
        }
    }
    void draggingEnded(const QMimeData*) override {
        if (m_strip) {
            m_strip->draggingEnded();
        }
    }
    bool performDragOperation(const QMimeData*) override { return m_strip && m_strip->performDragOperation(); }

private:
    // The delegate is held by shared pointer and could outlast the strip, so it keeps a guarded
    // pointer and each call checks it.
    QPointer<VQX3StagingAreaViewController> m_strip;
};

} // namespace

// Prefers the manager held weakly by the strip and falls back to the session's once that one is
// gone. The result can change between calls, so methods here fetch it once and test it for null.
std::shared_ptr<VQX3ContactsManager> VQX3StagingAreaViewController::contactsManager() const {
    if (auto manager = m_contactsManager.lock()) {
        return manager;
    }
    return m_session->contactsManager();
}

void VQX3StagingAreaViewController::setupDropDestination() {
    setAcceptDrops(true);
    // The drop highlight over the whole strip, transparent until contacts are over it.
    m_dropOverlay = VQX3OverlayView::addOverlayToView(this);
    m_dropOverlay->setObjectName(VQX3AutomationStagingAreaDropOverlayIdentifier);
    m_dropOverlay->setAlphaValue(0.0);
    // The drop target: the strip's drag events go through it, and it draws the drag's
    // staging drop image under the pointer while contacts are over the strip.
    m_contactDropDelegate = std::make_shared<StagingAreaDropDelegate>(this);
    m_contactDropView = new VQX3ContactDragandDropView(this);
    m_contactDropView->setDraggingDestinationDelegate(m_contactDropDelegate);
    // The drop view covers the strip while it is shown, so it must let mouse events through to the
    // controls beneath.
    m_contactDropView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_contactDropView->setGeometry(rect());
    m_contactDropView->hide();
}

void VQX3StagingAreaViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The drop view is in no layout, so its size has to follow the strip by hand. A resize that
    // comes before setupDropDestination() finds no view and is passed over.
    if (m_contactDropView) {
        m_contactDropView->setGeometry(rect());
    }
}

// Without a delegate the state counts as Default, the same fallback the other methods use.
bool VQX3StagingAreaViewController::isGroupState() const {
    const VQX3StagingAreaState state = m_delegate ? m_delegate->stagingAreaState() : VQX3StagingAreaState::Default;
    return VQX3StagingAreaStateIsGroup(state);
}

void VQX3StagingAreaViewController::setDragDropOverlayHidden(bool hidden) {
    // Returns when there is no overlay yet or when it is already as wanted, so repeated calls do
    // not restart the animation. Hiding while hidden compares false with false and ends here.
    if (!m_dropOverlay || m_dropOverlayShown == !hidden) {
        return;
    }
    m_dropOverlayShown = !hidden;
    // Through the overlay's animator, to alpha 1 or 0.
    m_dropOverlay->animateAlphaValue(hidden ? 0.0 : 1.0);
}

// A contact counts as a member if it shares a non-empty unique address with one, or if a member
// finds it similar. Without a contact, a delegate or a selected group the answer is false, so
// nothing is filtered out.
bool VQX3StagingAreaViewController::isContactAlreadyInGroup(const VQX3ContactPtr& contact) const {
    if (!contact || !m_delegate) {
        return false;
    }
    const auto group = m_delegate->selectedContactsGroup().value<std::shared_ptr<ContactGroup>>();
    if (!group) {
        return false;
    }
    const QString address = contact->details().uniqueAddressForMatching();
    const auto members = group->members();
    return std::any_of(members.cbegin(), members.cend(), [&](const VQX3ContactPtr& member) {
        // The test for an empty address is needed because two contacts without one would otherwise
        // be equal and pass for the same person.
        return member && ((!address.isEmpty() && member->details().uniqueAddressForMatching() == address) ||
                          member->isSimilarTo(*contact));
    });
}

// Returns the contacts not yet in the selected group, in their old order. An empty result means
// there is nothing left to add, which both draggingEntered() and performDragOperation() treat as a
// refusal.
QList<VQX3ContactPtr>
VQX3StagingAreaViewController::removeContactsAlreadyMembers(const QList<VQX3ContactPtr>& contacts) const {
    QList<VQX3ContactPtr> remaining;
    for (const VQX3ContactPtr& contact : contacts) {
        if (!isContactAlreadyInGroup(contact)) {
            remaining << contact;
        }
    }
    return remaining;
}

// Decides whether a contact drag may be dropped: 1 accepts and shows the highlight, 0 refuses and
// hides it. A drag that is only partly made up of members is accepted; of 3 contacts with 2
// members, performDragOperation() later stages the remaining one.
int VQX3StagingAreaViewController::draggingEntered() {
    const auto manager = contactsManager();
    const VQX3StagingAreaState state = m_delegate ? m_delegate->stagingAreaState() : VQX3StagingAreaState::Default;
    // Call-history rows carry numbers, not contacts a group can hold.
    if (isGroupState() && manager && manager->draggingState() == VQX3ContactsDraggingState::CallHistory) {
        setDragDropOverlayHidden(true);
        return 0;
    }
    if (state == VQX3StagingAreaState::AddToSelectedGroup) {
        const QList<VQX3ContactPtr> dragged = manager ? manager->draggedContacts() : QList<VQX3ContactPtr>();
        if (removeContactsAlreadyMembers(dragged).isEmpty()) {
            const QString message =
                dragged.size() == 1 ? VQX3LocalizedString("VQX3AddContactToGroupNotAllowedTooltipText",
                                                          "The selected contact is already a member of the group.")
                                    : VQX3LocalizedString("kVQX3AddContactsToGroupNotAllowedTooltipText",
                                                          "The selected contacts are already members of the group.");
            // A tooltip still waiting from an earlier entry is dropped first, so that at most one
            // is pending. The test relies on the member turning null when a timer that has fired
            // deletes itself.
            if (m_dragTooltipTimer) {
                m_dragTooltipTimer->stop();
                delete m_dragTooltipTimer;
            }
            auto* timer = new QTimer(this);
            timer->setSingleShot(true);
            if (!m_dragTooltips) {
                m_dragTooltips = VQX3TooltipPresenter::make();
            }
            // The pointer is read when the timer fires, not when the drag entered, so the tooltip
            // appears where the pointer has moved to in the meantime.
            connect(timer, &QTimer::timeout, this, [this, message, timer] {
                // Just below the pointer (30 points down), as a point: a rectangle of
                // no size would stand for the whole area.
                const QPointF pointer = QPointF(mapFromGlobal(QCursor::pos())) + QPointF(0, 30);
                m_dragTooltips->showTooltipForView(this, QRectF(pointer, QSizeF(1, 1)), message, 0);
                timer->deleteLater();
            });
            m_dragTooltipTimer = timer;
            // The half-second delay keeps a drag that merely crosses the strip from raising a
            // tooltip, because draggingExited() stops the timer.
            timer->start(500);
            setDragDropOverlayHidden(true);
            return 0;
        }
    }
    setDragDropOverlayHidden(false);
    return 1;
}

// Undoes all that draggingEntered() may have started: the highlight, a tooltip still waiting and
// one already on screen.
void VQX3StagingAreaViewController::draggingExited() {
    setDragDropOverlayHidden(true);
    if (m_dragTooltipTimer) {
        m_dragTooltipTimer->stop();
        delete m_dragTooltipTimer;
    }
    if (m_dragTooltips) {
        m_dragTooltips->cancelCurrentTooltip();
    }
}

void VQX3StagingAreaViewController::draggingEnded() { setDragDropOverlayHidden(true); }

// Stages the dragged contacts and returns whether the drop was taken. Members of the selected
// group are filtered out first, so that they do not count against the capacity checked further
// down.
bool VQX3StagingAreaViewController::performDragOperation() {
    const auto manager = contactsManager();
    QList<VQX3ContactPtr> dragged = manager ? manager->draggedContacts() : QList<VQX3ContactPtr>();
    const VQX3StagingAreaState state = m_delegate ? m_delegate->stagingAreaState() : VQX3StagingAreaState::Default;
    if (state == VQX3StagingAreaState::AddToSelectedGroup) {
        dragged = removeContactsAlreadyMembers(dragged);
        if (dragged.isEmpty()) {
            return false;
        }
    }
    // The capacity belongs to contact groups, so outside the group states the contacts are staged
    // without that check.
    if (!isGroupState()) {
        return addParticipantsToStagingArea(dragged);
    }
    const auto service = manager ? manager->contactService() : nullptr;
    // Without a contact service the limit is 0, and a group drop with any contact in it is
    // refused.
    const unsigned limit = service ? service->maxNumberOfContactsPerGroup() : 0;
    // The drop is taken whole or not at all. With a limit of 100 and 98 staged, 2 more make 100
    // and pass; 3 make 101, and none of the three is staged.
    if (limit >= unsigned(currentContactIds().size() + dragged.size())) {
        return addParticipantsToStagingArea(dragged);
    }
    VQX3Log::info("[%@] Dropped contacts exceed the group capacity of %lu", ClassName, qulonglong(limit));
    m_session->alertHandler().showAlertWithMessage(
        VQX3LocalizedString("VQX3ErrorGroupContactLimitExceeded", "The maximum capacity per contact group is %lu.")
            .replace(QStringLiteral("%lu"), QString::number(limit)),
        VQX3AlertImageType::Error, VQX3AlertButtonType::Dismiss);
    return false;
}

// --- The platform's drag events --------------------------------------------------------

void VQX3StagingAreaViewController::dragEnterEvent(QDragEnterEvent* event) {
    // A call link stages its number only while people are gathered for a call.
    if (!callLinkOf(event->mimeData()).isEmpty() && !isGroupState()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    // The format is tested first because asking the drop view can already show the highlight or
    // start the tooltip timer, which must not happen for foreign data.
    if (!carriesContacts(event->mimeData()) ||
        m_contactDropView->draggingEntered(event->mimeData()) != Qt::CopyAction) {
        event->ignore(); // the platform shows the not-allowed pointer
        return;
    }
    // The position is given before the view is shown, so the drop image first appears under the
    // pointer and not at an old place.
    m_contactDropView->draggingUpdated(event->position().toPoint());
    m_contactDropView->show();
    m_contactDropView->raise();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void VQX3StagingAreaViewController::dragMoveEvent(QDragMoveEvent* event) {
    // Qt sends move events to a widget that accepted the enter event, so the membership test of
    // draggingEntered() is not repeated for every movement. What remains is a cheap check of the
    // kind of data.
    if (!carriesContacts(event->mimeData()) && (callLinkOf(event->mimeData()).isEmpty() || isGroupState())) {
        event->ignore();
        return;
    }
    if (carriesContacts(event->mimeData())) {
        m_contactDropView->draggingUpdated(event->position().toPoint());
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void VQX3StagingAreaViewController::dragLeaveEvent(QDragLeaveEvent* event) {
    QWidget::dragLeaveEvent(event);
    m_contactDropView->hide();
    // A leave names no data: the drop view takes the drag it saw enter.
    m_contactDropView->draggingExited(nullptr);
}

// Contacts go through the drop view, while a call link is staged directly. Either way the drop
// image and the highlight have to go, as Qt sends no leave event after a drop.
void VQX3StagingAreaViewController::dropEvent(QDropEvent* event) {
    m_contactDropView->hide();
    if (carriesContacts(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        // The result is kept so that the drag can be ended before the event is answered. Ending it
        // is needed for a refused drop as well, or the highlight would stay.
        const bool taken = m_contactDropView->performDragOperation(event->mimeData());
        m_contactDropView->draggingEnded(event->mimeData());
        if (taken) {
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    // No drop view takes part in this branch, so the strip ends the drag itself.
    draggingEnded();
    if (const QUrl link = callLinkOf(event->mimeData()); !link.isEmpty() && !isGroupState()) {
        // Only an invalid number refuses the link. Any other result accepts the drop, including
        // one where nothing new was staged.
        if (addParticipantToStagingAreaFromURL(link) == Invalid) {
            event->ignore();
            return;
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}
