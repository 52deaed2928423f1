/*
 * Declares the object through which client code reads and switches one user's call features. A
 * KXUser, as a friend, can turn the service on and off; client code sets a delegate, queries state
 * and sends requests. Queries answer directly from the server, while a request returns nothing and
 * reports through its completion handler. The service owns its listener and shares the server, but
 * refers to the user and the delegate only weakly, so holding a service keeps neither of them
 * alive.
 */
#pragma once

#include "Platform/VornuKexcore/KXTypes.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class KXAutodial;
class KXBusyIndicator;
class KXCallFeatureServiceDelegate;
class KXCapability;
class KXEnhancedCallForwardingStatus;
class KXFeatureParameters;
class KXFeatureStatusParameters;
class KXUser;
class SimulatedCallFeatureListener;
class SimulatedCallServer;

// The user's administered call features (send all calls, forwarding, extension to
// cellular, callback, pickup, park, hunt groups, autodials, busy indicators). Every
// switch answers through its completion and the delegate, later, on the main thread.
class KXCallFeatureService : public std::enable_shared_from_this<KXCallFeatureService> {
public:
    // An unscoped enum, so its values convert to the plain int that the server and the delegate
    // use for a feature type. The numbers have gaps and are compared directly with the server's
    // buttons, so they must not be renumbered to close them.
    enum FeatureType {
        SendAllCalls = 1,
        CallForwarding = 2,
        CallForwardingBusyNoAnswer = 3,
        Exclusion = 4,
        QV900 = 5,
        ExtendCall = 6,
        CallPark = 7,
        CallUnpark = 8,
        AutomaticCallback = 9,
        GroupCallPickup = 11,
        ExtendedGroupCallPickup = 12,
        DirectedCallPickup = 16,
        EnhancedCallForwarding = 18,
        HuntGroupBusyPosition = 21,
    };

    // The service of the user, talking to the user's call server.
    static std::shared_ptr<KXCallFeatureService> create(std::weak_ptr<KXUser> user,
                                                        std::shared_ptr<SimulatedCallServer> server);
    ~KXCallFeatureService();

    // Null when no delegate was set or when it has been destroyed, so test the result before use.
    std::shared_ptr<KXCallFeatureServiceDelegate> delegate() const { return m_delegate.lock(); }
    // Keeps no ownership, so the caller has to hold the delegate. Notices already queued go to the
    // new delegate, because it is looked up on delivery.
    void setDelegate(std::weak_ptr<KXCallFeatureServiceDelegate> delegate) { m_delegate = std::move(delegate); }
    bool isAvailable() const { return m_available; }

    // What the server provisioned; empty lists and denied capabilities while the service
    // is unavailable.
    std::shared_ptr<KXCapability> capabilityForFeature(int featureType) const;
    // Tells whether the feature is provisioned at all; capabilityForFeature tells whether it may
    // be used and, if not, why.
    bool isFeatureAvailable(int featureType) const;
    QList<std::shared_ptr<KXFeatureStatusParameters>> availableFeatures() const;
    QList<std::shared_ptr<KXAutodial>> availableAutodials() const;
    QList<std::shared_ptr<KXBusyIndicator>> availableBusyIndicators() const;
    // The subset of availableFeatures with the HuntGroupBusyPosition type; use huntGroupNumber of
    // an entry to address the matching request.
    QList<std::shared_ptr<KXFeatureStatusParameters>> availableHuntGroupBusyPositionFeatures() const;

    std::shared_ptr<KXCapability> pickupGroupCallCapability() const;
    std::shared_ptr<KXCapability> pickupCallAtExtensionCapability() const;
    std::shared_ptr<KXCapability> pickupCallForGroupCapability() const;
    std::shared_ptr<KXCapability> unparkCallCapability() const;
    std::shared_ptr<KXCapability> parkCallCapability() const;
    std::shared_ptr<KXCapability> autoCallbackCapability() const;
    // Asks about the given extension; an empty one means the user's own, as with the three getters
    // that follow.
    std::shared_ptr<KXCapability> sendAllCallsCapabilityForExtension(const QString& extension) const;
    std::shared_ptr<KXCapability> callForwardingCapabilityForExtension(const QString& extension) const;
    std::shared_ptr<KXCapability> callForwardingBusyNoAnswerCapabilityForExtension(const QString& extension) const;
    std::shared_ptr<KXCapability> enhancedCallForwardingCapabilityForExtension(const QString& extension) const;

    bool isSendAllCallsEnabled() const;
    // True exactly when callForwardingDestination is not empty; the busy/no answer pair below is
    // tied in the same way.
    bool isCallForwardingEnabled() const;
    QString callForwardingDestination() const;
    bool isCallForwardingBusyNoAnswerEnabled() const;
    QString callForwardingBusyNoAnswerDestination() const;
    std::shared_ptr<KXEnhancedCallForwardingStatus> enhancedCallForwardingStatus() const;
    // Does not return null, also for an extension without forwarding.
    std::shared_ptr<KXEnhancedCallForwardingStatus>
    enhancedCallForwardingStatusForExtension(const QString& extension) const;
    bool isQV900Enabled() const;
    bool isAutoCallbackEnabled() const;

