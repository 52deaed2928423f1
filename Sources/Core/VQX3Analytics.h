#pragma once

#include <functional>

#include <QString>

class Error;
struct CrashReport;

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
    // "successful" without an error, else "failed_" and the name of its code.
    static QString labelFromError(const Error* error);
    // The name of an error's code: the SDK's name ("KXErrorBusy", "Unknown" for a code
    // it does not name) for an error of the SDK's domain, "domain_code" for any other.
    static QString errorCodeName(const Error& error);

    // The place a call was started from (0 dial pad ... 13 dashboard meetings), with
    // the line mode and the audio kind as custom dimensions.
    static void reportCallOrigination(qint64 origination);
    // What an origination report reads of the running application: whether calls sit
    // on the desk phone (shared control) and the device type of the selected speaker.
    // The call engine installs the source; without one the call counts as VoIP on an
    // unknown device.
    struct CallContext {
        bool sharedControl = false;
        int speakerDeviceType = 0;
        bool extensionToCellular = false;
    };
    class CallContextSource {
    public:
        virtual ~CallContextSource() = default;
        virtual CallContext callContext() = 0;
    };
    // Held until the shared instances are reset.
    static void installCallContextSource(std::shared_ptr<CallContextSource> source);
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
    static void reportParkCallResult(const Error* error);
    static void reportUnparkCallResult(const Error* error);
    static void reportExtendCallResult(const Error* error);
    static void reportPickupCallResult(const Error* error);
    static void reportQIBMesssageSendResult(const Error* error);
    static void reportAutoConfigurationResult(const Error* error, bool authenticationRequired);
    static void reportServiceUnavailable(const Error& error);
    static void reportServiceUnavailableDuration(double seconds);
    static void reportEWSErrorNotifcationType(qint64 type);
    static void reportCollaboration();
    // 0 local, 1 enterprise; each of the two is sent at most once in 3 seconds.
    static void reportContactsSearch(qint64 location);
    static void reportEnterpriseContactsSearchDuration(double seconds);
    static void reportEnterpriseContactsSearchCanceledAfterDuration(double seconds);
    static void reportContactsSearchDidFail(qint64 location, const Error& error);
    // A call feature switched on or off, with the outcome's level and label.
    static void reportEnableFeatureResult(qint64 feature, bool enable, const Error* error);
    static void reportEWSEnabled(bool enabled);
    static void reportEWSDomainConfigured(bool configured);
    static void reportEWSServerConfigured(bool configured);
    // Kind 0 local, 1 enterprise, 2 native total; the label is the count's bucket.
    static void reportNumberOfContacts(qint64 kind, qint64 count);
    // The running time, in seconds.
    static void reportRunningEvent(double seconds);
    // A crash of an earlier run, as a fatal exception described by its crash line.
    static void reportCrash(const CrashReport& report);

    // "0", "1-9", "10-99", ... "10000-99999", "100K +".
    static QString contactCountBucket(qint64 count);

    // The word of a call origination place; empty outside the list.
    static QString stringFromCallOrigination(qint64 origination);
    // The audio kind of a speaker device type; empty for types above 6.
    static QString audioKindFromDeviceType(int type);
};
