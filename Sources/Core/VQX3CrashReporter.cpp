/*
 * Turns a crash capture left by an earlier run into a dated folder, records crashes of the current
 * run, and builds and mails problem reports. Almost every step reads its paths, limits and
 * counters from the shared configuration object, which may be null, so the entry points check it
 * first. A report is built in stages: text files are written into the log folder, hardware details
 * may be collected, and then a background job zips the folder and returns its result through the
 * main queue. Callbacks that may come late hold the reporter weakly and check that it still exists
 * before they touch it.
 */
#include "VQX3CrashReporter.h"

#include "Platform/Desktop/CrashCapture.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3CrashReporterConfiguration.h"
#include "Sources/Core/VQX3MailMessage.h"
#include "Sources/Core/VQX3MailSender.h"
#include "Sources/Core/VQX3ReportArchive.h"
#include "Sources/Core/VQX3ReportMasking.h"
#include "Sources/Core/VQX3SystemProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSysInfo>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <typeinfo>

namespace {

// Messages of the crash reporting go to the system log and the standard error stream
// only; the terminate handler's alone go through the program's log.
template <typename... Args>
void crashLog(const char* format, const Args&... args) {
    SystemLog::writeWithConsoleCopy(cocoaFormat(QString::fromUtf8(format), args...));
}

// The names in the folder, hidden ones too; a folder not made yet holds none. Null when
// it cannot be listed, with the system's error.
std::optional<QStringList> folderEntries(const QString& path, QString* error) {
    // The path goes through the local file name encoding both ways, here and for each name read
    // back, so names with non-ASCII characters survive the change between Qt strings and standard
    // library paths.
    const std::filesystem::path folder = QFile::encodeName(path).toStdString();
    std::error_code code;
    QStringList names;
    // A folder that does not exist gives false with no error code, which is the empty, successful
    // answer. If the check itself fails, the code is set and control goes on to the iterator,
    // which reports its own error.
    if (!std::filesystem::exists(folder, code) && !code) {
        return names;
    }
    // An error while advancing ends the loop as well, so the code has to be tested once more
    // below. Without that test a partly read folder would pass for a complete list.
    for (std::filesystem::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        names << QFile::decodeName(QByteArray::fromStdString(it->path().filename().string()));
    }
    if (code) {
        *error = QString::fromStdString(code.message());
        return std::nullopt;
    }
    return names;
}

// Removes a file or a folder with all it holds; false with the system's error.
bool removeAll(const QString& path, QString* error) {
    std::error_code code;
    // A path that is already gone is not an error for remove_all, so the function returns true for
    // it.
    std::filesystem::remove_all(QFile::encodeName(path).toStdString(), code);
    if (code) {
        *error = QString::fromStdString(code.message());
        return false;
    }
    return true;
}

// Both initializeWithConfig, which fills the slot, and instance, which reads it, go through this
// function. The slot is created on first use, so it does not depend on the order in which static
// objects are built.
std::shared_ptr<VQX3CrashReporter>& reporterSlot() {
    static SharedSlot<std::shared_ptr<VQX3CrashReporter>> slot;
    return *slot;
}

// Holds the handler that was in place before enable installed its own. terminateHandler is static
// and has no reporter to ask, so the value lives outside the class. It stays null until enable has
// stored one.
std::terminate_handler& previousTerminateHandler() {
    static std::terminate_handler handler = nullptr;
    return handler;
}

bool writeReportFileAtomically(const QString& path, const QByteArray& bytes) { return AtomicFile::write(path, bytes); }

// Joins the arguments into one line, with single quotes around those that contain white space. The
// arguments app and my file give app 'my file' with a space at the end. Quotes inside an argument
// are not escaped, so the line is for reading, not for running again.
QString reportArgumentsLine(const QStringList& arguments) {
    QString line;
    static const QRegularExpression space(QStringLiteral("\\s"));
    for (const QString& argument : arguments) {
        line += argument.contains(space) ? QStringLiteral("'%1' ").arg(argument) : argument + QLatin1Char(' ');
    }
    return line;
}

} // namespace

VQX3CrashReporter::VQX3CrashReporter(std::shared_ptr<VQX3CrashReporterConfiguration> config)
    : m_config(std::move(config)) {}

// Capture and the terminate handler stay: a crash while the rest of the process is taken
// down (the shared instances, then the toolkit) is still recorded.
VQX3CrashReporter::~VQX3CrashReporter() = default;

