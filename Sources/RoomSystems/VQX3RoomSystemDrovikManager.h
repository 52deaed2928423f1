#pragma once

#include "VQX3RoomSystemSharingManager.h"

#include <memory>

class KXConferenceDrovik;
enum class KXConnectionStatus : int;
class KXDataRetrievalWatcher;

// The room-system manager of a running conference, over the conference's room-system
// link in the SDK: a search by sound, the hand-over of the conference to the chosen
// room system with at most one PIN prompt, and taking it back with or without the room
// system. The status is the link's own. The SDK answers on the main thread.
class VQX3RoomSystemDrovikManager : public VQX3RoomSystemSharingManager {
    struct Token {};

public:
    inline static const QString ClassName = QStringLiteral("VQX3RoomSystemDrovikManager");

    // None without a link.
    static std::shared_ptr<VQX3RoomSystemDrovikManager>
    create(std::shared_ptr<KXConferenceDrovik> drovik, std::weak_ptr<VQX3RoomSystemSharingManagerDelegate> delegate);
    VQX3RoomSystemDrovikManager(Token, std::shared_ptr<KXConferenceDrovik> drovik,
                                std::weak_ptr<VQX3RoomSystemSharingManagerDelegate> delegate);
    ~VQX3RoomSystemDrovikManager() override;

    // The SDK's four statuses are ours; any other reads as disconnected.
    static VQX3RoomSystemConnectionStatus VQX3ConnectionStatusForKXConnectionStatus(KXConnectionStatus status);

    std::shared_ptr<KXConferenceDrovik> drovik() const { return m_drovik; }
    VQX3RoomSystemConnectionStatus connectionStatus() const override;
    void requestRetrieveRoomSystems() override;
    void cancelRetrieveRoomSystems() override;
    void requestConnectToRoomSystemWithInfo(const VQX3RoomSystemInfoPtr& info) override;
    void requestDisconnectIncludingRoomSystem(bool includingRoomSystem) override;

private:
    class Bridge;
    std::shared_ptr<KXDataRetrievalWatcher> watcher();
    KXConnectionStatus linkStatus() const;

    std::shared_ptr<KXConferenceDrovik> m_drovik;
    // A search asked for and waiting on the speaker level check: a second request then
    // is ignored like one during the search itself.
    bool m_retrievalRequested = false;
    std::shared_ptr<KXDataRetrievalWatcher> m_watcher;
    std::shared_ptr<Bridge> m_bridge;
};
