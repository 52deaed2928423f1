#pragma once

#include "VQX3ConferenceMenuController.h"

class VQX3ParticipantListFilter;

inline const QString VQX3AutomationConferenceSortingAlphabeticallyAscIdentifier =
    QStringLiteral("VQX3AutomationConferenceSortingAlphabeticallyAscIdentifier");
inline const QString VQX3AutomationConferenceSortingAlphabeticallyDescIdentifier =
    QStringLiteral("VQX3AutomationConferenceSortingAlphabeticallyDescIdentifier");
inline const QString VQX3AutomationConferenceSortingArrivalDescIdentifier =
    QStringLiteral("VQX3AutomationConferenceSortingArrivalDescIdentifier");
inline const QString VQX3AutomationConferenceSortingArrivalAscIdentifier =
    QStringLiteral("VQX3AutomationConferenceSortingArrivalAscIdentifier");

// The roster's sorting menu: by name either way, by arrival either way; the order in
// use is checked and cannot be chosen again.
class VQX3ParticipantsSortingMenuController : public VQX3ConferenceMenuController {
public:
    inline static const QString WindowIdentifier =
        QStringLiteral("VQX3AutomationConferenceSortingMenuWindowIdentifier");

    explicit VQX3ParticipantsSortingMenuController(std::weak_ptr<VQX3ParticipantListFilter> participantsFilter);

    VQX3MenuWindow* menuWindow();
    std::shared_ptr<VQX3MenuNode> sortingMenuNode();

private:
    std::weak_ptr<VQX3ParticipantListFilter> m_participantsFilter;
};