// When a reporter already exists, the configuration passed in is dropped and the null result tells
// the caller so. Code that only wants the existing reporter calls instance.
std::shared_ptr<VQX3CrashReporter>
VQX3CrashReporter::initializeWithConfig(std::shared_ptr<VQX3CrashReporterConfiguration> config) {
    if (reporterSlot()) {
        return nullptr;
    }
    crashLog("Initializing crash reporting.");
    reporterSlot() = std::make_shared<VQX3CrashReporter>(std::move(config));
    return reporterSlot();
}

std::shared_ptr<VQX3CrashReporter> VQX3CrashReporter::instance() { return reporterSlot(); }

// False covers three cases: no configuration, no pending capture, and a capture that could not be
// saved.
bool VQX3CrashReporter::savePendingCrashDataIfAvailable() {
    if (!m_config) {
        return false;
    }
    const QString pending = CrashCapture::pendingCapturePath(m_config->captureDirectoryPath());
    if (pending.isEmpty()) {
        return false;
    }
    return savePendingCrashData(pending);
}

// Loads the capture, tries to parse it, makes room among the old crash folders, writes the new
// folder, and purges the capture last. The configuration must be set, since it is used here
// without a check; savePendingCrashDataIfAvailable makes that check before it calls.
bool VQX3CrashReporter::savePendingCrashData(const QString& capturePath) {
    QString failure;
    const std::optional<QByteArray> data = CrashCapture::loadPendingCapture(capturePath, &failure);
    if (!data) {
        crashLog("Could not load pending crash data: %@", failure);
        return false;
    }
    const std::optional<CrashReport> report = CrashCapture::parse(*data, &failure);
    if (!report) {
        crashLog("Could not form crash report from crash data: %@", failure);
    }
    removeOldestCrashData();
    // A capture that cannot be read as a crash is still kept, as it was recorded.
    const QByteArray crashText = report ? report->formattedText().toUtf8() : *data;
    // The folder is named after the time of the crash, not the time of saving. A capture that does
    // not parse has no timestamp, so its file's modification time stands in.
    const QDateTime time = report ? report->timestamp : QFileInfo(capturePath).lastModified();
    const QString folder = QDir(m_config->crashesDirectoryPath()).filePath(time.toString(CrashFolderFormat));
    // This call must come before the writes below, because with create set it makes the folder
    // that all three files go into.
    const QString crashFile = filePath(folder, CrashFileName, true);
    const QString environmentFile = QDir(folder).filePath(EnvironmentSpecificationFileName);
    // The chain stops at the first failure and writes the crash text last. The environment file is
    // written now with an empty hardware section, so that the folder has its three files before
    // the slower hardware collection answers.
    bool saved = saveVersionFile(QDir(folder).filePath(VersionFileName)) &&
                 saveEnvironmentSpecificationFile(environmentFile, QString()) &&
                 writeReportFileAtomically(crashFile, crashText);
    if (saved) {
        // Counted once, when kept: a crash left pending is counted at the start that saves it.
        if (!m_config->isUserLogged()) {
            // Crashes that happen while a user is signed in are not counted. Going from 2 to 3
            // here is what makes shouldShowAlert return true.
            m_config->setCrashCount(m_config->crashCount() + 1);
        }
        if (!CrashCapture::purgePendingCapture(capturePath, &failure)) {
            crashLog("Could not purge pending crash data: %@", failure);
        }
        // The hardware section follows when its tools have answered.
        const std::weak_ptr<VQX3CrashReporter> weak = weak_from_this();
        // The answer may come after the reporter is gone, hence the weak pointer. The path is
        // captured by value, and the whole environment file is written again, this time with the
        // hardware section filled in.
        collectHardware([weak, environmentFile](const QString& hardware) {
            if (auto self = weak.lock()) {
                self->saveEnvironmentSpecificationFile(environmentFile, hardware);
            }
        });
    } else {
        crashLog("Could not save the crash folder %@; the pending crash data is kept", folder);
    }
    if (report) {
        // Only a capture that could be parsed has a report to pass on; raw bytes kept as they were
        // do not reach the analytics.
        VQX3Analytics::reportCrash(*report);
    }
    return saved;
}

bool VQX3CrashReporter::shouldShowAlert() const { return m_config && m_config->crashCount() > 2; }

void VQX3CrashReporter::enable() { enable(QCoreApplication::arguments()); }

