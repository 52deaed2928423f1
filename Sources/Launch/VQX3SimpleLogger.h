#pragma once

#include <QString>

#include <cstdio>
#include <mutex>

// The small logger of the launch-support classes: every message goes to the system
// log and, while a file is set, is appended to it as "[yyyy-MM-dd HH:mm:ss.SSS] text"
// and flushed at once. Messages are finished text, never a format. Safe for use from
// several threads.
class VQX3SimpleLogger {
public:
    inline static const QString ClassName = QStringLiteral("VQX3SimpleLogger");
    // The time stamp's form (the platform's "yyyy-MM-dd HH:mm:ss.SSS").
    inline static const QString DateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
    // The size above which a log file is started afresh when its path is prepared.
    static constexpr qint64 DefaultMaximumSize = 4194304;

    VQX3SimpleLogger();
    explicit VQX3SimpleLogger(const QString& path);
    ~VQX3SimpleLogger();
    VQX3SimpleLogger(const VQX3SimpleLogger&) = delete;
    VQX3SimpleLogger& operator=(const VQX3SimpleLogger&) = delete;

    // A null message does nothing.
    void log(const QString& message);
    void flush();

    QString path() const;
    void setPath(const QString& path);

    QString dateFormat() const { return DateFormat; }

    // The folder joined with the file name, prepared for logging when create is set
    // (the folder made, an old file above maxSize deleted); a null string on failure.
    // The reasons go to the system log only.
    static QString logPath(const QString& folder, const QString& file, qint64 maxSize, bool create);

    // Writes one line to the system log.
    static void writeToSystemLog(const QString& message);

private:
    void logLocked(const QString& message);

    mutable std::recursive_mutex m_mutex;
    QString m_path;
    std::FILE* m_file = nullptr;
    char m_buffer[1024];
};
