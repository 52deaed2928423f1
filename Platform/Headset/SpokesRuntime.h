#pragma once

#include <cstddef>
#include <cstdint>

// The headset vendor's runtime as the program sees it: a session manager that hands
// out sessions, each with a call command and the active headset; observers that the
// program implements and the runtime calls on its own threads. Every status is 0 on
// success and an error code otherwise. Texts are zero-terminated UTF-32.
//
// What the runtime hands out (the session, the call command, each device) is given
// back with its first operation, Release; the session manager, the device-events
// interfaces, the device listeners and the auxiliary interface are never released.

using SpokesStatus = std::int32_t;
inline constexpr SpokesStatus SpokesSuccess = 0;
inline constexpr SpokesStatus SpokesFailure = 1;
inline constexpr SpokesStatus SpokesInvalidArgument = 2;
inline constexpr SpokesStatus SpokesNotFound = 3;
inline constexpr SpokesStatus SpokesNotRunning = 4;

// Capacities of the texts in the event records and of a device identifier, in
// characters, the terminating zero included when there is room for it.
inline constexpr std::size_t SpokesDeviceIdCapacity = 128;
inline constexpr std::size_t SpokesDeviceTextCapacity = 256;
inline constexpr std::size_t SpokesNameCapacity = 128;
inline constexpr std::size_t SpokesSipUriCapacity = 256;
inline constexpr std::size_t SpokesNumberCapacity = 64;

// --- Records the program builds for one call command --------------------------------

class ICall {
public:
    virtual std::int32_t getID() = 0;
    virtual void setID(std::int32_t id) = 0;
    virtual std::int32_t getConferenceID() = 0;
    virtual void setConferenceID(std::int32_t id) = 0;
    virtual bool getInConference() = 0;
    virtual void setInConference(bool inConference) = 0;

protected:
    ~ICall() = default;
};

class IContact {
public:
    virtual const char32_t* getName() = 0;
    virtual void setName(const char32_t* text) = 0;
    virtual const char32_t* getFriendlyName() = 0;
    virtual void setFriendlyName(const char32_t* text) = 0;
    virtual std::int32_t getID() = 0;
    virtual void setID(std::int32_t id) = 0;
    virtual const char32_t* getSipUri() = 0;
    virtual void setSipUri(const char32_t* text) = 0;
    virtual const char32_t* getPhone() = 0;
    virtual void setPhone(const char32_t* text) = 0;
    virtual const char32_t* getEmail() = 0;
    virtual void setEmail(const char32_t* text) = 0;
    virtual const char32_t* getWorkPhone() = 0;
    virtual void setWorkPhone(const char32_t* text) = 0;
    virtual const char32_t* getMobilePhone() = 0;
    virtual void setMobilePhone(const char32_t* text) = 0;
    virtual const char32_t* getHomePhone() = 0;
    virtual void setHomePhone(const char32_t* text) = 0;
    virtual ~IContact() = default;
};

// --- Event records, valid only during the observer's call ---------------------------

struct CallData {
    std::int32_t callId = 0;
    std::int32_t conferenceId = 0;
    bool inConference = false;
};

struct CallStateEventArgs {
    std::int32_t callState = 0;
    std::int32_t kind = 0;
    CallData call;
    char32_t deviceName[SpokesDeviceTextCapacity] = {};
};

struct ContactData {
    char32_t name[SpokesNameCapacity] = {};
    char32_t friendlyName[SpokesNameCapacity] = {};
    std::int32_t id = 0;
    char32_t sipUri[SpokesSipUriCapacity] = {};
    char32_t phone[SpokesNumberCapacity] = {};
    char32_t workPhone[SpokesNumberCapacity] = {};
    char32_t mobilePhone[SpokesNumberCapacity] = {};
    char32_t homePhone[SpokesNumberCapacity] = {};
    char32_t email[SpokesNumberCapacity] = {};
};

struct CallRequestEventArgs {
    ContactData contact;
};

// State 1: a headset was added, 2: removed, anything else: it changed.
struct DeviceStateEventArgs {
    std::int32_t state = 0;
    char32_t devicePath[SpokesDeviceTextCapacity] = {};
};

struct DeviceEventArgs {
    std::int32_t kind = 0;
};

// --- Observers the program implements; called on the runtime's threads --------------

class ICallEvents {
public:
    virtual bool OnCallStateChanged(const CallStateEventArgs& args) = 0;
    virtual bool OnCallRequest(const CallRequestEventArgs& args) = 0;

protected:
    ~ICallEvents() = default;
};

