#pragma once

#include "fixtures/CallEngine/CallEngineFixture.h"

#include "Sources/Collaboration/VQX3Collaboration.h"
#include "Sources/Collaboration/VQX3CollaborationManager.h"
#include "Sources/Collaboration/VQX3CollaborationUiDelegate.h"
#include "Sources/Collaboration/VQX3CollaborationWindows.h"
#include "Sources/Collaboration/VQX3ContentSharing.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Collaboration/SimulatedCollaborationServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Collaboration/KXSharingTypes.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "support/TestSupport.h"

#include <QStringList>

// Records what a conference window would be told of its collaboration.
class RecordingUiDelegate : public VQX3CollaborationUiDelegate {
public:
    QStringList calls;
    void didInitializeCollaboration() override { calls << "didInitializeCollaboration"; }
    void didEndCollaboration() override { calls << "didEndCollaboration"; }
    void didStartReceivingContentSharing(const std::shared_ptr<VQX3ContentSharing>&) override {
        calls << "didStartReceivingContentSharing";
    }
    void didChangeReceivedFrame() override { calls << "didChangeReceivedFrame"; }
    void didPauseReceivingContentSharing(const std::shared_ptr<VQX3ContentSharing>&) override {
        calls << "didPauseReceivingContentSharing";
    }
    void didResumeReceivingContentSharing(const std::shared_ptr<VQX3ContentSharing>&) override {
        calls << "didResumeReceivingContentSharing";
    }
    void didEndReceivingContentSharing(const std::shared_ptr<VQX3ContentSharing>&) override {
        calls << "didEndReceivingContentSharing";
    }
    void didInitialRecivingContentSharing(const std::shared_ptr<VQX3ContentSharing>&, const Participant& p) override {
        calls << QStringLiteral("didInitialRecivingContentSharing:%1").arg(p ? p->displayName() : QString());
    }
    void startContentSharingForCollaboration(const std::shared_ptr<VQX3Collaboration>&) override {
        calls << "startContentSharingForCollaboration";
    }
    void removeContentSharingForCollaboration(const std::shared_ptr<VQX3Collaboration>&) override {
        calls << "removeContentSharingForCollaboration";
    }
    void didStartReceivingLibrarySharing(const std::shared_ptr<VQX3LibrarySharing>&, const Participant&) override {
        calls << "didStartReceivingLibrarySharing";
    }
    void didEndReceivingLibrarySharing(const std::shared_ptr<VQX3LibrarySharing>&) override {
        calls << "didEndReceivingLibrarySharing";
    }
    void didChangeCapabilities() override { calls << "didChangeCapabilities"; }
};

// The call engine signed in, with the user's collaboration service behind a manager of
// its own and the window hooks recording what they are asked.
class CollaborationTest : public CallEngineTest {
protected:
    void SetUp() override {
        CallEngineTest::SetUp();
        collaborations = std::make_shared<VQX3CollaborationManager>();
        VQX3CollaborationManager::setCurrent(collaborations);
        collaborations->setCollaborationService(user->collaborationService());
        auto& windows = VQX3CollaborationWindows::shared();
        windows.conferenceWindowTakesCollaboration = [this](qint64 callId, const std::shared_ptr<VQX3Collaboration>&) {
            windowCalls << QStringLiteral("conference:%1").arg(callId);
            return std::shared_ptr<VQX3CollaborationUiDelegate>(ui);
        };
        windows.showContentSharingWindow = [this](const std::shared_ptr<VQX3Collaboration>& c) {
            windowCalls << QStringLiteral("show:%1").arg(c->callId());
        };
        windows.removeContentSharingWindow = [this](const std::shared_ptr<VQX3Collaboration>& c) {
            windowCalls << QStringLiteral("remove:%1").arg(c->callId());
        };
        windows.closeBFCPConferenceWindow = [this](qint64 callId) {
            windowCalls << QStringLiteral("closeBFCP:%1").arg(callId);
        };
        windows.showCollaborationOptions = [this](qint64 callId) {
            windowCalls << QStringLiteral("options:%1").arg(callId);
        };
        observer = NotificationCenter::defaultCenter().addObserver(QString(), [this](const Notification& n) {
            if (n.name.startsWith(QStringLiteral("VQX3Collaboration")) ||
                n.name.startsWith(QStringLiteral("VQX3Content")) ||
                n.name.startsWith(QStringLiteral("VQX3RemoteControl")) || n.name.contains(QStringLiteral("BFCP"))) {
                posted << n.name;
            }
        });
    }
    void TearDown() override {
        observer = {};
        VQX3CollaborationWindows::shared() = {};
        VQX3CollaborationManager::setCurrent(nullptr);
        collaborations.reset();
        CallEngineTest::TearDown();
    }
    static SimulatedCollaborationServer& far() {
        return SimulatedDeployment::shared().store<SimulatedCollaborationServer>();
    }
    // Opens a collaboration in the call and waits for the manager to register it.
    std::shared_ptr<VQX3Collaboration> openCollaboration(qint64 callId, int renderType = 0) {
        far().setParticipants(callId, {QStringLiteral("Bob")});
        far().openCollaboration(callId, renderType);
        TestSupport::runUntil([&] { return collaborations->collaborationWithCallId(callId) != nullptr; });
        return collaborations->collaborationWithCallId(callId);
    }

    std::shared_ptr<VQX3CollaborationManager> collaborations;
    std::shared_ptr<RecordingUiDelegate> ui = std::make_shared<RecordingUiDelegate>();
    QStringList windowCalls;
    QStringList posted;
    ObserverToken observer;
};
