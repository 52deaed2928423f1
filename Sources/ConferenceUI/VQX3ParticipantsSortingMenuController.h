#pragma once

#include "VQX3ConferenceMenuController.h"

class VQX3ParticipantListFilter;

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
