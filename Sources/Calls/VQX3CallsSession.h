#pragma once

#include "VQX3MeetingUser.h"

#include <memory>
#include <mutex>

class VQX3AudioFeatureManager;
class VQX3AudioHelper;
class VQX3CallEngineSettings;
class VQX3CallSessionManager;
class VQX3ConfigFactory;
class VQX3ConnectionManager;
class VQX3Devices;
class VQX3OtherPhonesProvider;
class VQX3VideoFeatureManager;
class VQX3ErrorPosting;
class VQXLClient;

// The signed-in user's session as the call engine's answers see it: the user's call
// sessions and connection, the devices the calls use, the client library the user
// signed in with and the user's configuration. The application makes the session and
// hands it to each library's install() and to the managers it makes; a manager is made
// at its first use and is nullptr only where the application's object graph has none
// (a test's).
class VQX3CallsSession : public VQX3MeetingUser {
public:
    VQX3CallsSession();
    VQX3CallsSession(const VQX3CallsSession&) = delete;
    VQX3CallsSession& operator=(const VQX3CallsSession&) = delete;
    virtual ~VQX3CallsSession();
    virtual std::shared_ptr<VQX3CallSessionManager> callSessionManager() = 0;
    virtual std::shared_ptr<VQX3ConnectionManager> connectionManager() = 0;
    virtual std::shared_ptr<VQX3Devices> devices() = 0;
    std::shared_ptr<VQXLClient> client() override = 0;
    virtual std::shared_ptr<VQX3ConfigFactory> configFactory() = 0;
    // Where the engine's managers post the problems that stand in the user's way (the
    // process's error centre).
    virtual VQX3ErrorPosting& errorPosts() = 0;
    // Where the calls' rings and tones play, and whether a message is being recorded
    // (the process's sounds, which outlive every session).
    virtual VQX3AudioHelper& sounds() = 0;

    // The user's video gates over this session, made at the first ask and kept for the
    // session's life.
    VQX3VideoFeatureManager& videoFeatureManager();
    // The same, held by whoever outlives the session (it then answers as for no user).
    std::shared_ptr<VQX3VideoFeatureManager> sharedVideoFeatureManager();

    // What the call engine reads of the user's configuration, client and connection,
    // made at the first ask and kept for the session's life; each answer is read afresh.
    VQX3CallEngineSettings& callEngineSettings();
    // The same, held by whoever outlives the session (it then answers as for no user).
    std::shared_ptr<VQX3CallEngineSettings> sharedCallEngineSettings();

    // The user's audio gates over this session's settings, made at the first ask and
    // kept for the session's life.
    VQX3AudioFeatureManager& audioFeatureManager();
    // The same, held by whoever outlives the session (it then answers as for no user).
    std::shared_ptr<VQX3AudioFeatureManager> sharedAudioFeatureManager();

    // The user's other phones (the settings rows and the calling-mode menu), made at the
    // first ask on the main thread and kept for the session's life.
    std::shared_ptr<VQX3OtherPhonesProvider> otherPhonesProvider();
    // The same when it was asked for already, else nullptr: for the readers that show
    // its words but have no reason to load the list.
    std::shared_ptr<VQX3OtherPhonesProvider> otherPhonesProviderIfMade() const { return m_otherPhonesProvider; }

private:
    std::once_flag m_callEngineSettingsMade;
    std::shared_ptr<VQX3CallEngineSettings> m_callEngineSettings;
    std::once_flag m_audioFeatureManagerMade;
    std::shared_ptr<VQX3AudioFeatureManager> m_audioFeatureManager;
    std::once_flag m_videoFeatureManagerMade;
    std::shared_ptr<VQX3VideoFeatureManager> m_videoFeatureManager;
    std::shared_ptr<VQX3OtherPhonesProvider> m_otherPhonesProvider;
};
