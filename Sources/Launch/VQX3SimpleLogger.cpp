/*
 * Sends messages to the system log and, while a path is set, also appends them with a time stamp
 * to a file. One mutex guards the path and the open file; the public methods take it and logLocked
 * relies on it. logPath works apart from the open file: it prepares a folder, removes an oversized
 * log and returns a path that can be given to setPath.
 */
#include "VQX3SimpleLogger.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <cstring>

VQX3SimpleLogger::VQX3SimpleLogger() : VQX3SimpleLogger(QString()) {}

VQX3SimpleLogger::VQX3SimpleLogger(const QString& path) { setPath(path); }

VQX3SimpleLogger::~VQX3SimpleLogger() {
    std::lock_guard lock(m_mutex);
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void VQX3SimpleLogger::writeToSystemLog(const QString& message) { SystemLog::write(message); }

void VQX3SimpleLogger::log(const QString& message) {
    // Only null is dropped; an empty message still produces a line with its stamp.
    if (message.isNull()) {
        return;
    }
    std::lock_guard lock(m_mutex);
    logLocked(message);
}

// The caller must hold m_mutex. setPath logs through this method because log() would lock the
// mutex a second time.
void VQX3SimpleLogger::logLocked(const QString& message) {
    writeToSystemLog(message);
    if (!m_file) {
        return;
    }
    const QByteArray stamp = Clock::current().now().toLocalTime().toString(DateFormat).toUtf8();
    std::fprintf(m_file, "[%s] %s\n", stamp.constData(), message.toUtf8().constData());
    std::fflush(m_file);
}

void VQX3SimpleLogger::flush() {
    std::lock_guard lock(m_mutex);
    if (m_file) {
        std::fflush(m_file);
    }
}

QString VQX3SimpleLogger::path() const {
    std::lock_guard lock(m_mutex);
    return m_path;
}

void VQX3SimpleLogger::setPath(const QString& path) {
    std::lock_guard lock(m_mutex);
    // Setting the current path again does not reopen the file, and null and empty both mean no
    // file.
    const bool changed = m_path.isEmpty() ? !path.isEmpty() : path != m_path;
    if (!changed) {
        return;
    }
    // Logged before the old file is closed, so that its last line tells where the log continues.
    if (!path.isEmpty()) {
        logLocked(cocoaFormat("[%@] Redirecting log file to: '%@'", ClassName, path));
    } else {
        logLocked(cocoaFormat("[%@] Removing log file", ClassName));
    }
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_path = path;
    if (path.isEmpty()) {
        return;
    }
    m_file = std::fopen(QFile::encodeName(path).constData(), "a");
    if (m_file) {
        // The buffer must be set before the first write to the stream, and m_buffer must outlive
        // it, which is why the destructor closes the file.
        std::setvbuf(m_file, m_buffer, _IOLBF, sizeof m_buffer);
        return;
    }
    // Saved at once, since later calls may change errno.
    const int code = errno;
    // An empty path makes path() report no file and lets the same path be tried again; the message
    // below reaches the system log alone.
    m_path.clear();
    logLocked(cocoaFormat("[%@] Failed to redirect log file to: '%@' Status code: %d Error message: %s", ClassName,
                          path, code, std::strerror(code)));
}

// Without create the two parts are just joined and the disk is not consulted. With it the folder
// is made, but not the file; failures give a null string.
QString VQX3SimpleLogger::logPath(const QString& folder, const QString& file, qint64 maxSize, bool create) {
    if (folder.isEmpty() || file.isEmpty()) {
        writeToSystemLog(QStringLiteral("Failed to create log path: Invalid arguments"));
        return {};
    }
    const QString fullPath = QDir(folder).filePath(file);
    if (!create) {
        return fullPath;
    }
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists()) {
        std::error_code error;
        std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
        if (error) {
            writeToSystemLog(cocoaFormat("Failed to create log path: Cannot create directory '%@' - %@", folder,
                                         QString::fromLocal8Bit(error.message())));
            return {};
        }
    } else if (!folderInfo.isDir()) {
        writeToSystemLog(cocoaFormat(
            "Failed to create log path: Cannot create directory '%@' - Expected a folder to store application logs, "
            "found a file",
            folder));
        return {};
    }
    const QFileInfo fileInfo(fullPath);
    if (!fileInfo.exists()) {
        return fullPath;
    }
    if (fileInfo.isDir()) {
        writeToSystemLog(cocoaFormat(
            "Failed to create log path: Cannot create log file '%@' - Expected a old log file, found a directory",
            fullPath));
        return {};
    }
    // The limit itself is allowed: with maxSize 1000, a file of 1000 bytes stays and one of 1001
    // is removed.
    if (fileInfo.size() > maxSize) {
        QFile old(fullPath);
        if (!old.remove()) {
            writeToSystemLog(cocoaFormat("Failed to create log path: Cannot remove old log file '%@' - %@", fullPath,
                                         old.errorString()));
            return {};
        }
    }
    return fullPath;
}
