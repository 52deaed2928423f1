#pragma once

#include "VQX3ConferenceMenuController.h"

class VQX3ParticipantListFilter;

inline const QString VQX3AutomationConferenceFilterAllIdentifier =
    QStringLiteral("VQX3AutomationConferenceFilterAllIdentifier");
inline const QString VQX3AutomationConferenceFilterDroppedIdentifier =
    QStringLiteral("VQX3AutomationConferenceFilterDroppedIdentifier");
inline const QString VQX3AutomationConferenceFilterRecentTalkersIdentifier =
    QStringLiteral("VQX3AutomationConferenceFilterRecentTalkersIdentifier");
inline const QString VQX3AutomationConferenceFilterInCollabIdentifier =
    QStringLiteral("VQX3AutomationConferenceFilterInCollabIdentifier");
inline const QString VQX3AutomationConferenceFilterNotInCollabIdentifier =
    QStringLiteral("VQX3AutomationConferenceFilterNotInCollabIdentifier");
inline const QString VQX3AutomationConferenceFilterWithoutVideoIdentifier =
    QStringLiteral("VQX3AutomationConferenceFilterWithoutVideoIdentifier");
inline const QString VQX3AutomationConferenceFilterRaisedHandIdentifier =
    QStringLiteral("VQX3AutomationConferenceFilterRaisedHandIdentifier");

class VQX3ParticipantsFilterMenuControllerDelegate {
public:
    virtual ~VQX3ParticipantsFilterMenuControllerDelegate() = default;
    virtual bool localUserIsModerator() const = 0;
};

// The roster's filter menu: one entry per filter type with its count; the current one
// is checked and cannot be chosen again. Raised hands are offered to moderators only.
class VQX3ParticipantsFilterMenuController : public VQX3ConferenceMenuController {
public:
    inline static const QString WindowIdentifier = QStringLiteral("VQX3AutomationConferenceFilterMenuWindowIdentifier");

    VQX3ParticipantsFilterMenuController(std::weak_ptr<VQX3ParticipantListFilter> participantsFilter,
                                         std::weak_ptr<VQX3ParticipantsFilterMenuControllerDelegate> delegate);

    VQX3MenuWindow* menuWindow();
    // A non-moderator leaves the raised-hands view; an open menu follows the counts.
    void refreshIfNeeded();
    std::shared_ptr<VQX3MenuNode> filterMenuNode();
    static QString filterDescriptionForCounter(qint64 counter);

private:
    bool localUserIsModerator() const;
    std::weak_ptr<VQX3ParticipantListFilter> m_participantsFilter;
    std::weak_ptr<VQX3ParticipantsFilterMenuControllerDelegate> m_delegate;
};
