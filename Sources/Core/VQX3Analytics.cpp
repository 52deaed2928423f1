#include "VQX3Analytics.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Error.h"
#include "Platform/KXU/KXUAnalyticsTracker.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3FileManager.h"
#include "Sources/Core/VQX3SDKErrorCodes.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"

QString VQX3Analytics::trackingIdentifier() {
    const QString stored = VQX3UserDefaultsUtil::googleAnalyticsTrackingID();
    if (!stored.isEmpty()) {
        return stored;
    }
    return Bundle::mainBundle().objectForInfoDictionaryKey(TrackingIdentifierInfoKey).toString();
}

void VQX3Analytics::initializeTracking() {
    KXUAnalyticsTracker& tracker = KXUAnalyticsTracker::sharedInstance();
    if (!tracker.initializeTracking(trackingIdentifier(), VQX3FileManager::supportDirectoryPath(), RequestTimeout,
                                    SendInterval, 1, 1, false)) {
        VQX3Log::info("[%@] Analytics tracking is not set up: no tracking identifier is configured", ClassName);
    }
    tracker.pause();
}

void VQX3Analytics::start() { KXUAnalyticsTracker::sharedInstance().start(); }

void VQX3Analytics::pause() { KXUAnalyticsTracker::sharedInstance().pause(); }

void VQX3Analytics::stop() { KXUAnalyticsTracker::sharedInstance().stop(); }

int VQX3Analytics::levelFromError(const Error* error) { return error ? 0 : 2; }

QString VQX3Analytics::labelFromError(const Error* error) {
    if (!error) {
        return QStringLiteral("successful");
    }
    const QString name = VQX3SDKErrorCodes::name(error->code());
    return QStringLiteral("failed_%1")
        .arg(name.isNull() ? QStringLiteral("Unknown") : QStringLiteral("KXError") + name);
}

void VQX3Analytics::reportAutoConfigurationResult(const Error* error, bool authenticationRequired) {
    QString label = labelFromError(error);
    if (authenticationRequired) {
        label += QStringLiteral("_authReq");
    }
    KXUAnalyticsTracker::sharedInstance().event(QStringLiteral("configuration"), QStringLiteral("autoConfigAttempt"), 0,
                                                label);
}

void VQX3Analytics::reportRunningEvent(double seconds) {
    KXUAnalyticsTracker::sharedInstance().timing(QStringLiteral("application"), QStringLiteral("runningTime"),
                                                 static_cast<qint64>(seconds), QString());
}
