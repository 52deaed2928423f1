#pragma once

#include "Sources/Core/VQX3ConnectionState.h"

#include <QString>

#include <functional>
#include <memory>

class VQX3PublishedConfiguration;
class VQXLClient;

enum class VQX3ConfigurationState : int { Changed = 0, Invalid = 1, Checked = 2 };

// Keeps whether the provisioned configuration was just changed, reported invalid or
// checked by a successful registration, and republishes the published configuration
// for the install manager on every report.
class VQX3ConfigurationStateManager : public std::enable_shared_from_this<VQX3ConfigurationStateManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConfigurationStateManager");
    inline static const QString ConfigurationStateKey = QStringLiteral("ConfigurationState");
    inline static const QString ConfigurationStateChangedValue = QStringLiteral("changed");
    inline static const QString ConfigurationStateInvalidValue = QStringLiteral("invalid");
    using ConnectionStateBlock = std::function<VQX3ConnectionState()>;
    using ClientBlock = std::function<std::shared_ptr<VQXLClient>()>;

    static std::shared_ptr<VQX3ConfigurationStateManager> sharedInstance();
    ~VQX3ConfigurationStateManager();

    static QString nameForState(VQX3ConfigurationState state);

    VQX3ConfigurationState state() const;
    void setState(VQX3ConfigurationState state);
    void publishCurrentConfiguration();
    void publishConfigurationForState(VQX3ConfigurationState state);
    void publishTemporaryRazuRuOnlyConfiguration();
    void removeTemporaryPublishedConfiguration();
    void checkAndUpdateVersionIfNeeded();

    std::shared_ptr<VQX3PublishedConfiguration> publishedConfiguration() const { return m_publishedConfiguration; }
    QString appName() const { return m_appName; }
    QString appVersion() const { return m_appVersion; }
    QString logDirectory() const { return m_logDirectory; }
    QString executablePath() const { return m_executablePath; }

    // The connection manager's connection state; not connected until one is given.
    void setConnectionStateBlock(ConnectionStateBlock block) { m_connectionState = std::move(block); }
    // Where the client library's client comes from, asked at each publish; none until
    // one is given (the application gives its session's).
    void setClientBlock(ClientBlock block) { m_client = std::move(block); }

private:
    struct Internal {};

public:
    explicit VQX3ConfigurationStateManager(Internal);

private:
    void setIdentity();
    std::shared_ptr<VQXLClient> client() const;

    std::shared_ptr<VQX3PublishedConfiguration> m_publishedConfiguration;
    QString m_appName;
    QString m_appVersion;
    QString m_logDirectory;
    QString m_executablePath;
    ConnectionStateBlock m_connectionState;
    ClientBlock m_client;
};
