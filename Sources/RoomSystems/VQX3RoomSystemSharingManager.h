#pragma once

#include "VQX3RoomSystemInfo.h"

#include "Platform/Foundation/Error.h"
#include "Sources/Core/VQX3RoomSystemConnectionStatus.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The domain of the one error the room-system managers make themselves: the user
// cancelled (code 1).
inline const QString VQX3RoomSystemSharingErrorDomain =
    QStringLiteral("com.vornu.lorimel.RoomSystemSharingErrorDomain");

class KXConferenceDrovik;
class VQX3RoomSystemSharingManager;

// The list window's view of a room-system manager. The two questions (turn the
// speakers up, the room system's PIN) are asked only of a delegate that says it
// answers them; every other report is optional.
class VQX3RoomSystemSharingManagerDelegate {
public:
    virtual ~VQX3RoomSystemSharingManagerDelegate() = default;
    virtual bool answersUnmutePermission() const { return false; }
    virtual void roomSystemManagerDidRequestUnmutePermission(VQX3RoomSystemSharingManager*,
                                                             std::function<void(bool allowed)>) {}
    virtual void roomSystemManagerDidChangeAvailableRoomSystems(VQX3RoomSystemSharingManager*) {}
    virtual void roomSystemManagerDidCompleteRetrieval(VQX3RoomSystemSharingManager*) {}
    virtual void roomSystemManagerDidFailToRetrieveAvailableRoomSystemList(VQX3RoomSystemSharingManager*,
                                                                           const Error&) {}
    virtual bool answersPasscodeRequest() const { return false; }
    virtual void roomSystemManagerDidRequestPasscode(VQX3RoomSystemSharingManager*,
                                                     std::function<void(bool confirmed, const QString& pin)>) {}
    virtual void roomSystemManagerDidConnectToRoomSystem(VQX3RoomSystemSharingManager*) {}
    virtual void roomSystemManagerDidFailToConnectToRoomSystem(VQX3RoomSystemSharingManager*,
                                                               const VQX3RoomSystemInfoPtr&, const Error&) {}
    virtual void roomSystemManagerDidDisconnectFromRoomSystem(VQX3RoomSystemSharingManager*,
                                                              const VQX3RoomSystemInfoPtr&, bool /*remotely*/) {}
    virtual void roomSystemManagerDidFailToDisconnectFromRoomSystem(VQX3RoomSystemSharingManager*, const Error&) {}
};

// What both room-system transports share: the search flag and its list, the room
// system being connected, the status, one PIN prompt per connection attempt, and the
// speaker rule (a search by sound asks to turn muted speakers up and puts them back
// afterwards). Main thread only; the transports bring their news here.
class VQX3RoomSystemSharingManager : public std::enable_shared_from_this<VQX3RoomSystemSharingManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3RoomSystemSharingManager");
    inline static const QString ErrorDomain = VQX3RoomSystemSharingErrorDomain;
    static constexpr int OperationCancelledByUserCode = 1;

    explicit VQX3RoomSystemSharingManager(std::weak_ptr<VQX3RoomSystemSharingManagerDelegate> delegate);
    virtual ~VQX3RoomSystemSharingManager();

    static std::shared_ptr<VQX3RoomSystemSharingManager>
    tovrelManagerWithDelegate(std::weak_ptr<VQX3RoomSystemSharingManagerDelegate> delegate);
    // A running conference's manager over its room-system link; none without a link.
    static std::shared_ptr<VQX3RoomSystemSharingManager>
    drovikManagerWithDrovik(std::shared_ptr<KXConferenceDrovik> drovik,
                            std::weak_ptr<VQX3RoomSystemSharingManagerDelegate> delegate);
    static Error operationCancelledByUserError();

    std::shared_ptr<VQX3RoomSystemSharingManagerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<VQX3RoomSystemSharingManagerDelegate> delegate) { m_delegate = std::move(delegate); }
    bool discoveryInProgress() const { return m_discoveryInProgress; }
    QList<VQX3RoomSystemInfoPtr> availabeRoomSystemInfoList() const { return m_available; }
    VQX3RoomSystemInfoPtr currentRoomSystemInfo() const { return m_current; }
    virtual VQX3RoomSystemConnectionStatus connectionStatus() const {
        return VQX3RoomSystemConnectionStatus::Disconnected;
    }
    bool passcodeHandled() const { return m_passcodeHandled; }
    double previousVolumeLevel() const { return m_previousVolumeLevel; }

    virtual void requestRetrieveRoomSystems();
    virtual void cancelRetrieveRoomSystems();
    virtual void requestConnectToRoomSystemWithInfo(const VQX3RoomSystemInfoPtr& info);
    virtual void requestDisconnectIncludingRoomSystem(bool includingRoomSystem);
    virtual void cleanUp();

protected:
    void checkVolumeLevelWithConfiramtionBlock(std::function<void(bool confirmed)> confirmation);
    void handleDidUpdateCurrentlyAvailableRoomSystemList(const QList<VQX3RoomSystemInfoPtr>& list);
    void handleDidCompleteRetrieval();
    void handleDidFailToRetrieveRoomSystemListWithError(const Error& error);
    virtual void handleDidConnectToRoomSystem();
    virtual void handleDidFailToConnectToRoomSystemWithError(const Error& error);
    void handlePasscodeRequestToRoomSystem(const VQX3RoomSystemInfoPtr& info, const Error& fallbackError,
                                           std::function<void(const QString& pin)> connectionBlock);
    virtual void handleDidDisconnectFromRoomSystemRemotely(bool remotely);
    virtual void handleDidFailToDisconnectFromRoomSystemWithError(const Error& error);
    void maximizeVolumePreservingLevel(double level, std::function<void()> done = {});
    void revertVolumeIfNeeded();

private:
    std::weak_ptr<VQX3RoomSystemSharingManagerDelegate> m_delegate;
    bool m_discoveryInProgress = false;
    QList<VQX3RoomSystemInfoPtr> m_available;
    VQX3RoomSystemInfoPtr m_current;
    bool m_passcodeHandled = true;
    double m_previousVolumeLevel = -1.0;
};