void VQX3CrashReporter::enable(const QStringList& arguments) {
    // The argument must match as a whole and in the same case, without leading dashes.
    if (arguments.contains(DisableArgument)) {
        crashLog("Crash reporting disabled by commandline option 'disable-crash-reporting'.");
        return;
    }
    QString failure;
    if (!CrashCapture::enable(m_config ? m_config->captureDirectoryPath() : QString(), &failure)) {
        crashLog("Could not enable crash reporterting: %@", failure);
        return;
    }
    std::terminate_handler previous = std::set_terminate(&VQX3CrashReporter::terminateHandler);
    // When enable runs a second time, set_terminate returns this same handler. Storing it as the
    // previous one would make terminateHandler call itself without end.
    if (previous != &VQX3CrashReporter::terminateHandler) {
        previousTerminateHandler() = previous;
    }
    m_enabled = true;
    crashLog("Crash reporting enabled.");
}

// Runs when the process is about to terminate. It works out the type and text of the current
// exception, if there is one, notes and logs them, and then passes control to the handler that was
// installed before.
void VQX3CrashReporter::terminateHandler() {
    if (std::exception_ptr current = std::current_exception()) {
        const char* type = "unknown";
        QByteArray message;
        try {
            // Throwing the exception again is the way to learn its type from an exception_ptr. The
            // catch clauses are tried in order, so derived types must stand before their bases:
            // overflow_error before runtime_error, out_of_range before logic_error, and exception
            // after them. Anything else keeps the type unknown and an empty message. The text is
            // copied because it is used after the catch block has ended.
            std::rethrow_exception(current);
        } catch (const std::underflow_error& e) {
            type = "std::underflow_error";
            message = e.what();
        } catch (const std::overflow_error& e) {
            type = "std::overflow_error";
            message = e.what();
        } catch (const std::range_error& e) {
            type = "std::range_error";
            message = e.what();
        } catch (const std::runtime_error& e) {
            type = "std::runtime_error";
            message = e.what();
        } catch (const std::out_of_range& e) {
            type = "std::out_of_range";
            message = e.what();
        } catch (const std::length_error& e) {
            type = "std::length_error";
            message = e.what();
        } catch (const std::invalid_argument& e) {
            type = "std::invalid_argument";
            message = e.what();
        } catch (const std::domain_error& e) {
            type = "std::domain_error";
            message = e.what();
        } catch (const std::logic_error& e) {
            type = "std::logic_error";
            message = e.what();
        } catch (const std::exception& e) {
            type = "std::exception";
            message = e.what();
        } catch (...) {
        }
        // This has to come before the previous handler or abort below, since either may end the
        // process.
        CrashCapture::noteUncaughtException(type, message.constData());
        VQX3Log::error("[VQX3CrashReporter] Terminating with uncaught exception of type: %s : %s", type,
                       message.constData());
    } else {
        VQX3Log::error("[VQX3CrashReporter] Terminating");
    }
    if (std::terminate_handler previous = previousTerminateHandler()) {
        previous();
    }
    // Reached when there was no previous handler or when it returned. A terminate handler must not
    // return to its caller.
    std::abort();
}

// Uses the provider set through setHardwareProvider when there is one, otherwise the system
// profile. Crash folders and problem reports both get their hardware text this way.
void VQX3CrashReporter::collectHardware(std::function<void(const QString&)> completion) const {
    if (m_hardwareProvider) {
        m_hardwareProvider(std::move(completion));
    } else {
        VQX3SystemProfile::collect(std::move(completion));
    }
}

void VQX3CrashReporter::notifyFailure(const QString& message) const {
    crashLog("[%@] %@", ClassName, message);
    if (m_failureNotifier) {
        m_failureNotifier(message);
    }
}

