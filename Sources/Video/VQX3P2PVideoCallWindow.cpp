/*
 * Hosts a call's video component and handles contacts or another call dragged onto it. An entering
 * drag is judged by callWithId(), which decides whether the tint fades in; a drop goes to
 * performCallDropOperation(), which puts up the question and returns without waiting for the
 * choice. The index of the chosen button reaches a handler that locks weak references to the calls
 * and then merges or transfers. Contacts are read from the contacts manager, whereas a dragged
 * call is found through the id carried in the drag's data.
 */
#include "VQX3P2PVideoCallWindow.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Sources/CallUI/VQX3CallStackRules.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/MainWindow/VQX3P2PVideoCallWindowController.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <cstring>

namespace {

std::shared_ptr<VQX3CallSession> callSessionWithId(VQX3CallsSession& session, qint64 callId) {
    auto manager = session.callSessionManager();
    return manager ? manager->callSessionWithID(callId) : nullptr;
}

bool acceptsDropsNow(const VQX3CallSession& call) {
    const KXCallState state = call.callState();
    // A held call takes drops as well as an established one; in any other state the drag is
    // refused on entry.
    return state == KXCallState::Established || state == KXCallState::Held;
}

// Dragged contacts that can be called: one without a number can be neither merged nor
// transferred.
QList<VQX3ContactPtr> callableDraggedContacts(const std::shared_ptr<VQX3ContactsManager>& contacts) {
    QList<VQX3ContactPtr> callable;
    if (contacts) {
        for (const auto& contact : contacts->draggedContacts()) {
            if (contact && !contact->phoneAddress().isEmpty()) {
                callable << contact;
            }
        }
    }
    return callable;
}

} // namespace

void VQX3P2PVideoCallWindow::install(const std::shared_ptr<VQX3MainWindowSession>& session,
                                     const std::shared_ptr<VQX3CallMenusSession>& menus) {
    Q_ASSERT(session && menus);
    // The factory captures both shared pointers by value, so it keeps the session and the menus
    // alive for as long as it is itself kept.
    VQX3P2PVideoCallWindowController::setContentFactory([session, menus](VQX3P2PVideoCallWindowController& controller,
                                                                         const std::shared_ptr<VQX3CallSession>& call,
                                                                         QWidget* window) -> QWidget* {
        return new VQX3P2PVideoCallWindow(session, menus, controller, call, window);
    });
}

VQX3P2PVideoCallWindow::VQX3P2PVideoCallWindow(std::shared_ptr<VQX3MainWindowSession> session,
                                               std::shared_ptr<VQX3CallMenusSession> menus,
                                               VQX3P2PVideoCallWindowController& controller,
                                               std::shared_ptr<VQX3CallSession> callSession, QWidget* parent)
    : QWidget(parent), m_session(std::move(session)), m_menus(std::move(menus)), m_controller(&controller),
      m_callSession(std::move(callSession)) {
    Q_ASSERT(m_session && m_menus);
    setObjectName(VQX3AutomationP2PVideoCallWindowIdentifier);
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_videoComponent = std::make_shared<VQX3VideoComponentViewController>(m_session, m_menus, m_callSession);
    m_videoComponent->setDelegate(this, this);
    layout->addWidget(m_videoComponent->view());
    // The overlay is created after the component's view and stays out of the layout, so that it
    // can cover the view instead of sharing the space with it.
    setupDragAndDropOverlay();
}

void VQX3P2PVideoCallWindow::setupDragAndDropOverlay() {
    m_overlay = new QWidget(this);
    m_overlay->setObjectName(VQX3AutomationP2PVideoCallWindowDropOverlayIdentifier);
    // The overlay stays shown even at opacity 0, so without this it would take the clicks meant
    // for the video beneath it.
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlay->setAutoFillBackground(true);
    QPalette palette = m_overlay->palette();
    QColor tint = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue"));
    // This alpha multiplies with the opacity effect: at full opacity the tint covers 40%, and
    // halfway through a fade 0.5 x 0.4 = 20%.
    tint.setAlphaF(0.4);
    palette.setColor(QPalette::Window, tint);
    m_overlay->setPalette(palette);
    // Invisible until an acceptable drag hovers; it fades in and out.
    m_overlayAlpha = new QGraphicsOpacityEffect(m_overlay);
    m_overlayAlpha->setOpacity(0.0);
    m_overlay->setGraphicsEffect(m_overlayAlpha);
    m_overlay->show();
}

