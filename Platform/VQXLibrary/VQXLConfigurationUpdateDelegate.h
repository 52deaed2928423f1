#pragma once

#include <QVariantMap>

#include <functional>
#include <memory>

class VQXLChallenge;
class VQXLConfigurationUpdateManager;
class VQXLConfigurationUpdateRequest;

// What an update check tells and asks the one who started it.
class VQXLConfigurationUpdateDelegate {
public:
    using BoolCompletion = std::function<void(bool answer)>;
    using CredentialCompletion = std::function<void(int action, const QString& user, const QString& password)>;

    virtual ~VQXLConfigurationUpdateDelegate() = default;

    virtual void
    configurationUpdateManagerDidCreateClientUpdateRequest(VQXLConfigurationUpdateManager&,
                                                           std::shared_ptr<VQXLConfigurationUpdateRequest>) {}
    // May the check start? Without an answer of true it ends with status 2.
    virtual void configurationUpdateManagerDidRequestClientUpdate(VQXLConfigurationUpdateManager&,
                                                                  BoolCompletion completion) {
        completion(true);
    }
    virtual void configurationUpdateManagerDidCancelClientUpdateRequest(VQXLConfigurationUpdateManager&) {}
    // Action 0 hands over the credentials, 1 gives up.
    virtual void configurationUpdateManagerDidRequestClientCredential(VQXLConfigurationUpdateManager&,
                                                                      std::shared_ptr<VQXLChallenge>,
                                                                      CredentialCompletion completion) {
        completion(1, QString(), QString());
    }
    virtual void configurationUpdateManagerDidAcceptClientCredentialRequest(VQXLConfigurationUpdateManager&,
                                                                            std::shared_ptr<VQXLChallenge>) {}
    virtual void configurationUpdateManagerDidCancelClientCredentialRequest(VQXLConfigurationUpdateManager&,
                                                                            std::shared_ptr<VQXLChallenge>) {}
    virtual void configurationUpdateManagerDidRequestClientRelogin(VQXLConfigurationUpdateManager&,
                                                                   const QVariantMap& /*arguments*/,
                                                                   BoolCompletion completion) {
        completion(false);
    }
    virtual void configurationUpdateManagerDidCancelClientReloginRequest(VQXLConfigurationUpdateManager&) {}
    virtual void configurationUpdateManagerDidFinishClientUpdate(VQXLConfigurationUpdateManager&, int /*status*/,
                                                                 const QVariantMap& /*arguments*/) {}
};