// The version, defaults and environment files are written into the log folder before the archive
// step, because that step packs the log folder. A failure in any of them ends the work with a null
// path.
void VQX3CrashReporter::createReport(ReportCompletion completion) {
    // Wraps the completion so that an empty one is allowed; the paths below can call finish
    // without a check.
    auto finish = [completion](const QString& path) {
        if (completion) {
            completion(path);
        }
    };
    if (!m_config) {
        dispatchMain([finish] { finish(QString()); });
        return;
    }
    if (!saveVersionFile(QString())) {
        crashLog("Could not save version file.");
        dispatchMain([finish] { finish(QString()); });
        return;
    }
    if (!saveUserDefaults(QString())) {
        crashLog("Could not save user defaults file.");
        dispatchMain([finish] { finish(QString()); });
        return;
    }
    // The attachment list and the report path are worked out here, when the lambda is made, not
    // when it runs. The name therefore carries the time of the request, even if collecting the
    // hardware takes a while. The background job holds the configuration by shared pointer and
    // does not use the reporter itself.
    auto archive = [config = m_config, attachments = findAttachments(),
                    path = createReportPath(QDateTime::currentDateTime()), finish] {
        dispatchGlobal([config, attachments, path, finish] {
            const VQX3ReportArchive::Result result =
                VQX3ReportArchive::write(path, config->logDirectoryPath(), attachments);
            dispatchMain([result, path, finish] {
                if (!result.written) {
                    crashLog("Failed to execute archive script: %@", result.errorMessage);
                    crashLog("Could not create crash report archive.");
                    // Removes what a failed run may have left at the path, so that a broken zip
                    // does not stay among the reports.
                    QFile::remove(path);
                    finish(QString());
                    return;
                }
                // Attachments that could not be added are only logged; the report still counts as
                // built and its path is returned.
                for (const QString& failed : result.failedAttachments) {
                    crashLog("Failed to add files to archive: %@", failed);
                }
                if (!result.leftOut.isEmpty()) {
                    crashLog("[%@] %lu older log files left out of the report to keep it small", ClassName,
                             static_cast<qulonglong>(result.leftOut.size()));
                }
                finish(path);
            });
        });
    };
    // Without the environment section there is no hardware to wait for, so archiving starts at
    // once.
    if (!m_config->sendEnvironmentSpecification()) {
        archive();
        return;
    }
    const std::weak_ptr<VQX3CrashReporter> weak = weak_from_this();
    collectHardware([weak, archive, finish](const QString& hardware) {
        auto self = weak.lock();
        // If the reporter is gone, the file cannot be written, so this ends like a failed write
        // and the completion still gets its null path.
        if (!self || !self->saveEnvironmentSpecificationFile(QString(), hardware)) {
            crashLog("Could not save environment specification file.");
            finish(QString());
            return;
        }
        archive();
    });
}

// Without a configuration the address, subject and body are empty strings. An empty archive path
// gives a mail without an attachment.
void VQX3CrashReporter::sendReport(const QString& archivePath, SendCompletion completion) {
    auto message = std::make_shared<VQX3MailMessage>();
    message->setTo(m_config ? m_config->supportEmailAddress() : QString());
    message->setSubject(m_config ? m_config->supportEmailSubject() : QString());
    message->setBody(m_config ? m_config->supportEmailBody() : QString());
    if (!archivePath.isEmpty()) {
        message->setAttachment(archivePath);
    }
    VQX3MailSender().sendMail(message, std::move(completion));
}

void VQX3CrashReporter::createAndSendReport(SendCompletion completion) {
    const std::weak_ptr<VQX3CrashReporter> weak = weak_from_this();
    createReport([weak, completion](const QString& path) {
        auto self = weak.lock();
        // The caller still gets an answer when the reporter went away in the meantime, here as
        // false.
        if (!self) {
            if (completion) {
                completion(false);
            }
            return;
        }
        if (path.isEmpty()) {
            // Nothing is sent, and the crashes stay counted.
            self->notifyFailure(VQX3LocalizedString("VQX3CrashReporter.reportFailed.text",
                                                    "The problem report could not be created, so nothing was sent."));
            if (completion) {
                completion(false);
            }
            return;
        }
        self->sendReport(path, [weak, completion](bool handedOver) {
            // The count is reset only after a successful hand-over, but old reports are cleaned up
            // either way. A non-empty path means that createReport found a configuration, so it is
            // used here without a check.
            if (auto self = weak.lock()) {
                if (handedOver) {
                    self->m_config->setCrashCount(0);
                }
                self->removeOldReports();
            }
            if (completion) {
                completion(handedOver);
            }
        });
    });
}

void VQX3CrashReporter::removeOldReports() {
    // The system-wide diagnostic reports of other platforms have no counterpart here.
    removeOldCrashReportsFromAppDir();
}

