#pragma once

#include "Platform/VornuKexcore/KXTypes.h"

#include <QList>
#include <QString>

#include <memory>

class KXDataSet;
class KXParticipant;
class KXActiveParticipant;
class VQX3CallSession;
class VQX3ConferenceParticipantsDelegate;
class VQX3ParticipantStateManager;
class VQX3Timer;

// A conference call's participants as its roster sees them: the call session listens
// on the conference's five participant lists and hands their changes here, which keeps
// the order of the active talkers, tells the roster (talker changes at most once a
// second) and makes the state manager the active participants report to. Owned by its
// call session and never outliving it.
class VQX3CallParticipants {
public:
    explicit VQX3CallParticipants(VQX3CallSession& session);
    ~VQX3CallParticipants();
    VQX3CallParticipants(const VQX3CallParticipants&) = delete;
    VQX3CallParticipants& operator=(const VQX3CallParticipants&) = delete;

    // The roster, held weakly.
    std::shared_ptr<VQX3ConferenceParticipantsDelegate> conferenceParticipantsDelegate() const {
        return m_conferenceParticipantsDelegate.lock();
    }
    void setConferenceParticipantsDelegate(std::weak_ptr<VQX3ConferenceParticipantsDelegate> delegate) {
        m_conferenceParticipantsDelegate = std::move(delegate);
    }
    // Registers the session on the conference's five participant lists.
    void setConferenceParticipantsListDelegates();
    void dataSetDidChange(const std::shared_ptr<KXDataSet>& dataSet, KXDataSetChangeType changeType,
                          const QList<int>& valuesAtIndexes);
    void dataSetInvalidated(const std::shared_ptr<KXDataSet>& dataSet);
    // Delivers the queued talker changes, unless a delivery happened less than a second ago.
    void updateParticipants();
    QList<std::shared_ptr<KXParticipant>> activeTalkers() const { return m_activeTalkers; }
    std::shared_ptr<VQX3ParticipantStateManager> participantStateManager();
    bool hasParticipantWithControlableCamera() const;
    QList<std::shared_ptr<KXActiveParticipant>> conferenceParticipantsWithControlableCamera() const;
    QList<std::shared_ptr<KXParticipant>> conferencePendingDataSetParticipants() const;
    static bool participantsSet(const std::shared_ptr<KXDataSet>& dataSet, const QString& address);

    // What the conference window shows of the roster, the active talker and the name
    // banners; each setter tells the window.
    bool conferenceRosterHidden() const { return m_conferenceRosterHidden; }
    void setConferenceRosterHidden(bool hidden);
    bool conferenceActiveTalkerHidden() const { return m_conferenceActiveTalkerHidden; }
    void setConferenceActiveTalkerHidden(bool hidden);
    // Held by every call's conference window: the value lives in the user defaults.
    bool MSSConferenceNameBannersHidden() const;
    void setMSSConferenceNameBannersHidden(bool hidden);
    QList<std::shared_ptr<KXActiveParticipant>> selectedConferenceParticipants() const {
        return m_selectedConferenceParticipants;
    }
    void setSelectedConferenceParticipants(const QList<std::shared_ptr<KXActiveParticipant>>& participants) {
        m_selectedConferenceParticipants = participants;
    }

private:
    void activeTalkersDidChange(const std::shared_ptr<KXDataSet>& dataSet, KXDataSetChangeType changeType,
                                const QList<int>& indexes);
    void activeParticipantsDidChange(const std::shared_ptr<KXDataSet>& dataSet, KXDataSetChangeType changeType,
                                     const QList<int>& indexes,
                                     const std::shared_ptr<VQX3ConferenceParticipantsDelegate>& roster);

    VQX3CallSession& m_session;
    QList<std::shared_ptr<KXParticipant>> m_activeTalkers;
    QList<std::shared_ptr<KXParticipant>> m_participantsToUpdate;
    std::unique_ptr<VQX3Timer> m_participantUpdateTimer;
    std::shared_ptr<VQX3ParticipantStateManager> m_participantStateManager;
    std::weak_ptr<VQX3ConferenceParticipantsDelegate> m_conferenceParticipantsDelegate;
    bool m_conferenceRosterHidden = false;
    bool m_conferenceActiveTalkerHidden = false;
    QList<std::shared_ptr<KXActiveParticipant>> m_selectedConferenceParticipants;
};
