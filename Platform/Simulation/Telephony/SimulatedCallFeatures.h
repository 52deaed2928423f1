#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

class SimulatedCallServer;

// Forwarding of one condition, for internal and for external callers.
struct SimulatedForwardingCondition {
    bool internalEnabled = false;
    bool externalEnabled = false;
    QString internalDestination;
    QString externalDestination;
    bool operator==(const SimulatedForwardingCondition&) const = default;
};

// Forwarding by condition: when busy, when not answered, always.
struct SimulatedEnhancedForwarding {
    bool enabled = false;
    SimulatedForwardingCondition busy;
    SimulatedForwardingCondition noReply;
    SimulatedForwardingCondition unconditional;
    bool operator==(const SimulatedEnhancedForwarding&) const = default;
};

// One feature button the administrator gave an account: a feature of its own line
// (empty owner extension) or of another extension it may control, or a hunt-group
// busy position.
struct SimulatedFeatureButton {
    int buttonLocation = 0;
    int featureType = 0;
    QString ownerExtension;
    QString label;
    int huntGroupNumber = 0;
    bool destinationEditable = false;
};

struct SimulatedAutodial {
    int buttonLocation = 0;
    QString label;
    QString extension;
    bool extensionEditable = false;
};

struct SimulatedBusyIndicator {
    int buttonLocation = 0;
    QString extension;
    bool busy = false;
};

// One report of a call ringing in the account's pickup group. The call id names the
// ringing call (the same id in every report about it); status 3 rings, 2 stopped.
struct SimulatedPickupAlert {
    int status = 3;
    QString callId;
    QString callingName;
    QString callingNumber;
    QString calledName;
    QString calledNumber;
    bool pickupRingerOn = false;
    bool enhancedPickupAlertOn = true;
    int ringPattern = 1;
    int ringType = 5;
};

// What the server tells a client about its account's features. Called on the main
// thread, inside the server's work; the client defers what it passes on.
class SimulatedCallFeatureListener {
public:
    virtual ~SimulatedCallFeatureListener() = default;
    // The buttons, autodials, busy indicators or capabilities changed.
    virtual void featuresChanged() {}
    // The account may now use, or no longer use, the feature of that type.
    virtual void capabilityChanged(int /*featureType*/) {}
    // A feature of the own extension (empty) or of another extension changed.
    virtual void sendAllCallsChanged(const QString& /*extension*/, bool /*enabled*/) {}
    virtual void callForwardingChanged(const QString& /*extension*/, bool /*enabled*/, const QString& /*dest*/) {}
    virtual void callForwardingBusyNoAnswerChanged(const QString&, bool, const QString&) {}
    virtual void enhancedCallForwardingChanged(const QString& /*extension*/) {}
    virtual void qv900Changed(bool) {}
    virtual void autoCallbackChanged(bool) {}
    // The status of a button changed (1 on, 2 off): forwarding of other extensions,
    // exclusion, hunt-group busy positions, labels.
    virtual void featureStatusChanged(const SimulatedFeatureButton& /*button*/, int /*status*/) {}
    virtual void busyIndicatorChanged(const SimulatedBusyIndicator&) {}
    virtual void pickupAlert(const SimulatedPickupAlert&) {}
};

// The call server's feature state, per account: the feature buttons, the state of
// every feature of the own line and of the extensions the account controls, autodials,
// busy indicators, pickup groups and parked calls. Two faces like the call server: the
// control API (tests, the demo) and the client requests, which answer 0 or the code a
// request fails with.
class SimulatedCallFeatures {
public:
    // Requests that failure injection can refuse.
    enum class Request {
        SendAllCalls = 0,
        CallForwarding,
        CallForwardingBusyNoAnswer,
        EnhancedCallForwarding,
        QV900,
        AutoCallback,
        Exclusion,
        ExtendCall,
        CancelExtendCall,
        HuntGroupBusyPosition,
        PickupGroupCall,
        PickupCallForGroup,
        PickupCallAtExtension,
        Unpark,
        UpdateAutodial,
        PersonalizedLabel,
        Park,
    };

    explicit SimulatedCallFeatures(SimulatedCallServer& server) : m_server(server) {}
    SimulatedCallFeatures(const SimulatedCallFeatures&) = delete;
    SimulatedCallFeatures& operator=(const SimulatedCallFeatures&) = delete;

    // --- Control API ------------------------------------------------------------------
    void setFeatureButtons(const QString& address, const QList<SimulatedFeatureButton>& buttons);
    QList<SimulatedFeatureButton> featureButtons(const QString& address) const;
    // The account may see a feature yet not use it. A change is reported to the
    // account's clients as a capability change and a change of its features.
    void setCapabilityDenied(const QString& address, int featureType, bool denied);
    void setAutodials(const QString& address, const QList<SimulatedAutodial>& autodials);
    QList<SimulatedAutodial> autodials(const QString& address) const;
    void setBusyIndicators(const QString& address, const QList<SimulatedBusyIndicator>& indicators);
    QList<SimulatedBusyIndicator> busyIndicators(const QString& address) const;
    // The line of the indicator's extension became busy or idle, for every account
    // watching it.
    void setExtensionBusy(const QString& extension, bool busy);
    // Every later request of the kind by the account fails with the code, until cleared.
    void setRequestFailure(const QString& address, Request request, int code);
    void clearRequestFailure(const QString& address, Request request);
    // The account belongs to a pickup group (0: none).
    void setPickupGroup(const QString& address, int group);
    // A call from the far end waits parked at the extension until unparked.
    void parkCall(const QString& extension, const QString& fromAddress, const QString& fromDisplayName);
    bool hasParkedCall(const QString& extension) const;
    // The demo user's features: send all calls, forwarding, pickup, unpark, callback,
    // two autodials, a busy lamp and a hunt group.
    void addDemoFeatures(const QString& address);
    // A pickup-alert report for the account's client.
    void sendPickupAlert(const QString& address, const SimulatedPickupAlert& alert);

