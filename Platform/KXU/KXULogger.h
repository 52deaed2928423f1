#pragma once

#include <QString>

#include <functional>
#include <memory>

// How the rolling log files are kept: a file prefix, a folder, whether lines also
// go to the console, the size of one file and how many files are kept.
class KXULogConfiguration {
public:
    QString applicationLogFilePrefix() const { return m_prefix; }
    void setApplicationLogFilePrefix(const QString& prefix) { m_prefix = prefix; }
    QString loggingDirectoryPath() const { return m_directory; }
    void setLoggingDirectoryPath(const QString& path) { m_directory = path; }
    bool enableConsole() const { return m_console; }
    void setEnableConsole(bool enabled) { m_console = enabled; }
    qint64 maxLogFileSize() const { return m_maxFileSize; }
    void setMaxLogFileSize(qint64 bytes) { m_maxFileSize = bytes; }
    int maxNumberLogFiles() const { return m_maxFiles; }
    void setMaxNumberLogFiles(int count) { m_maxFiles = count; }
    double rollingFrequency() const { return m_rollingFrequency; }
    void setRollingFrequency(double seconds) { m_rollingFrequency = seconds; }
    qint64 logFilesDiskQuota() const { return m_diskQuota; }
    void setLogFilesDiskQuota(qint64 bytes) { m_diskQuota = bytes; }

    // The file the lines go to: "<folder>/<prefix>.log"; older files get ".1", ".2", ...
    QString logFilePath() const;

private:
    QString m_prefix = QStringLiteral("Lorimel");
    QString m_directory;
    bool m_console = false;
    qint64 m_maxFileSize = 10 * 1024 * 1024;
    int m_maxFiles = 10;
    double m_rollingFrequency = 0;
    qint64 m_diskQuota = 0;
};

enum class KXULogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3 };

class KXULogger {
public:
    virtual ~KXULogger() = default;
    virtual void log(KXULogLevel level, const QString& line) = 0;
    void debug(const QString& line) { log(KXULogLevel::Debug, line); }
    void info(const QString& line) { log(KXULogLevel::Info, line); }
    void warn(const QString& line) { log(KXULogLevel::Warn, line); }
    void error(const QString& line) { log(KXULogLevel::Error, line); }
    virtual void flush() {}
};

class KXULoggerFactory {
public:
    using Observer = std::function<void(KXULogLevel, const QString&)>;

    // The process logger: the console until configured, then the rolling files.
    static std::shared_ptr<KXULogger> logger();
    // Starts writing rolling files as the configuration says; false when the
    // folder cannot be used (lines then keep going to the console).
    static bool configure(const KXULogConfiguration& configuration);
    static bool isConfigured();
    // Whether a line of the level goes anywhere (the logger's level or an observer):
    // a line nothing takes need not be formatted. Cheap, from any thread.
    static bool takesLevel(KXULogLevel level);
    // Back to the console logger; used at shutdown and between tests.
    static void reset();
    // Also hands every line to an observer (tests read what was logged), on the thread
    // that logs it. Once removeObserver() returns, the observer runs no more, on any
    // thread: a call in progress elsewhere has ended (its owner may go right after).
    static int addObserver(Observer observer);
    static void removeObserver(int id);
};

class KXULoggerVersion {
public:
    static QString version();
};
