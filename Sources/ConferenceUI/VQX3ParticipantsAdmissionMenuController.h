#pragma once

#include "VQX3ConferenceMenuController.h"

class KXPendingParticipant;
class VQX3CallSession;

inline const QString VQX3AutomationConferenceAdmissionTitleIdentifier =
    QStringLiteral("VQX3AutomationConferenceAdmissionTitleIdentifier");
inline const QString VQX3AutomationConferenceAdmissionParticipantIdentifier =
    QStringLiteral("VQX3AutomationConferenceAdmissionParticipantIdentifier");
inline const QString VQX3AutomationConferenceAdmissionAdmitAllIdentifier =
    QStringLiteral("VQX3AutomationConferenceAdmissionAdmitAllIdentifier");
inline const QString VQX3AutomationConferenceAdmissionRefuseAllIdentifier =
    QStringLiteral("VQX3AutomationConferenceAdmissionRefuseAllIdentifier");
inline const QString VQX3AutomationConferenceAdmissionAdmitParticipantIdentifier =
    QStringLiteral("VQX3AutomationConferenceAdmissionAdmitParticipantIdentifier");
inline const QString VQX3AutomationConferenceAdmissionDenyParticipantIdentifier =
    QStringLiteral("VQX3AutomationConferenceAdmissionDenyParticipantIdentifier");

// The lobby menu of a moderator: one entry per waiting participant with Admit and
// Refuse, then Admit All and Refuse All. The bulk entries answer exactly the
// participants the menu showed; someone who arrived later waits for the next look.
class VQX3ParticipantsAdmissionMenuController : public VQX3ConferenceMenuController {
public:
    inline static const QString WindowIdentifier =
        QStringLiteral("VQX3AutomationConferenceAdmissionMenuWindowIdentifier");

    explicit VQX3ParticipantsAdmissionMenuController(std::weak_ptr<VQX3CallSession> callSession);

    VQX3MenuWindow* menuWindow();
    // While the window is shown it follows the lobby and the capabilities.
    void updateMenu() override;
    std::shared_ptr<VQX3MenuNode> admissionMenuNode();
    std::shared_ptr<VQX3MenuNode>
    pendingParticipantAdmittanceNode(const std::shared_ptr<KXPendingParticipant>& participant);

private:
    QList<std::shared_ptr<KXPendingParticipant>> pendingParticipants() const;
    std::weak_ptr<VQX3CallSession> m_callSession;
};