// Deletes the oldest entries of the report folder until the configured number is left. Every entry
// counts, including hidden ones and those not named like a report.
void VQX3CrashReporter::removeOldCrashReportsFromAppDir() {
    if (!m_config) {
        return;
    }
    const QDir folder(m_config->reportDirectoryPath());
    QString error;
    const std::optional<QStringList> listed = folderEntries(folder.path(), &error);
    if (!listed) {
        crashLog("Could not list directory: %@ : %@", folder.path(), error);
        return;
    }
    const QStringList& entries = *listed;
    const qint64 limit = m_config->maxNumberOfReports();
    if (entries.size() <= limit) {
        return;
    }
    // Oldest first by the date in the name; names without a date count as oldest.
    QList<std::pair<QDateTime, QString>> dated;
    for (const QString& name : entries) {
        // Takes the text between the first opening bracket and the next closing one, as
        // createReportPath writes it. With brackets at positions 10 and 30, the 19 characters from
        // position 11 are parsed. Both methods must use the same date format, or every report
        // would count as undated and be deleted first.
        const qsizetype open = name.indexOf(QLatin1Char('['));
        const qsizetype close = name.indexOf(QLatin1Char(']'), open + 1);
        QDateTime date;
        if (open >= 0 && close > open) {
            date = QDateTime::fromString(name.mid(open + 1, close - open - 1), m_config->dateFormat());
        }
        dated.append({date, folder.filePath(name)});
    }
    // Entries without a valid date are placed ahead of dated ones, and dated ones run from old to
    // new, so the loop below can delete from the front.
    std::sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
        if (a.first.isValid() != b.first.isValid()) {
            return !a.first.isValid();
        }
        return a.first < b.first;
    });
    // With 7 entries and a limit of 5, indexes 0 and 1 are deleted. A failed deletion is logged
    // and the loop goes on with the next entry.
    for (qsizetype i = 0; i < dated.size() - limit; ++i) {
        const QString& path = dated.at(i).second;
        crashLog("Too many crash logs on disk.  Deleting: %@", path);
        if (!removeAll(path, &error)) {
            crashLog("Could not delete: %@ : %@", path, error);
        }
    }
}

void VQX3CrashReporter::removeOldestCrashData() {
    const QDir folder(m_config->crashesDirectoryPath());
    QString error;
    const std::optional<QStringList> listed = folderEntries(folder.path(), &error);
    if (!listed) {
        crashLog("Cannot list content of path: %@ : %@", folder.path(), error);
        return;
    }
    const QStringList& entries = *listed;
    // With fewer than three entries of any kind there cannot be more than two crash folders, so
    // nothing would be deleted.
    if (entries.size() < 3) {
        return;
    }
    QStringList crashes;
    for (const QString& name : entries) {
        // Only names that parse in the crash folder format are candidates. Anything else in the
        // folder is left alone.
        if (QDateTime::fromString(name, CrashFolderFormat).isValid()) {
            crashes << name;
        }
    }
    // The names begin with the year and have zero-padded parts, so comparing them as text also
    // orders them by time. Newest come first, and with four crash folders the loop below removes
    // those at indexes 2 and 3.
    std::sort(crashes.begin(), crashes.end(), std::greater<QString>());
    for (qsizetype i = 2; i < crashes.size(); ++i) {
        const QString path = folder.filePath(crashes.at(i));
        crashLog("Removing crash folder: %@", path);
        if (!removeAll(path, &error)) {
            crashLog("Cannot remove file or directory %@: %@", path, error);
        }
    }
}

void VQX3CrashReporter::setUserLogged(bool logged) {
    if (!m_config) {
        return;
    }
    m_config->setUserLogged(logged);
    // Signing out leaves the count as it is; counting then goes on from there, because
    // savePendingCrashData counts only while no user is signed in.
    if (logged) {
        m_config->setCrashCount(0);
    }
}

void VQX3CrashReporter::setSupportEmailAddress(const QString& address) {
    if (m_config) {
        m_config->setSupportEmailAddress(address);
    }
}

void VQX3CrashReporter::setSupportURL(const QString& url) {
    if (m_config) {
        m_config->setSupportUrl(url);
    }
}

// Only parses and formats; nothing is written or purged. Unlike savePendingCrashData, which keeps
// unreadable bytes as they are, it returns nullopt for them.
std::optional<QString> VQX3CrashReporter::formatCrashData(const QByteArray& data) const {
    QString failure;
    const auto report = CrashCapture::parse(data, &failure);
    if (!report) {
        crashLog("Corrupted crash report data: %@", failure);
        return std::nullopt;
    }
    return report->formattedText();
}

QStringList VQX3CrashReporter::findAttachments() const {
    QStringList attachments;
    const QDir folder(m_config->supportDirectoryPath());
    // Subfolders are not searched. The listing leaves out files the system treats as hidden, and
    // the name check also drops those with a leading dot where the dot alone does not hide a file.
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!file.fileName().startsWith(QLatin1Char('.'))) {
            attachments << file.absoluteFilePath();
        }
    }
    return attachments;
}