    // The forms with an extension act on that extension; the others, and an empty
    // extension, on the user's own.
    void setSendAllCallsEnabled(bool enabled, KXCompletionHandler completionHandler);
    void setSendAllCallsEnabled(bool enabled, const QString& forExtension, KXCompletionHandler completionHandler);
    void setCallForwardingEnabled(bool enabled, const QString& destination, KXCompletionHandler completionHandler);
    void setCallForwardingEnabled(bool enabled, const QString& forExtension, const QString& destination,
                                  KXCompletionHandler completionHandler);
    void setCallForwardingBusyNoAnswerEnabled(bool enabled, const QString& destination,
                                              KXCompletionHandler completionHandler);
    void setCallForwardingBusyNoAnswerEnabled(bool enabled, const QString& forExtension, const QString& destination,
                                              KXCompletionHandler completionHandler);
    // A null status fails with KXErrorInvalidParameter. The whole status replaces what is sent to
    // the server, so start from the current one when changing a single condition.
    void setEnhancedCallForwardingStatus(const std::shared_ptr<KXEnhancedCallForwardingStatus>& status,
                                         KXCompletionHandler completionHandler);
    void setEnhancedCallForwardingStatus(const std::shared_ptr<KXEnhancedCallForwardingStatus>& status,
                                         const QString& forExtension, KXCompletionHandler completionHandler);
    void setQV900Enabled(bool enabled, KXCompletionHandler completionHandler);
    void setAutoCallbackEnabled(bool enabled, KXCompletionHandler completionHandler);
    void setExclusionEnabled(bool enabled, KXCompletionHandler completionHandler);
    void extendCallWithCompletionHandler(KXCompletionHandler completionHandler);
    void cancelExtendCallWithCompletionHandler(KXCompletionHandler completionHandler);
    void setHuntGroupBusyPositionEnabled(bool enabled, int forHuntGroup, KXCompletionHandler completionHandler);
    void pickupGroupCallWithCompletionHandler(KXCompletionHandler completionHandler);
    void pickupCallForGroup(int groupNumber, KXCompletionHandler completionHandler);
    void pickupCallAtExtension(const QString& extension, KXCompletionHandler completionHandler);
    // Retrieves from the user's own extension, by way of unparkCallAtExtension with an empty one.
    void unparkCallWithCompletionHandler(KXCompletionHandler completionHandler);
    // Parks the user's talking call at the user's own extension; the call then ends.
    void parkCallWithCompletionHandler(KXCompletionHandler completionHandler);
    void unparkCallAtExtension(const QString& extension, KXCompletionHandler completionHandler);
    // The button location inside the autodial says which one to change, so keep it when building
    // an edited copy. Null fails with KXErrorInvalidParameter.
    void updateAutodial(const std::shared_ptr<KXAutodial>& autodial, KXCompletionHandler completionHandler);
    void setPersonalizedLabel(const QString& label, const std::shared_ptr<KXFeatureParameters>& forFeature,
                              KXCompletionHandler completionHandler);

private:
    // Nothing in this class calls setAvailable; the friendship lets KXUser do so, along with the
    // other private members.
    friend class KXUser;
    // The listener needs tell to pass events on, and address and m_server to look up destinations.
    friend class KXCallFeatureServerListener;
    using Tell = std::function<void(KXCallFeatureServiceDelegate&, const std::shared_ptr<KXCallFeatureService>&)>;
    // Leaves m_listener null, so construction has to go through create, which fills it in.
    KXCallFeatureService(std::weak_ptr<KXUser> user, std::shared_ptr<SimulatedCallServer> server);
    // Registers the listener on a change to true and announces either change to the delegate.
    void setAvailable(bool available);
    QString address() const;
    // Later, on the main thread: the delegate of the moment hears it (while available).
    void tell(Tell tell);
    // Later, on the main thread: the completion gets the server's code.
    void finish(KXCompletionHandler handler, int code);
    // The default empty extension asks about the user's own feature.
    std::shared_ptr<KXCapability> allowedFor(int featureType, const QString& extension = QString()) const;

    // Weak, so the service may outlive its user; address then returns an empty string.
    std::weak_ptr<KXUser> m_user;
    // Used without null checks throughout, so it must be set for the whole life of the service.
    std::shared_ptr<SimulatedCallServer> m_server;
    // Set once by create and kept while the service is unavailable; tell filters out the events of
    // that time.
    std::shared_ptr<SimulatedCallFeatureListener> m_listener;
    std::weak_ptr<KXCallFeatureServiceDelegate> m_delegate;
    // Starts false, so a first setAvailable(false) is silent and the first setAvailable(true)
    // counts as a change.
    bool m_available = false;
};
