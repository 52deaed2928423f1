#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class KXConference;
class KXParticipant;

class VQX3ParticipantListFilterDelegate {
public:
    virtual ~VQX3ParticipantListFilterDelegate() = default;
    virtual void filterDataDidChange() = 0;
};

// The roster's model for one conference: which participants it shows (the filter
// type) and in which order (the sort criterion and direction). Filter types: 0 all,
// 1 dropped, 2 recent talkers, 3 in collaboration, 4 not in collaboration, 5 not in
// video, 6 raised hands. Sort criteria: 0 arrival, 1 name. Main thread only.
class VQX3ParticipantListFilter {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ParticipantListFilter");
    using Participants = QList<std::shared_ptr<KXParticipant>>;
    using Predicate = std::function<bool(const KXParticipant&)>;

    enum FilterType : qint64 {
        All = 0,
        Dropped = 1,
        RecentTalkers = 2,
        InCollaboration = 3,
        NotInCollaboration = 4,
        NotInVideo = 5,
        RaisedHands = 6,
    };

    // Refreshes at once, so the delegate hears of the first list before the caller has
    // even stored the filter.
    VQX3ParticipantListFilter(std::weak_ptr<KXConference> conference,
                              std::weak_ptr<VQX3ParticipantListFilterDelegate> delegate);

    std::shared_ptr<KXConference> conference() const { return m_conference.lock(); }
    std::shared_ptr<VQX3ParticipantListFilterDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<VQX3ParticipantListFilterDelegate> delegate) { m_delegate = std::move(delegate); }
    qint64 filterType() const { return m_filterType; }
    qint64 sortCriterion() const { return m_sortCriterion; }
    bool sortAscending() const { return m_sortAscending; }
    const Participants& filteredParticipants() const { return m_filteredParticipants; }

    void setFilterType(qint64 filterType);
    // Re-sorts the list held: who joined or left since the last refresh is not seen.
    void setSortCriterion(qint64 sortCriterion, bool ascending);
    void refreshParticipantsList();
    void sortParticipantsBy(qint64 sortCriterion, bool ascending);
    Participants participantsFilteredBy(qint64 filterType, qint64 sortCriterion, bool ascending) const;
    // Read fresh from the conference; 0 for an unknown type.
    quint64 counterForFilterType(qint64 filterType) const;
    // Null for an unknown type.
    static QString filterNameForType(qint64 filterType);

    Participants allParticipants() const;
    Participants droppedParticipants() const;
    Participants recentTalkers() const;
    Participants inCollaborationParticipants() const;
    Participants notInCollaborationParticipants() const;
    Participants notInVideoParticipants() const;
    Participants raisedHandParticipants() const;

private:
    Participants membersOf(qint64 filterType) const;
    Participants activeMatching(const Predicate& predicate) const;
    quint64 countActiveMatching(const Predicate& predicate) const;
    void tellDelegate() const;

    std::weak_ptr<KXConference> m_conference;
    std::weak_ptr<VQX3ParticipantListFilterDelegate> m_delegate;
    qint64 m_filterType = All;
    qint64 m_sortCriterion = 0;
    bool m_sortAscending = false;
    Participants m_filteredParticipants;
    Predicate m_inCollaborationParticipantsPredicate;
    Predicate m_notInCollaborationParticipantsPredicate;
    Predicate m_notInVideoParticipantsPredicate;
    Predicate m_raisedHandParticipantsPredicate;
};
