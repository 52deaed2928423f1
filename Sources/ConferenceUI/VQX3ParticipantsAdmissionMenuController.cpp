#include "VQX3ParticipantsAdmissionMenuController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXPendingParticipant.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

VQX3ParticipantsAdmissionMenuController::VQX3ParticipantsAdmissionMenuController(
    std::weak_ptr<VQX3CallSession> callSession)
    : m_callSession(std::move(callSession)) {}

VQX3MenuWindow* VQX3ParticipantsAdmissionMenuController::menuWindow() {
    return windowForTree(admissionMenuNode(), 0.0, 7, WindowIdentifier);
}

void VQX3ParticipantsAdmissionMenuController::updateMenu() {
    if (window() && window()->isVisible()) {
        menuFlowController()->updateMenuWithRootNode(admissionMenuNode());
    }
}

QList<std::shared_ptr<KXPendingParticipant>> VQX3ParticipantsAdmissionMenuController::pendingParticipants() const {
    auto session = m_callSession.lock();
    auto conference = session ? session->conference() : nullptr;
    return conference ? conference->pendingParticipants() : QList<std::shared_ptr<KXPendingParticipant>>();
}

std::shared_ptr<VQX3MenuNode> VQX3ParticipantsAdmissionMenuController::admissionMenuNode() {
    auto session = m_callSession.lock();
    const bool allowed = session && session->moderation().acceptDenyPendingParticipantAllowed();
    QList<std::shared_ptr<VQX3MenuNode>> children;

    VQX3MenuNode::Values header;
    header.title = VQX3LocalizedString("VQX3ParticipantsAdmissionMenuRequestingAdmission", "Requesting Admission");
    header.type = 2;
    header.drawSeparator = true;
    header.automationIdentifier = VQX3AutomationConferenceAdmissionTitleIdentifier;
    children.append(VQX3MenuNode::make(std::move(header)));

    const auto shown = pendingParticipants();
    QStringList shownIds;
    for (const auto& participant : shown) {
        shownIds.append(participant->participantId());
        VQX3MenuNode::Values values;
        values.title = participant->displayName();
        values.automationIdentifier = VQX3AutomationConferenceAdmissionParticipantIdentifier;
        auto node = VQX3MenuNode::make(std::move(values));
        node->setChildren(pendingParticipantAdmittanceNode(participant)->children());
        children.append(node);
    }

    std::weak_ptr<VQX3CallSession> weakSession = m_callSession;
    auto answerAll = [weakSession, shownIds](bool admit) {
        auto s = weakSession.lock();
        auto conference = s ? s->conference() : nullptr;
        if (!conference) {
            return;
        }
        for (const auto& participant : conference->pendingParticipants()) {
            if (!shownIds.contains(participant->participantId())) {
                continue;
            }
            admit ? s->moderation().acceptPendingParticipant(participant)
                  : s->moderation().denyPendingParticipant(participant);
        }
    };
    VQX3MenuNode::Values admitAll;
    admitAll.title = VQX3LocalizedString("VQX3ParticipantsAdmissionMenuAdmitAll", "Admit All");
    admitAll.automationIdentifier = VQX3AutomationConferenceAdmissionAdmitAllIdentifier;
    admitAll.enabled = allowed;
    admitAll.onClickHandler = [answerAll](const std::shared_ptr<VQX3MenuNode>&) { answerAll(true); };
    children.append(VQX3MenuNode::make(std::move(admitAll)));
    VQX3MenuNode::Values refuseAll;
    refuseAll.title = VQX3LocalizedString("VQX3ParticipantsAdmissionMenuRefuseAll", "Refuse All");
    refuseAll.automationIdentifier = VQX3AutomationConferenceAdmissionRefuseAllIdentifier;
    refuseAll.enabled = allowed;
    refuseAll.onClickHandler = [answerAll](const std::shared_ptr<VQX3MenuNode>&) { answerAll(false); };
    children.append(VQX3MenuNode::make(std::move(refuseAll)));

    auto root = std::make_shared<VQX3MenuNode>();
    root->setChildren(children);
    return root;
}

std::shared_ptr<VQX3MenuNode> VQX3ParticipantsAdmissionMenuController::pendingParticipantAdmittanceNode(
    const std::shared_ptr<KXPendingParticipant>& participant) {
    auto session = m_callSession.lock();
    const bool allowed = session && session->moderation().acceptDenyPendingParticipantAllowed();
    std::weak_ptr<VQX3CallSession> weakSession = m_callSession;
    auto entry = [&](const QString& title, const QString& identifier, bool admit) {
        VQX3MenuNode::Values values;
        values.title = title;
        values.automationIdentifier = identifier;
        values.enabled = allowed;
        values.onClickHandler = [weakSession, participant, admit](const std::shared_ptr<VQX3MenuNode>&) {
            if (auto s = weakSession.lock()) {
                admit ? s->moderation().acceptPendingParticipant(participant)
                      : s->moderation().denyPendingParticipant(participant);
            }
        };
        return VQX3MenuNode::make(std::move(values));
    };
    auto node = std::make_shared<VQX3MenuNode>();
    node->setTitle(participant ? participant->displayName() : QString());
    node->setChildren({
        entry(VQX3LocalizedString("VQX3ParticipantsAdmissionMenuAdmitParticipant", "Admit to Meeting"),
              VQX3AutomationConferenceAdmissionAdmitParticipantIdentifier, true),
        entry(VQX3LocalizedString("VQX3ParticipantsAdmissionMenuRefuseParticipant", "Refuse Admittance"),
              VQX3AutomationConferenceAdmissionDenyParticipantIdentifier, false),
    });
    return node;
}