    // State of the own extension (empty) or of another one, for tests and the client.
    bool sendAllCalls(const QString& address, const QString& extension = QString()) const;
    QString callForwarding(const QString& address, const QString& extension = QString()) const;
    QString callForwardingBusyNoAnswer(const QString& address, const QString& extension = QString()) const;
    SimulatedEnhancedForwarding enhancedForwarding(const QString& address, const QString& extension = QString()) const;
    bool qv900(const QString& address) const;
    bool autoCallback(const QString& address) const;
    bool exclusion(const QString& address) const;
    bool isExtendPending(const QString& address) const;
    // 1 busy, 2 available; 0 for an unknown hunt group.
    int huntGroupStatus(const QString& address, int huntGroupNumber) const;
    int requestCount(const QString& address, Request request) const;

    // --- Client requests --------------------------------------------------------------
    void addListener(const QString& address, const std::weak_ptr<SimulatedCallFeatureListener>& listener);
    bool isFeatureProvisioned(const QString& address, int featureType) const;
    // The account may use the feature for the extension (empty: its own).
    bool isFeatureAllowed(const QString& address, int featureType, const QString& extension = QString()) const;
    int setSendAllCalls(const QString& address, const QString& extension, bool enabled);
    int setCallForwarding(const QString& address, const QString& extension, bool enabled, const QString& destination);
    int setCallForwardingBusyNoAnswer(const QString& address, const QString& extension, bool enabled,
                                      const QString& destination);
    int setEnhancedForwarding(const QString& address, const QString& extension,
                              const SimulatedEnhancedForwarding& forwarding);
    int setQV900(const QString& address, bool enabled);
    int setAutoCallback(const QString& address, bool enabled);
    int setExclusion(const QString& address, bool enabled);
    int extendCall(const QString& address);
    int cancelExtendCall(const QString& address);
    int setHuntGroupBusy(const QString& address, int huntGroupNumber, bool busy);
    // The picked-up or unparked call comes to the account's client as a connected call.
    int pickupGroupCall(const QString& address);
    int pickupCallForGroup(const QString& address, int group);
    int pickupCallAtExtension(const QString& address, const QString& extension);
    int unpark(const QString& address, const QString& extension);
    // The account's talking (connected, not held) call is parked at its own extension:
    // the far end waits there and the account's call ends.
    int park(const QString& address);
    int updateAutodial(const QString& address, const SimulatedAutodial& autodial);
    int setPersonalizedLabel(const QString& address, int featureType, const QString& ownerExtension,
                             int huntGroupNumber, const QString& label);

    // Forwarding destinations as the server keeps them: without blanks, dashes,
    // dots and brackets.
    static QString canonicalDestination(const QString& destination);

private:
    struct ExtensionState {
        bool sendAllCalls = false;
        QString forwarding;
        QString busyNoAnswer;
        SimulatedEnhancedForwarding enhanced;
    };
    struct Account {
        QList<SimulatedFeatureButton> buttons;
        QSet<int> denied;
        QList<SimulatedAutodial> autodials;
        QList<SimulatedBusyIndicator> busyIndicators;
        ExtensionState own;
        bool qv900 = false;
        bool autoCallback = false;
        bool exclusion = false;
        bool extendPending = false;
        QHash<int, int> huntGroupStatus;
        QHash<int, int> failures;
        QHash<int, int> requests;
        int pickupGroup = 0;
        std::vector<std::weak_ptr<SimulatedCallFeatureListener>> listeners;
    };
    struct ParkedCall {
        QString fromAddress;
        QString fromDisplayName;
    };

    Account& account(const QString& address);
    const Account* findAccount(const QString& address) const;
    // 0, or the injected failure of the request (the request is counted either way).
    int refusal(Account& account, Request request);
    ExtensionState& extensionState(Account& account, const QString& extension);
    const ExtensionState* extensionState(const QString& address, const QString& extension) const;
    template <class Callback>
    void tellAccount(const Account& account, Callback callback);
    // Every account with a button of the type for the extension hears the new status.
    void tellControllers(int featureType, const QString& extension, int status);
    int pickUpRingingAt(const QString& address, const QStringList& calleeAddresses);
    QStringList membersOfGroup(int group, const QString& except) const;

    SimulatedCallServer& m_server;
    QHash<QString, Account> m_accounts;
    // The state of extensions that other accounts control, by extension.
    QHash<QString, ExtensionState> m_extensions;
    QHash<QString, ParkedCall> m_parked;
};
