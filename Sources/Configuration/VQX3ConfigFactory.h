#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class ObserverToken;
class VQX3Config;
class VQX3FileManager;
class VQXLClient;

// Loads the local preferences from Config.plist and keeps the one current object of
// the process until reloadCurrentConfig() drops it. Only the current object follows
// the library's configuration updates (and saves after them); objects handed out
// before a reload, and those of savedConfig() and defaultConfig(), never do.
class VQX3ConfigFactory {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConfigFactory");

    // Where the client library's client comes from, asked at each library update: the
    // current object follows that client's configuration (none: it mirrors nothing).
    using ClientSource = std::function<std::shared_ptr<VQXLClient>()>;

    explicit VQX3ConfigFactory(std::shared_ptr<VQX3FileManager> fileManager = {}, ClientSource client = {});
    ~VQX3ConfigFactory();
    VQX3ConfigFactory(const VQX3ConfigFactory&) = delete;
    VQX3ConfigFactory& operator=(const VQX3ConfigFactory&) = delete;

    std::shared_ptr<VQX3FileManager> fileManager() const { return m_fileManager; }

    std::shared_ptr<VQX3Config> currentConfig();
    void reloadCurrentConfig();
    // A new object from the file (the template's values when there is no readable file).
    std::shared_ptr<VQX3Config> savedConfig();
    // A new object from the template resource.
    std::shared_ptr<VQX3Config> defaultConfig();
    // True when there was no file or it was removed.
    bool removeConfigFile();

private:
    void libraryDidUpdateConfiguration();

    std::shared_ptr<VQX3FileManager> m_fileManager;
    const ClientSource m_client;
    std::shared_ptr<VQX3Config> m_config;
    std::recursive_mutex m_mutex;
    std::unique_ptr<ObserverToken> m_willReloginToken;
    std::unique_ptr<ObserverToken> m_wantReloginToken;
};
