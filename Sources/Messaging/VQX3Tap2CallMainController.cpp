#include "VQX3Tap2CallMainController.h"

#include "VQX3MessagingConversation.h"
#include "VQX3MessagingParticipant.h"
#include "VQX3Tap2CallContextMenuController.h"

#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Notifications.h"

std::shared_ptr<VQX3Tap2CallMainController>
VQX3Tap2CallMainController::create(std::shared_ptr<VQX3CallsSession> session) {
    return std::shared_ptr<VQX3Tap2CallMainController>(new VQX3Tap2CallMainController(std::move(session)));
}

VQX3Tap2CallMainController::VQX3Tap2CallMainController(std::shared_ptr<VQX3CallsSession> session)
    : m_session(std::move(session)), m_contextMenu(std::make_shared<VQX3Tap2CallContextMenuController>(m_session)) {}

VQX3Tap2CallMainController::~VQX3Tap2CallMainController() {
    if (m_tap2CallPopover) {
        m_tap2CallPopover->setPopoverDelegate({});
    }
}

void VQX3Tap2CallMainController::showVideoCallMenu(bool video, bool rightClick,
                                                   const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                                   const QRectF& rect, QWidget* view) {
    SingleParticipant single;
    if (conversation && !conversation->isMultiParty()) {
        single.participant = conversation->p2pMessagingParticipant();
    }
    showCallMenuWithVideo(video, rightClick, single, {conversation, nullptr}, rect, view);
}

void VQX3Tap2CallMainController::showVideoCallMenu(bool video, bool rightClick,
                                                   const std::shared_ptr<ContactGroup>& group, const QRectF& rect,
                                                   QWidget* view) {
    SingleParticipant single;
    if (group && group->numberOfMembers() < 2 && !group->members().isEmpty()) {
        single.contact = group->members().first();
    }
    showCallMenuWithVideo(video, rightClick, single, {nullptr, group}, rect, view);
}

void VQX3Tap2CallMainController::showCallMenuWithVideo(bool video, bool rightClick, const SingleParticipant& single,
                                                       const Configuration& configuration, const QRectF& rect,
                                                       QWidget* view) {
    const double arrowPosition = rightClick ? 0.0 : 1.0;
    if (!single.isEmpty()) {
        if (single.participant) {
            m_contextMenu->setParticipant(single.participant);
        } else {
            m_contextMenu->setContact(single.contact);
        }
        m_contextMenu->setVideoCallAllowed(video);
        m_contextMenu->setHiddenCallImage(false);
        VQX3MenuWindow* window = m_contextMenu->menuWindow();
        window->setEdgeMask(VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Above);
        window->setPreferredArrowPosition(arrowPosition);
        window->setClosesWhenResignsKey(true);
        window->setPopoverDelegate(weak_from_this());
        window->showRelativeToRect(rect, view);
        m_contextMenu->setMenuOpen(true);
        return;
    }
    if (!m_tap2CallMenuController) {
        m_tap2CallMenuController = new VQX3Tap2CallMenuViewController(m_session);
        std::weak_ptr<VQX3Tap2CallMainController> weak = weak_from_this();
        m_tap2CallMenuController->setCompletionBlock([weak] {
            dispatchMain([weak] {
                if (auto self = weak.lock()) {
                    self->closePopover();
                }
            });
        });
    }
    if (configuration.conversation) {
        m_tap2CallMenuController->configureWithConversation(configuration.conversation);
    } else if (configuration.group) {
        m_tap2CallMenuController->configureWithContactGroup(configuration.group);
    }
    m_tap2CallMenuController->configureLabelsForTap2CallMenu(video);
    if (!m_tap2CallPopover) {
        m_tap2CallPopover = std::make_unique<VQX3Popover>();
        m_tap2CallPopover->setObjectName(VQX3AutomationTap2CallPopoverIdentifier);
        m_tap2CallPopover->setPopoverDelegate(weak_from_this());
        m_tap2CallPopover->setPopoverBackgroundColor(
            VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack")));
        m_tap2CallPopover->setEdgeMask(VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Above);
        m_tap2CallPopover->setClosesWhenResignsKey(true);
        m_tap2CallPopover->setRoundCorners(true);
        m_tap2CallPopover->setArrowWidth(0);
        m_tap2CallPopover->setArrowHeight(0);
        m_tap2CallPopover->setSubViewController(m_tap2CallMenuController);
    }
    m_tap2CallPopover->setPreferredArrowPosition(arrowPosition);
    m_tap2CallPopover->setFloatingLevel(true);
    m_tap2CallMenuController->adjustSize();
    m_tap2CallPopover->showRelativeToRect(rect, view);
}

bool VQX3Tap2CallMainController::isMenuOpen() const { return m_contextMenu->isMenuOpen() || m_open; }

void VQX3Tap2CallMainController::closePopover() {
    if (m_tap2CallPopover && m_tap2CallPopover->isVisible()) {
        m_tap2CallPopover->close();
    }
}

void VQX3Tap2CallMainController::removeContactFromList(const std::shared_ptr<VQX3Contact>& contact) {
    if (m_tap2CallMenuController && m_tap2CallMenuController->removeContact(contact)) {
        closePopover();
    }
}

void VQX3Tap2CallMainController::popoverDidOpen(VQX3Popover* popover) {
    if (popover == m_tap2CallPopover.get()) {
        m_open = true;
    }
}

void VQX3Tap2CallMainController::popoverDidCloseByUserInteraction(VQX3Popover* popover) {
    // A close can be reported again while the window hides (its focus moves on): one
    // close is one report.
    if (popover != m_tap2CallPopover.get() || !m_open) {
        return;
    }
    m_open = false;
    NotificationCenter::defaultCenter().post(VQX3Tap2CallContextMenuController::DidCloseMenuNotification);
}
