#pragma once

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

    static void reportAutoConfigurationResult(const Error* error, bool authenticationRequired);
    // The running time, in seconds.
    static void reportRunningEvent(double seconds);
};
