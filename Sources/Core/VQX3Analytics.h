#pragma once

#include <functional>

#include <QString>

class Error;

// The usage-analytics facade: sets the tracker up, switches it on and off, and
// reports events and timings with their fixed categories, actions and labels.
// A report never fails its caller and is never awaited.
class VQX3Analytics {
public:
    inline static const QString ClassName = QStringLiteral("VQX3Analytics");
    // The key of the tracking identifier in the bundle's information list.
    inline static const QString TrackingIdentifierInfoKey = QStringLiteral("VQX3GoogleAnalyticsId");
    static constexpr double RequestTimeout = 10.0;
    static constexpr double SendInterval = 120.0;

    // The user default when set, else the bundle's value; empty when neither is
    // given (the tracker then stays unset and queues nothing).
    static QString trackingIdentifier();
    // Sets the tracker up and leaves it paused until start().
    static void initializeTracking();
    static void start();
    static void pause();
    static void stop();

    // 2 without an error, 0 with one.
    static int levelFromError(const Error* error);
    // "successful" without an error, else "failed_" and the SDK name of its code.
    static QString labelFromError(const Error* error);

    // The place a call was started from (0 dial pad ... 13 dashboard meetings), with
    // the line mode and the audio kind as custom dimensions.
    static void reportCallOrigination(qint64 origination);
    // What an origination report reads of the running application: whether calls sit
    // on the desk phone (shared control) and the device type of the selected speaker.
    // The application installs the provider; without one the call counts as VoIP on
    // an unknown device.
    struct CallContext {
        bool sharedControl = false;
        int speakerDeviceType = 0;
    };
    static void setCallContextProvider(std::function<CallContext()> provider);
    // 1 audio, 0 video.
    static void reportCallAccepted(qint64 acceptType);
    static void reportCallIgnored();
    static void reportCallEndReason(qint64 reason);
    static void reportCallDidFail(const Error& error);
    static void reportNumberOfCalls(qint64 count);
    // Durations in seconds; a negative one is only logged.
    static void reportCallDuration(double seconds);
    static void reportRegistrationDuration(double seconds);
    static void reportTimeSinceLastRegistration(double seconds);
    // 0 hold, 1 transfer, 2 conference.
    static void reportMidCallFeature(qint64 feature);
    static void reportTransferCallResult(const Error* error);
    static void reportMergeCallResult(const Error* error);
    static void reportHoldCallResult(const Error* error);
    static void reportUnholdCallResult(const Error* error);
    static void reportAutoConfigurationResult(const Error* error, bool authenticationRequired);
    // The running time, in seconds.
    static void reportRunningEvent(double seconds);

    // The word of a call origination place; empty outside the list.
    static QString stringFromCallOrigination(qint64 origination);
    // The audio kind of a speaker device type; empty for types above 6.
    static QString audioKindFromDeviceType(int type);
};
