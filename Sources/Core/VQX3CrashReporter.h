#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class VQX3CrashReporterConfiguration;
struct CrashReport;

// The one crash reporter of the process. At start-up it turns the crash that the
// capture recorded in an earlier run into a crash folder below the log folder
// ('crash-'yyyy-MM-dd'_'HH-mm-ss with crash.crash, version.txt and environment.txt),
// counts crashes before sign-in, and then enables capture for this run. On request it
// builds a problem report (a zip of the log folder and the support files, masked) and
// hands it to the mail application.
//
// The pending capture is removed only once its crash folder is written; a capture that
// cannot be read as a crash is kept as it was recorded. Report building runs its tools
// and the archive off the main thread; completions come back on the main thread.
class VQX3CrashReporter : public std::enable_shared_from_this<VQX3CrashReporter> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CrashReporter");
    inline static const QString UserDefaultsFileName = QStringLiteral("defaults.plist");
    inline static const QString VersionFileName = QStringLiteral("version.txt");
    inline static const QString ReportFileMask = QStringLiteral("%@-report[%@].zip");
    inline static const QString CrashFileName = QStringLiteral("crash.crash");
    inline static const QString EnvironmentSpecificationFileName = QStringLiteral("environment.txt");
    inline static const QString CrashFolderFormat = QStringLiteral("'crash-'yyyy-MM-dd'_'HH-mm-ss");
    inline static const QString DisableArgument = QStringLiteral("disable-crash-reporting");

    using ReportCompletion = std::function<void(const QString& archivePath)>;
    using SendCompletion = std::function<void(bool handedOver)>;
    // Collects the hardware section; the default runs VQX3SystemProfile.
    using HardwareProvider = std::function<void(std::function<void(const QString&)>)>;
    // Tells the user that a report could not be built; the default shows a message box.
    using FailureNotifier = std::function<void(const QString& message)>;

    explicit VQX3CrashReporter(std::shared_ptr<VQX3CrashReporterConfiguration> config);
    // Capture, once enabled, lasts to the end of the process, past the reporter (a clean
    // end still leaves no pending crash).
    ~VQX3CrashReporter();

    // Creates the process's reporter on the first call; any later call gives nullptr
    // and changes nothing.
    static std::shared_ptr<VQX3CrashReporter>
    initializeWithConfig(std::shared_ptr<VQX3CrashReporterConfiguration> config);
    // The reporter, nullptr before initializeWithConfig.
    static std::shared_ptr<VQX3CrashReporter> instance();

    std::shared_ptr<VQX3CrashReporterConfiguration> config() const { return m_config; }

    // True when a crash of an earlier run was pending and its crash folder is written.
    bool savePendingCrashDataIfAvailable();
    bool savePendingCrashData(const QString& capturePath);
    // True after three or more crashes before a sign-in.
    bool shouldShowAlert() const;
    // Enables capture for this run, unless the process arguments ask otherwise.
    void enable(const QStringList& arguments);
    void enable();
    bool isEnabled() const { return m_enabled; }

    // Builds a report archive; the completion gets its path, or a null string when it
    // could not be built.
    void createReport(ReportCompletion completion);
    // Hands a mail with the archive to the mail application.
    void sendReport(const QString& archivePath, SendCompletion completion);
    // createReport, then sendReport and removeOldReports. A report that cannot be built
    // is told to the user and nothing is sent; the crash count goes back to 0 only once
    // a report has been handed over.
    void createAndSendReport(SendCompletion completion);
    void removeOldReports();
    void removeOldCrashReportsFromAppDir();
    // Keeps the two newest crash folders, so that with the next one there are three.
    void removeOldestCrashData();

    // Signed in or out; signing in resets the crash count.
    void setUserLogged(bool logged);
    void setSupportEmailAddress(const QString& address);
    void setSupportURL(const QString& url);

    // The crash text of a capture, or nullopt when it is not a crash capture.
    std::optional<QString> formatCrashData(const QByteArray& data) const;
    // Every plain file of the support folder whose name does not begin with ".".
    QStringList findAttachments() const;
    // Each writes its file atomically; an empty path means the file in the log folder.
    bool saveVersionFile(const QString& path) const;
    bool saveUserDefaults(const QString& path) const;
    bool saveEnvironmentSpecificationFile(const QString& path, const QString& hardware) const;
    // The text of environment.txt, with the hardware section given.
    QString environmentSpecification(const QString& hardware) const;
    // The archive's path for a report made at the date.
    QString createReportPath(const QDateTime& date) const;
    // The folder with the name appended; with create the folder is made and an earlier
    // file of that name removed.
    QString filePath(const QString& folder, const QString& name, bool create) const;

    void setHardwareProvider(HardwareProvider provider) { m_hardwareProvider = std::move(provider); }
    void setFailureNotifier(FailureNotifier notifier) { m_failureNotifier = std::move(notifier); }

    // The uncaught-exception handler that enable() installs.
    static void terminateHandler();

    // Logs the message and tells the user through the notifier (the application sets
    // one that opens a warning box); without one it is only logged.
    void notifyFailure(const QString& message) const;

private:
    void collectHardware(std::function<void(const QString&)> completion) const;

    std::shared_ptr<VQX3CrashReporterConfiguration> m_config;
    bool m_enabled = false;
    HardwareProvider m_hardwareProvider;
    FailureNotifier m_failureNotifier;
};