// Failures to make the folder or remove the old file are only logged, and the path is returned all
// the same. Callers learn of the problem when they write to it.
QString VQX3CrashReporter::filePath(const QString& folder, const QString& name, bool create) const {
    const QString path = QDir(folder).filePath(name);
    if (create) {
        std::error_code error;
        std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
        if (error) {
            crashLog("Could not create directory: %@", QString::fromStdString(error.message()));
        }
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            crashLog("Could not remove: %@", path);
        }
    }
    return path;
}

bool VQX3CrashReporter::saveVersionFile(const QString& path) const {
    const QString target = path.isEmpty() ? filePath(m_config->logDirectoryPath(), VersionFileName, true) : path;
    QByteArray text;
    const QMap<QString, QString> versions = m_config->versions();
    // The map is ordered by key, so the lines are too, one per entry in the form key, colon,
    // value.
    for (auto it = versions.cbegin(); it != versions.cend(); ++it) {
        text += QStringLiteral("%1: %2\n").arg(it.key(), it.value()).toUtf8();
    }
    return writeReportFileAtomically(target, text);
}

bool VQX3CrashReporter::saveUserDefaults(const QString& path) const {
    const QString target = path.isEmpty() ? filePath(m_config->logDirectoryPath(), UserDefaultsFileName, true) : path;
    // Covers the complete set of defaults, which is why it passes through the masking before it
    // becomes XML.
    const QVariantMap defaults = UserDefaults::standardUserDefaults().dictionaryRepresentation();
    // Stored addresses, passcodes and tokens never leave the machine in clear.
    std::optional<Error> error;
    const QByteArray xml = PropertyList::toXml(VQX3ReportMasking::maskedPropertyList(defaults), &error);
    if (error) {
        crashLog("Failed to load user defaults");
        return false;
    }
    return writeReportFileAtomically(target, xml);
}

QString VQX3CrashReporter::environmentSpecification(const QString& hardware) const {
    QString text = QStringLiteral("############### GENERAL #################\n\n");
    text += QStringLiteral("Process     : %1\n").arg(QCoreApplication::applicationName());
    text += QStringLiteral("Hostname    : %1\n").arg(QHostInfo::localHostName());
    text += QStringLiteral("OS Version  : %1\n")
                .arg(QSysInfo::prettyProductName() + QLatin1Char(' ') + QSysInfo::kernelVersion());
    text += QStringLiteral("Arguments   : %1\n")
                .arg(VQX3ReportMasking::maskedText(reportArgumentsLine(QCoreApplication::arguments())));
    text += QStringLiteral("\n############### VARIABLES ###############\n\n");
    const auto variables = VQX3ReportMasking::reportedEnvironment(QProcessEnvironment::systemEnvironment());
    // The longest name sets the column width, so that the equals signs line up. With the names A
    // and PATH the width is 4, and A is padded with three spaces. Values that contain white space
    // are put in single quotes.
    qsizetype width = 0;
    for (const auto& variable : variables) {
        width = std::max(width, variable.first.size());
    }
    static const QRegularExpression space(QStringLiteral("\\s"));
    for (const auto& [name, value] : variables) {
        text += value.contains(space) ? QStringLiteral("%1 = '%2'\n").arg(name.leftJustified(width), value)
                                      : QStringLiteral("%1 = %2\n").arg(name.leftJustified(width), value);
    }
    text += QStringLiteral("\n############### HARDWARE ################\n\n");
    text += QString::fromUtf8(VQX3SystemProfile::keptBytes(hardware.toUtf8()));
    return text;
}

// Builds the full text anew on each call, so a second call with hardware replaces the file from
// the first and does not add to it.
bool VQX3CrashReporter::saveEnvironmentSpecificationFile(const QString& path, const QString& hardware) const {
    const QString target =
        path.isEmpty() ? filePath(m_config->logDirectoryPath(), EnvironmentSpecificationFileName, true) : path;
    return writeReportFileAtomically(target, environmentSpecification(hardware).toUtf8());
}

// The square brackets around the date are what removeOldCrashReportsFromAppDir looks for, so the
// two must change together. The call also makes the report folder and removes a file of the same
// name: two reports whose dates format to the same text share one path.
QString VQX3CrashReporter::createReportPath(const QDateTime& date) const {
    const QString name =
        QStringLiteral("%1-report[%2].zip").arg(m_config->filePrefix(), date.toString(m_config->dateFormat()));
    return filePath(m_config->reportDirectoryPath(), name, true);
}
