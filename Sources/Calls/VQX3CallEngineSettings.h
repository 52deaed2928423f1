#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class VQX3ScreenStateMonitor;

// What the call engine reads of its surroundings at the moment of the question: the
// provisioned configuration, the local preferences, desk-phone and other-phone mode
// and the screen state. Each answer is computed afresh; nothing is cached.
namespace VQX3CallEngineSettings {

// A provisioned value by "section.item" key path; null without a configuration.
QVariant configurationValue(const QString& keyPath);
QString sipUserName();
bool isMirrowelEnabled();
QString conferenceFactoryUri();

// Local preferences of the current configuration (false without one).
bool blockCameraWhenJoiningMeeting();
bool muteMicrophoneWhenJoiningMeeting();
bool pauseITunesOnCall();
quint64 sharedControlMode();

bool isSharedControlEnabled();
bool isConnectedToDeskPhone();
bool isOtherPhoneActivated();
// The SIP credential cache has a prompt outstanding.
bool sipCredentialsPending();
bool userSIPEnabled();

// Screen unlocked and awake, no screen saver, the user's session active.
bool screenAllowsAutoAnswer();
struct ScreenState {
    bool screenLocked = false;
    bool screenSleeps = false;
    bool screenSaverActive = false;
    bool userSessionActive = true;
};
ScreenState screenState();

// Tests replace the provisioned values; an empty function restores the client's.
using ValueProvider = std::function<QVariant(const QString& keyPath)>;
void setConfigurationValueProvider(ValueProvider provider);

} // namespace VQX3CallEngineSettings
