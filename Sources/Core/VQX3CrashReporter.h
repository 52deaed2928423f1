#pragma once

#include <QString>

#include <memory>

class VQX3CrashReporterConfiguration;

// The one crash reporter of the process. This build has no crash-capture library:
// no crash is ever pending, and enable() only records that capture was asked for.
class VQX3CrashReporter {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CrashReporter");

    explicit VQX3CrashReporter(std::shared_ptr<VQX3CrashReporterConfiguration> config);

    // Creates the process's reporter (a later call replaces it).
    static std::shared_ptr<VQX3CrashReporter>
    initializeWithConfig(std::shared_ptr<VQX3CrashReporterConfiguration> config);
    // The reporter, nullptr before initializeWithConfig.
    static std::shared_ptr<VQX3CrashReporter> instance();

    std::shared_ptr<VQX3CrashReporterConfiguration> config() const { return m_config; }

    // True when a crash of the previous run was pending and is now saved.
    bool savePendingCrashDataIfAvailable();
    // True after three or more crashes before a sign-in.
    bool shouldShowAlert() const;
    void enable();
    bool isEnabled() const { return m_enabled; }
    // Keeps the newest report archives (at most the configured number).
    void removeOldReports();
    // Signed in or out; signing in resets the crash count.
    void setUserLogged(bool logged);

private:
    std::shared_ptr<VQX3CrashReporterConfiguration> m_config;
    bool m_enabled = false;
};
