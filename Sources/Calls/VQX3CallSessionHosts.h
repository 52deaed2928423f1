#pragma once

#include "Sources/Calls/VQX3CallIdentity.h"
#include "Sources/Calls/VQX3CallSharing.h"

#include <QList>
#include <QString>

#include <memory>
#include <utility>

class KXConferenceDrovik;

// What a call asks of the subsystems above the call engine: the user's call features,
// the remote party's contact, the call's collaboration and a conference's room-system
// link. Each library installs its answers at launch; until then each answer is a
// neutral one (nothing allowed, nobody found, no collaboration, no room system).
namespace VQX3CallSessionHosts {

// The user's call features (extending to cellular, exclusion, automatic callback,
// park), as the call-feature manager answers them.
class CallFeatures {
public:
    virtual ~CallFeatures() = default;
    virtual bool isExtendActiveCallAllowed() const = 0;
    virtual bool isExtendActiveCallRequestPending() const = 0;
    virtual bool isExclusionAllowed() const = 0;
    virtual bool isExclusionEnabled() const = 0;
    virtual bool isAutomaticCallbackAllowed() const = 0;
    // The features the server provisioned (type and status of each).
    virtual QList<std::pair<int, int>> availableFeatures() const = 0;
};
class NeutralCallFeatures : public CallFeatures {
public:
    bool isExtendActiveCallAllowed() const override { return false; }
    bool isExtendActiveCallRequestPending() const override { return false; }
    bool isExclusionAllowed() const override { return false; }
    bool isExclusionEnabled() const override { return false; }
    bool isAutomaticCallbackAllowed() const override { return false; }
    QList<std::pair<int, int>> availableFeatures() const override { return {}; }
};

// The contact behind a remote address. The neutral answer never completes: the call
// keeps the name it has.
class Contacts {
public:
    virtual ~Contacts() = default;
    virtual void resolveContact(const QString& address, VQX3CallIdentity::ContactResolution completion) = 0;
};
class NeutralContacts : public Contacts {
public:
    void resolveContact(const QString&, VQX3CallIdentity::ContactResolution) override {}
};

// The collaboration of a call, as the collaboration subsystem reports it.
class Collaborations {
public:
    virtual ~Collaborations() = default;
    virtual VQX3CallSharing::CollaborationState collaborationStateForCallId(qint64 callId) const = 0;
};
class NeutralCollaborations : public Collaborations {
public:
    VQX3CallSharing::CollaborationState collaborationStateForCallId(qint64) const override { return {}; }
};

// A conference's room-system manager, which the room-system layer makes over the
// conference's room-system link; an answer without a manager is none.
class RoomSystems {
public:
    virtual ~RoomSystems() = default;
    virtual VQX3CallSharing::RoomSystemSharing
    roomSystemSharingForDrovik(const std::shared_ptr<KXConferenceDrovik>& drovik) = 0;
};
class NeutralRoomSystems : public RoomSystems {
public:
    VQX3CallSharing::RoomSystemSharing roomSystemSharingForDrovik(const std::shared_ptr<KXConferenceDrovik>&) override {
        return {};
    }
};

// The installed answers, or the neutral ones.
CallFeatures& callFeatures();
Contacts& contacts();
Collaborations& collaborations();
RoomSystems& roomSystems();

// Installs a library's answers (an empty pointer goes back to the neutral ones) and
// gives back those it replaces. One reset of the shared instances empties them all.
std::shared_ptr<CallFeatures> install(std::shared_ptr<CallFeatures> answers);
std::shared_ptr<Contacts> install(std::shared_ptr<Contacts> answers);
std::shared_ptr<Collaborations> install(std::shared_ptr<Collaborations> answers);
std::shared_ptr<RoomSystems> install(std::shared_ptr<RoomSystems> answers);

} // namespace VQX3CallSessionHosts
