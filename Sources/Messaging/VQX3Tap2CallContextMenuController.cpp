#include "VQX3Tap2CallContextMenuController.h"

#include "Platform/Foundation/SharedInstances.h"

#include "VQX3MessagingParticipant.h"
#include "VQX3Tap2CallContextMenuItemView.h"

#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Toolkit/VQX3MenuItemViews.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"

namespace {
VQX3Tap2CallContextMenuController::CallStarter& callStarter() {
    static SharedSlot<VQX3Tap2CallContextMenuController::CallStarter> starter;
    return *starter;
}
} // namespace

VQX3Tap2CallContextMenuController::VQX3Tap2CallContextMenuController(std::shared_ptr<VQX3CallsSession> session)
    : m_session(std::move(session)) {
    Q_ASSERT(m_session);
}

void VQX3Tap2CallContextMenuController::setCallStarter(CallStarter starter) { callStarter() = std::move(starter); }

void VQX3Tap2CallContextMenuController::setContact(const std::shared_ptr<VQX3Contact>& contact) {
    m_endpoints = contact ? contact->callEndpoints() : QList<VQX3ContactEndpoint>();
}

void VQX3Tap2CallContextMenuController::setParticipant(const std::shared_ptr<VQX3MessagingParticipant>& participant) {
    m_endpoints = participant ? participant->phoneEndpoints().value_or(QList<VQX3ContactEndpoint>())
                              : QList<VQX3ContactEndpoint>();
}

std::shared_ptr<VQX3MenuNode> VQX3Tap2CallContextMenuController::contactMenuNode() {
    auto root = VQX3MenuNode::make(QString());
    const auto preferred = VQX3ContactAddresses::findPreferedEndpoint(m_endpoints);
    QImage selection;
    if (!m_hiddenCallImage) {
        selection = VQX3ToolkitImages::imageNamed(m_videoCallAllowed ? QStringLiteral("video_call_hover_icon")
                                                                     : QStringLiteral("audio_call_hover_icon"));
    }
    QList<std::shared_ptr<VQX3MenuNode>> children;
    std::weak_ptr<VQX3Tap2CallContextMenuController> weak = weak_from_this();
    for (int i = 0; i < m_endpoints.size(); ++i) {
        const auto& endpoint = m_endpoints.at(i);
        VQX3MenuNode::Values values;
        values.title = endpoint.typeName().toUpper();
        values.description = endpoint.address();
        values.automationIdentifier = NodeAutomationIdentifier;
        values.selectionImage = selection;
        values.type = MenuNodeType;
        values.enabled = true;
        values.representedFeatureEnabled = preferred && *preferred == endpoint;
        values.drawSeparator = i == m_endpoints.size() - 1;
        const QString number = endpoint.address();
        values.onClickHandler = [weak, number](const std::shared_ptr<VQX3MenuNode>&) {
            if (auto self = weak.lock()) {
                self->clicked(number);
            }
        };
        children.append(VQX3MenuNode::make(std::move(values)));
    }
    root->setChildren(children);
    return root;
}

void VQX3Tap2CallContextMenuController::clicked(const QString& number) {
    if (m_rowChooser) {
        m_rowChooser(number);
        return;
    }
    if (m_videoCallAllowed) {
        makeVideoCall(number);
    } else {
        makeAudioCall(number);
    }
}

void VQX3Tap2CallContextMenuController::makeAudioCall(const QString& number) const {
    if (const auto& audio = callStarter().audio) {
        audio(number);
    } else if (auto sessions = m_session->callSessionManager()) {
        sessions->startCallWithNumber(number);
    } else {
        VQX3Log::error(QStringLiteral("[%@] No call session manager to call with"), ClassName);
        return;
    }
    VQX3Analytics::reportCallOrigination(CallOriginationConversation);
}

void VQX3Tap2CallContextMenuController::makeVideoCall(const QString& number) const {
    if (const auto& video = callStarter().video) {
        video(number);
    } else if (auto sessions = m_session->callSessionManager()) {
        sessions->startVideoCallWithNumber(number);
    } else {
        VQX3Log::error(QStringLiteral("[%@] No call session manager to call with"), ClassName);
        return;
    }
    VQX3Analytics::reportCallOrigination(CallOriginationConversation);
}

VQX3Tap2CallContextMenuController::~VQX3Tap2CallContextMenuController() {
    if (m_menuFlowController) {
        m_menuFlowController->setDelegate({});
    }
    if (m_window) {
        m_window->hide();
        m_window->deleteLater();
    }
}

VQX3MenuWindow* VQX3Tap2CallContextMenuController::menuWindow() {
    // Each time: the registered views go with a reset of the shared instances.
    VQX3Tap2CallContextMenuItemView::registerWithMenuFactory();
    if (m_window) {
        m_menuFlowController->updateMenuWithRootNode(contactMenuNode());
        return m_window;
    }
    m_menuFlowController = VQX3MenuFlowController::make(weak_from_this());
    m_menuFlowController->setIgnoreRelativeViewWhenClosing(true);
    // Read by the window's first table only.
    m_menuFlowController->setWidthOfView(MenuWidth);
    m_window = new VQX3MenuWindow(m_menuFlowController, contactMenuNode());
    m_window->setObjectName(VQX3AutomationTap2CallContextMenuWindowIdentifier);
    m_window->setPreferredArrowPosition(0);
    m_window->setEdgeMask(VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Above);
    m_window->setArrowWidth(0);
    m_window->setArrowHeight(0);
    m_window->setRoundCorners(true);
    m_window->setPopoverBackgroundColor(QColor(Qt::transparent));
    return m_window;
}

void VQX3Tap2CallContextMenuController::setMenuOpen(bool open) {
    m_menuOpen = open;
    if (m_menuFlowController) {
        m_menuFlowController->setMenuOpen(open);
    }
}

void VQX3Tap2CallContextMenuController::closeMenu() {
    if (m_menuFlowController) {
        m_menuFlowController->closeMenu();
    }
}

void VQX3Tap2CallContextMenuController::menuDidClose() {
    m_menuOpen = false;
    if (m_window) {
        m_window->release();
        m_window = nullptr;
    }
    if (m_closeHandler) {
        m_closeHandler();
    }
    NotificationCenter::defaultCenter().post(DidCloseMenuNotification);
}
