/*
 * Lets a test decide what a settings provider learns about its surroundings, one question at a
 * time. Each override checks its own slot at the moment it is called, so a test may fill or
 * replace a slot after handing the object over, and a lambda that captures a test variable can
 * change its answer between calls. An empty slot falls through to the base class, except in client
 * and savedConfig, which have fallbacks of their own.
 */
#pragma once

#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Configuration/VQX3XMLSettingsProvider.h"

#include <QList>
#include <QSslCertificate>

#include <functional>
#include <memory>

// What the settings binder reads, answered by the test where it sets an answer and by the
// library where it does not (no client and the saved configuration without one). The
// test hands the sources to the model or window it builds and fills fields() with its
// answers.
class ScriptedSettingsSources final : public VQX3XMLSettingsProvider::Environment {
public:
    // A default-constructed std::function is empty and tests false, which is what marks a question
    // as unanswered.
    struct Fields {
        std::function<std::shared_ptr<VQXLClient>()> client;
        std::function<std::shared_ptr<VQX3Config>()> savedConfig;
        std::function<bool()> launchOnLogin;
        std::function<std::optional<bool>()> videoCapabilityAllowed;
        std::function<bool()> cloudAccountExists;
        std::function<int()> presenceACLPolicy;
        std::function<bool()> allowOtherPhones;
        std::function<bool()> analyticsManualOptOut;
        std::function<QList<QSslCertificate>()> certificates;
        std::function<QString(VQXLApplicationMode mode)> layoutPath;
    };

    static std::shared_ptr<ScriptedSettingsSources> make() { return std::make_shared<ScriptedSettingsSources>(); }
    // Returns the live member and not a copy, so assignments through it take effect on the next
    // call.
    Fields& fields() { return m_fields; }

    std::shared_ptr<VQXLClient> client() override { return m_fields.client ? m_fields.client() : nullptr; }
    std::shared_ptr<VQX3Config> savedConfig() override {
        // Without an answer a new factory is made for each call, so this class keeps no
        // configuration between calls.
        return m_fields.savedConfig ? m_fields.savedConfig() : VQX3ConfigFactory().savedConfig();
    }
    bool launchOnLogin() override {
        return m_fields.launchOnLogin ? m_fields.launchOnLogin() : Environment::launchOnLogin();
    }
    std::optional<bool> videoCapabilityAllowed() override {
        // Only the slot is tested, not its result: a function that returns nullopt is a full
        // answer and does not fall back.
        return m_fields.videoCapabilityAllowed ? m_fields.videoCapabilityAllowed()
                                               : Environment::videoCapabilityAllowed();
    }
    int presenceACLPolicy() override {
        return m_fields.presenceACLPolicy ? m_fields.presenceACLPolicy() : Environment::presenceACLPolicy();
    }
    bool analyticsManualOptOut() override {
        return m_fields.analyticsManualOptOut ? m_fields.analyticsManualOptOut() : Environment::analyticsManualOptOut();
    }
    QList<QSslCertificate> certificates() override {
        return m_fields.certificates ? m_fields.certificates() : Environment::certificates();
    }
    QString layoutPath(VQXLApplicationMode mode) override {
        return m_fields.layoutPath ? m_fields.layoutPath(mode) : Environment::layoutPath(mode);
    }
    bool allowOtherPhones() override {
        return m_fields.allowOtherPhones ? m_fields.allowOtherPhones() : Environment::allowOtherPhones();
    }
    bool cloudAccountExists() override {
        return m_fields.cloudAccountExists ? m_fields.cloudAccountExists() : Environment::cloudAccountExists();
    }

private:
    Fields m_fields;
};