class ISessionManagerEvents {
public:
    virtual bool OnCallStateChanged(const CallStateEventArgs& args) = 0;
    virtual bool OnDeviceStateChanged(const DeviceStateEventArgs& args) = 0;

protected:
    ~ISessionManagerEvents() = default;
};

class IDeviceEventsCallback {
public:
    virtual void onTalkButtonPressed(const DeviceEventArgs& args) = 0;
    virtual void onButtonPressed(const DeviceEventArgs& args) = 0;
    virtual void onMuteStateChanged(const DeviceEventArgs& args) = 0;
    virtual void onAudioStateChanged(const DeviceEventArgs& args) = 0;
    virtual void onFlashButtonPressed(const DeviceEventArgs& args) = 0;
    virtual void onSmartButtonPressed(const DeviceEventArgs& args) = 0;

protected:
    ~IDeviceEventsCallback() = default;
};

// --- What the runtime hands out -----------------------------------------------------

// Unregistering an observer waits for a call of it that is running on the runtime's
// thread, so an observer may be destroyed as soon as it is unregistered.
class IDeviceEvents {
public:
    virtual SpokesStatus registerCallback(IDeviceEventsCallback* callback) = 0;
    virtual SpokesStatus unregisterCallback(IDeviceEventsCallback* callback) = 0;

protected:
    ~IDeviceEvents() = default;
};

class IDeviceListener {
public:
    virtual SpokesStatus getMute(bool* muted) = 0;
    virtual SpokesStatus setMute(bool muted) = 0;

protected:
    ~IDeviceListener() = default;
};

class IDevice {
public:
    virtual void Release() = 0;
    // Writes the identifier, zero-terminated, into a buffer of capacity characters
    // (SpokesDeviceIdCapacity).
    virtual void getDeviceID(char32_t* buffer, std::size_t capacity) = 0;
    virtual bool isAttached() = 0;
    virtual SpokesStatus getDeviceEvents(IDeviceEvents** events) = 0;
    virtual SpokesStatus getDeviceListener(IDeviceListener** listener) = 0;

protected:
    ~IDevice() = default;
};

class ICallCommand {
public:
    virtual void Release() = 0;
    virtual SpokesStatus incomingCall(ICall* call, IContact* contact, std::int32_t ringTone,
                                      std::int32_t audioRoute) = 0;
    virtual SpokesStatus outgoingCall(ICall* call, IContact* contact, std::int32_t audioRoute) = 0;
    virtual SpokesStatus terminateCall(ICall* call) = 0;
    virtual SpokesStatus answeredCall(ICall* call) = 0;
    virtual SpokesStatus holdCall(ICall* call) = 0;
    virtual SpokesStatus resumeCall(ICall* call) = 0;
    virtual SpokesStatus insertCall(ICall* call, IContact* contact) = 0;
    virtual SpokesStatus muteCall(bool muted) = 0;

protected:
    ~ICallCommand() = default;
};

class ISession {
public:
    virtual void Release() = 0;
    virtual SpokesStatus getID(std::int32_t* id) = 0;
    virtual SpokesStatus registerCallback(ICallEvents* callback) = 0;
    virtual SpokesStatus unregisterCallback(ICallEvents* callback) = 0;
    virtual SpokesStatus getCallCommand(ICallCommand** command) = 0;
    // The attached headset, as a new reference for the caller.
    virtual SpokesStatus getActiveDevice(IDevice** device) = 0;

protected:
    ~ISession() = default;
};

// Tells the runtime which registered session is the one the headset's buttons talk to.
class ISessionManagerAuxiliary {
public:
    virtual SpokesStatus selectSession(std::int32_t sessionId) = 0;

protected:
    ~ISessionManagerAuxiliary() = default;
};

class ISessionManager {
public:
    virtual SpokesStatus registerSession(const char32_t* sessionName, ISession** session) = 0;
    virtual SpokesStatus unregisterSession(ISession* session) = 0;
    virtual SpokesStatus registerCallback(ISessionManagerEvents* callback) = 0;
    virtual SpokesStatus unregisterCallback(ISessionManagerEvents* callback) = 0;
    virtual SpokesStatus getAuxiliary(ISessionManagerAuxiliary** auxiliary) = 0;

protected:
    ~ISessionManager() = default;
};

// Starts the runtime; before any other call.
void InitSpokesRuntime();
// Stops it, once the program's session is cleaned up.
void ShutDownSpokesRuntime();
SpokesStatus getSessionManager(ISessionManager** sessionManager);