void VQX3P2PVideoCallWindow::fadeOverlay(double alpha) {
    // Size and stacking are renewed before each fade, since the component may have changed its
    // child widgets or raised them in the meantime.
    m_overlay->setGeometry(rect());
    m_overlay->raise();
    // No start value is set, so the fade begins at the current opacity. Qt stops a running
    // animation of the same property when a new one starts, so a quick leave after an enter turns
    // back from the level reached.
    auto* animation = new QPropertyAnimation(m_overlayAlpha, "opacity", m_overlayAlpha);
    animation->setDuration(250);
    animation->setEndValue(alpha);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// The component's view is a child of this one and goes with it.
VQX3P2PVideoCallWindow::~VQX3P2PVideoCallWindow() = default;

void VQX3P2PVideoCallWindow::videoComponentViewControllerDidChangeVideoViewAspectRatio(
    VQX3VideoComponentViewController* controller, double ratio) {
    // The controller is held through a QPointer; once it has been destroyed, ratio changes are
    // dropped.
    if (m_controller) {
        m_controller->videoComponentViewControllerDidChangeVideoViewAspectRatio(controller, ratio);
    }
}

std::optional<qint64> VQX3P2PVideoCallWindow::draggedCallId(const QMimeData* data, bool fromThisProgram) {
    if (!data || !fromThisProgram || !data->hasFormat(VQX3CallStackRules::CallIdPasteboardType)) {
        return std::nullopt;
    }
    const QByteArray bytes = data->data(VQX3CallStackRules::CallIdPasteboardType);
    // A payload of 7 or 9 bytes is refused here, so the copy below reads exactly the 8 bytes it
    // needs.
    if (bytes.size() != qsizetype(sizeof(qint64))) {
        return std::nullopt;
    }
    qint64 callId = 0;
    // Copied instead of cast, because the byte array's data need not be aligned for a qint64. The
    // bytes are taken in the machine's own order, which suits a drag within one program.
    std::memcpy(&callId, bytes.constData(), sizeof callId);
    return callId;
}

bool VQX3P2PVideoCallWindow::callWithId(qint64 callId, const QMimeData* data, bool fromThisProgram) const {
    if (!m_callSession || m_callSession->callId() != callId || !acceptsDropsNow(*m_callSession)) {
        return false;
    }
    auto contacts = m_session->contactsManager();
    // Tested before the contacts themselves, so dragging a group is refused even if its members
    // have numbers.
    if (contacts && contacts->draggingState() == VQX3ContactsDraggingState::ContactGroup) {
        return false;
    }
    // Contacts take precedence: when at least one can be called, the drag's data is not examined
    // for a call id. performCallDropOperation() follows the same order.
    if (!callableDraggedContacts(contacts).isEmpty()) {
        return true;
    }
    const auto dragged = draggedCallId(data, fromThisProgram);
    auto other = dragged ? callSessionWithId(*m_session, *dragged) : nullptr;
    // A call can't be dropped on itself, and the dragged call is the one asked whether it can join
    // this one.
    return other && other != m_callSession && other->transfers().callCanBeAddedToCall(*m_callSession);
}

bool VQX3P2PVideoCallWindow::performCallDropOperation(const QMimeData* data, bool fromThisProgram, qint64 callId) {
    if (!m_callSession || m_callSession->callId() != callId) {
        return false;
    }
    // Weak, so that an unanswered alert doesn't keep an ended call alive.
    std::weak_ptr<VQX3CallSession> own = m_callSession;
    const qint64 ownCallId = callId;
    const QString ownName = m_callSession ? m_callSession->identity().remoteDisplayName() : QString();
    const QString format = VQX3LocalizedString("VQX3MainWindowController.MergeTransferCallsAlert.Text",
                                               "Do you want to merge the calls or transfer %@ with %@?");
    auto manager = m_session->contactsManager();
    const QList<VQX3ContactPtr> contacts = callableDraggedContacts(manager);
    if (!contacts.isEmpty()) {
        const unsigned order = manager ? manager->contactDisplayOrder() : unsigned(VQX3Contact::FirstNameFirst);
        // The user answers later: a window closed by then takes its offer with it.
        QPointer<VQX3P2PVideoCallWindow> self(this);
        // Each contact gets a question of its own: dropping three callable contacts asks three
        // times, and each handler keeps its own address.
        for (const auto& contact : contacts) {
            const QString address = contact->phoneAddress();
            const QString name = contact->contactFirsLastNameInOrder(order);
            showMergeTransferCallsAlertWithText(
                cocoaFormat(format, ownName, name), [self, own, ownCallId, address](qint64 index) {
                    auto call = own.lock();
                    if (!self || !call) {
                        return;
                    }
                    // The indexes follow the button order in
                    // showMergeTransferCallsAlertWithText(): 0 merges, 1 transfers, and 2, cancel,
                    // matches neither branch.
                    if (index == 0) {
                        if (auto calls = self->m_session->callSessionManager()) {
                            calls->addParticipantToConference(address, ownCallId);
                        }
                    } else if (index == 1 && call->transfers().callCanBeTransferedToExtension()) {
                        // For a contact it is this window's call that is transferred, to the
                        // contact's number; whether it can be is asked only now, when the user has
                        // chosen.
                        call->transfers().transferToExtension(address);
                    }
                });
        }
        return true;
    }
    const auto dragged = draggedCallId(data, fromThisProgram);
    auto other = dragged ? callSessionWithId(*m_session, *dragged) : nullptr;
    if (!other) {
        return false;
    }
    std::weak_ptr<VQX3CallSession> weakOther = other;
    // Only the two calls are needed here, not the window, so this offer still works after the
    // window has closed as long as both calls exist. The dragged call is the one that is added or
    // transferred to this one.
    showMergeTransferCallsAlertWithText(
        cocoaFormat(format, ownName, other->identity().remoteDisplayName()), [own, weakOther](qint64 index) {
            auto call = own.lock();
            auto draggedCall = weakOther.lock();
            if (!call || !draggedCall) {
                return;
            }
            // Asked again now: the calls may have changed while the alert was up.
            if (index == 0 && draggedCall->transfers().callCanBeAddedToCall(*call)) {
                draggedCall->transfers().addToCall(*call);
            } else if (index == 1 && draggedCall->transfers().callCanBeTransferedToCall(*call)) {
                draggedCall->transfers().transferToCall(*call);
            }
        });
    // True means that the question was put, not that anything was merged or transferred.
    return true;
}

void VQX3P2PVideoCallWindow::showMergeTransferCallsAlertWithText(const QString& text,
                                                                 std::function<void(qint64 index)> handler) {
    // The order of these titles fixes the index given to the handler, so reordering them means
    // changing both handlers in performCallDropOperation().
    m_session->alertHandler().showAlertWithMessage(
        text, VQX3AlertImageType::None,
        QStringList{
            VQX3LocalizedString("VQX3MainWindowController.MergeTransferCallsAlert.MergeButtonTitle", "MERGE"),
            VQX3LocalizedString("VQX3MainWindowController.MergeTransferCallsAlert.TransferButtonTitle", "TRANSFER"),
            VQX3LocalizedString("VQX3MainWindowController.MergeTransferCallsAlert.CancelButtonTitle", "CANCEL")},
        VQX3P2PVideoCallWindowIdentifier, std::move(handler));
}

void VQX3P2PVideoCallWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Without a call the id is 0, but callWithId() refuses a missing call before it compares ids.
    // source() is non-null only for drags that began in this application.
    if (callWithId(m_callSession ? m_callSession->callId() : 0, event->mimeData(), event->source() != nullptr)) {
        fadeOverlay(1.0);
        event->setDropAction(Qt::CopyAction);
        // accept() keeps the copy action just set, whereas acceptProposedAction() would bring back
        // the one the source proposed.
        event->accept();
        return;
    }
    // Refused: the platform shows the not-allowed pointer.
    m_overlayAlpha->setOpacity(0.0);
    event->ignore();
}

void VQX3P2PVideoCallWindow::dragLeaveEvent(QDragLeaveEvent* event) {
    fadeOverlay(0.0);
    QWidget::dragLeaveEvent(event);
}

void VQX3P2PVideoCallWindow::dropEvent(QDropEvent* event) {
    // A drop ends the drag without a leave event, so the tint has to be faded out here as well.
    fadeOverlay(0.0);
    // A drop here is always a copy, whatever the source proposed (a held modifier
    // proposes a move): the dragged call or contact stays where it came from.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    performCallDropOperation(event->mimeData(), event->source() != nullptr,
                             m_callSession ? m_callSession->callId() : 0);
}

void VQX3P2PVideoCallWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The overlay is outside the layout, so nothing else makes it follow the window's size.
    m_overlay->setGeometry(rect());
}
