#include "VQX3ParticipantListFilter.h"

#include "VQX3ParticipantSortingUtil.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXDataSet.h"

namespace {

const KXActiveParticipant* active(const KXParticipant& participant) {
    return dynamic_cast<const KXActiveParticipant*>(&participant);
}

VQX3ParticipantListFilter::Participants arrayOf(const std::shared_ptr<KXDataSet>& dataSet) {
    return dataSet ? dataSet->array() : VQX3ParticipantListFilter::Participants();
}

} // namespace

VQX3ParticipantListFilter::VQX3ParticipantListFilter(std::weak_ptr<KXConference> conference,
                                                     std::weak_ptr<VQX3ParticipantListFilterDelegate> delegate)
    : m_conference(std::move(conference)), m_delegate(std::move(delegate)) {
    m_inCollaborationParticipantsPredicate = [](const KXParticipant& p) {
        const auto* a = active(p);
        return a && a->isApplicationSharingActive();
    };
    m_notInCollaborationParticipantsPredicate = [](const KXParticipant& p) {
        const auto* a = active(p);
        return a && !a->isApplicationSharingActive();
    };
    m_notInVideoParticipantsPredicate = [](const KXParticipant& p) {
        const auto* a = active(p);
        if (!a) {
            return false;
        }
        const auto status = a->videoStatus();
        return status == KXParticipantMediaStatus::ParticipantMediaNone ||
               status == KXParticipantMediaStatus::ParticipantMediaReceiveOnly ||
               status == KXParticipantMediaStatus::ParticipantMediaBlockedByServer;
    };
    m_raisedHandParticipantsPredicate = [](const KXParticipant& p) {
        const auto* a = active(p);
        return a && a->isHandRaised();
    };
    refreshParticipantsList();
}

void VQX3ParticipantListFilter::setFilterType(qint64 filterType) {
    m_filterType = filterType;
    refreshParticipantsList();
}

void VQX3ParticipantListFilter::setSortCriterion(qint64 sortCriterion, bool ascending) {
    m_sortCriterion = sortCriterion;
    m_sortAscending = ascending;
    sortParticipantsBy(m_sortCriterion, m_sortAscending);
}

void VQX3ParticipantListFilter::refreshParticipantsList() {
    m_filteredParticipants = participantsFilteredBy(m_filterType, m_sortCriterion, m_sortAscending);
    tellDelegate();
}

void VQX3ParticipantListFilter::sortParticipantsBy(qint64 sortCriterion, bool ascending) {
    m_filteredParticipants = VQX3ParticipantSortingUtil::sortArray(m_filteredParticipants, sortCriterion, ascending);
    tellDelegate();
}

void VQX3ParticipantListFilter::tellDelegate() const {
    if (auto delegate = m_delegate.lock()) {
        delegate->filterDataDidChange();
    }
}

VQX3ParticipantListFilter::Participants
VQX3ParticipantListFilter::participantsFilteredBy(qint64 filterType, qint64 sortCriterion, bool ascending) const {
    if (filterType < All || filterType > RaisedHands) {
        return {};
    }
    return VQX3ParticipantSortingUtil::sortArray(membersOf(filterType), sortCriterion, ascending);
}

VQX3ParticipantListFilter::Participants VQX3ParticipantListFilter::membersOf(qint64 filterType) const {
    switch (filterType) {
    case All:
        return allParticipants();
    case Dropped:
        return droppedParticipants();
    case RecentTalkers:
        return recentTalkers();
    case InCollaboration:
        return inCollaborationParticipants();
    case NotInCollaboration:
        return notInCollaborationParticipants();
    case NotInVideo:
        return notInVideoParticipants();
    case RaisedHands:
        return raisedHandParticipants();
    default:
        return {};
    }
}

quint64 VQX3ParticipantListFilter::counterForFilterType(qint64 filterType) const {
    auto conference = m_conference.lock();
    if (!conference) {
        return 0;
    }
    switch (filterType) {
    case All:
        return conference->activeParticipants()->count();
    case Dropped:
        return conference->droppedParticipantsDS()->count();
    case RecentTalkers:
        return conference->recentTalkerParticipants()->count();
    case InCollaboration:
        return countActiveMatching(m_inCollaborationParticipantsPredicate);
    case NotInCollaboration:
        return countActiveMatching(m_notInCollaborationParticipantsPredicate);
    case NotInVideo:
        return countActiveMatching(m_notInVideoParticipantsPredicate);
    case RaisedHands:
        return countActiveMatching(m_raisedHandParticipantsPredicate);
    default:
        return 0;
    }
}

QString VQX3ParticipantListFilter::filterNameForType(qint64 filterType) {
    switch (filterType) {
    case All:
        return VQX3LocalizedString("VQX3ConferenceParticipantFilter.all", "All Participants");
    case Dropped:
        return VQX3LocalizedString("VQX3ConferenceParticipantFilter.dropped", "Dropped participants");
    case RecentTalkers:
        return VQX3LocalizedString("VQX3ConferenceParticipantFilter.talkers", "Recent talkers");
    case InCollaboration:
        return VQX3LocalizedString("VQX3ConferenceParticipantFilter.inCollab", "In Collaboration");
    case NotInCollaboration:
        return VQX3LocalizedString("VQX3ConferenceParticipantFilter.notInCollab", "Not in collaboration");
    case NotInVideo:
        return VQX3LocalizedString("VQX3ConferenceParticipantFilter.notInVideo", "Not in Video");
    case RaisedHands:
        return VQX3LocalizedString("VQX3ConferenceParticipantFilter.raisedHands", "Raised hands");
    default:
        return QString();
    }
}

VQX3ParticipantListFilter::Participants VQX3ParticipantListFilter::allParticipants() const {
    auto conference = m_conference.lock();
    return conference ? arrayOf(conference->activeParticipants()) : Participants();
}

VQX3ParticipantListFilter::Participants VQX3ParticipantListFilter::droppedParticipants() const {
    auto conference = m_conference.lock();
    return conference ? arrayOf(conference->droppedParticipantsDS()) : Participants();
}

VQX3ParticipantListFilter::Participants VQX3ParticipantListFilter::recentTalkers() const {
    auto conference = m_conference.lock();
    return conference ? arrayOf(conference->recentTalkerParticipants()) : Participants();
}

VQX3ParticipantListFilter::Participants VQX3ParticipantListFilter::inCollaborationParticipants() const {
    return activeMatching(m_inCollaborationParticipantsPredicate);
}

VQX3ParticipantListFilter::Participants VQX3ParticipantListFilter::notInCollaborationParticipants() const {
    return activeMatching(m_notInCollaborationParticipantsPredicate);
}

VQX3ParticipantListFilter::Participants VQX3ParticipantListFilter::notInVideoParticipants() const {
    return activeMatching(m_notInVideoParticipantsPredicate);
}

VQX3ParticipantListFilter::Participants VQX3ParticipantListFilter::raisedHandParticipants() const {
    return activeMatching(m_raisedHandParticipantsPredicate);
}

VQX3ParticipantListFilter::Participants VQX3ParticipantListFilter::activeMatching(const Predicate& predicate) const {
    Participants members;
    for (const auto& participant : allParticipants()) {
        if (participant && predicate(*participant)) {
            members.append(participant);
        }
    }
    return members;
}

quint64 VQX3ParticipantListFilter::countActiveMatching(const Predicate& predicate) const {
    quint64 count = 0;
    for (const auto& participant : allParticipants()) {
        if (participant && predicate(*participant)) {
            ++count;
        }
    }
    return count;
}
