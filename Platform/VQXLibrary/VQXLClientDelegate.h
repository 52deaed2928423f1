#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class Error;
class KXClient;
class KXUser;
class VQXLAutoDiscoveryProfile;
class VQXLChallenge;
class VQXLClient;
class VQXLXSDConfigurationData;

// What the client library tells and asks its delegate. Every callback comes later on
// the main thread; every request's completion may be called later. Answer codes:
// 0 continue, 2 back, 3 cancel.
class VQXLClientDelegate {
public:
    using ProfileCompletion = std::function<void(int code, std::shared_ptr<VQXLAutoDiscoveryProfile> profile)>;
    using AddressCompletion = std::function<void(int code, const QString& text)>;
    using CredentialCompletion = std::function<void(int action, const QString& user, const QString& password)>;
    using IdentityCompletion = std::function<void(int code, const QVariantMap& identity)>;
    using ManualConfigurationCompletion =
        std::function<void(int code, std::shared_ptr<VQXLXSDConfigurationData> configuration)>;
    using BoolCompletion = std::function<void(bool answer)>;
    using CodeCompletion = std::function<void(int code)>;
    using PreferencesCompletion = std::function<void(const QVariantMap& preferences)>;

    virtual ~VQXLClientDelegate() = default;

    virtual void clientDidStartInitialization(VQXLClient&) {}
    virtual void clientDidFinishInitialization(VQXLClient&) {}
    virtual void clientDidStopInitialization(VQXLClient&, const Error&) {}

    virtual void clientDidStartConfiguration(VQXLClient&) {}
    virtual void clientDidRequestProfile(VQXLClient&, const QList<std::shared_ptr<VQXLAutoDiscoveryProfile>>& profiles,
                                         const QString& lastProfileName, ProfileCompletion completion) = 0;
    virtual void clientDidRequestCredential(VQXLClient&, std::shared_ptr<VQXLChallenge> challenge,
                                            CredentialCompletion completion) = 0;
    virtual void clientDidAcceptCredential(VQXLClient&, std::shared_ptr<VQXLChallenge>) {}
    virtual void clientDidCancelCredential(VQXLClient&, std::shared_ptr<VQXLChallenge>) {}
    virtual void clientDidRequestWebAddress(VQXLClient&, const QString& lastWebAddress, const QVariantMap& options,
                                            AddressCompletion completion) = 0;
    virtual void clientDidRequestEmailAddress(VQXLClient&, const QString& lastEmailAddress, const QVariantMap& options,
                                              AddressCompletion completion) = 0;
    virtual void clientDidRequestClientIdentity(VQXLClient&, const QVariantMap& lastIdentity, const Error* error,
                                                IdentityCompletion completion) = 0;
    virtual void clientDidRequestManualConfiguration(VQXLClient&, ManualConfigurationCompletion completion) = 0;
    // true: meeting-only (named), false: the full client.
    virtual void clientDidRequestApplicationMode(VQXLClient&, BoolCompletion completion) = 0;
    virtual void clientDidRequestSuccessConfirmation(VQXLClient&, CodeCompletion completion) = 0;
    virtual void clientDidRequestUserPreferences(VQXLClient&, PreferencesCompletion completion) = 0;
    virtual void clientDidRequestRelogin(VQXLClient&, BoolCompletion completion) = 0;
    virtual void clientDidRequestPermissionToSaveConfiguration(VQXLClient&, const QVariantMap& arguments,
                                                               BoolCompletion completion) = 0;
    // Sources: 1 the configuration process, 2 an update from the server, 3 the application's own change.
    virtual void clientDidChangeConfiguration(VQXLClient&, std::shared_ptr<VQXLXSDConfigurationData>, int /*source*/) {}
    virtual void clientDidReceiveConfigurationProcessError(VQXLClient&, const Error&) {}
    virtual void clientDidFinishConfiguration(VQXLClient&, std::shared_ptr<VQXLXSDConfigurationData>) {}
    virtual void clientDidStopConfiguration(VQXLClient&, const Error&) {}
    virtual void clientDidCancelConfiguration(VQXLClient&) {}

    virtual void clientDidStartLogin(VQXLClient&) {}
    virtual void clientDidFinishLogin(VQXLClient&, std::shared_ptr<KXUser>) {}
    virtual void clientDidStopLogin(VQXLClient&, const Error&) {}
    virtual void clientDidStartLogout(VQXLClient&) {}
    virtual void clientDidFinishLogout(VQXLClient&) {}
    virtual void clientDidStartShutdown(VQXLClient&) {}
    virtual void clientDidFinishShutdown(VQXLClient&) {}
    // The SDK client is made when a sign-in is about to finish and shut down when the
    // user signs out or the library shuts down.
    virtual void clientDidCreateKXClient(VQXLClient&, std::shared_ptr<KXClient>) {}
    virtual void clientWillShutdownKXClient(VQXLClient&, std::shared_ptr<KXClient>) {}

    // Answers the library asks for.
    virtual bool prukAccountExists() { return false; }
    virtual bool oAuthAccountExists() { return false; }
};
