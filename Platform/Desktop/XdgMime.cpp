#include "XdgMime.h"

#include "DesktopEntry.h"

#include "Platform/Foundation/Dispatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <utility>

#include <sys/stat.h>

namespace {

struct ToolResult {
    int status = -1;
    QString output;
};

// Starts xdg-mime and answers once, on the main thread's event loop: with its exit
// status and output when it ends normally, with a failure when it cannot be started,
// crashes or is still running at the time-out (then it is stopped).
// The desktop's tool rewrites mimeapps.list as a whole: two changes at once would lose
// one of them, and a lookup during a change could read half a file. So the program's
// changes and lookups run one after another, in the order they were asked for.
struct SerialJobs {
    std::deque<std::function<void(std::function<void()> done)>> waiting;
    bool running = false;
};

SerialJobs& serialJobs() {
    static SerialJobs jobs;
    return jobs;
}

void startNextJob() {
    SerialJobs& jobs = serialJobs();
    if (jobs.running || jobs.waiting.empty()) {
        return;
    }
    jobs.running = true;
    auto job = std::move(jobs.waiting.front());
    jobs.waiting.pop_front();
    auto finished = std::make_shared<bool>(false);
    job([finished] {
        if (std::exchange(*finished, true)) {
            return;
        }
        serialJobs().running = false;
        startNextJob();
    });
}

// Runs on the main thread: done() (called once, on the main thread) lets the next job start.
void enqueue(std::function<void(std::function<void()> done)> job) {
    dispatchMain([job = std::move(job)]() mutable {
        serialJobs().waiting.push_back(std::move(job));
        startNextJob();
    });
}

void startXdgMime(const QStringList& arguments, std::function<void(const ToolResult&)> completion) {
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(QStringLiteral("xdg-mime"));
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    // The tool rewrites mimeapps.list, which other programs read: it writes with the
    // usual mode, not with the program's own private one.
    process->setChildProcessModifier([] { ::umask(022); });
    auto pending = std::make_shared<std::function<void(const ToolResult&)>>(std::move(completion));
    const auto answer = [pending](const ToolResult& result) {
        if (auto completion = std::exchange(*pending, nullptr)) {
            dispatchMain([completion = std::move(completion), result] { completion(result); });
        }
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, answer](int exitCode, QProcess::ExitStatus exitStatus) {
                         ToolResult result;
                         if (exitStatus == QProcess::NormalExit) {
                             result = {exitCode, QString::fromUtf8(process->readAllStandardOutput()).trimmed()};
                         }
                         answer(result);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            answer({});
            process->deleteLater();
        }
    });
    auto* timer = new QTimer(process);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, process, [process, answer] {
        answer({});
        process->kill(); // its end deletes it
    });
    process->start();
    timer->start(XdgMime::ToolTimeoutMs);
}

void runXdgMime(const QStringList& arguments, std::function<void(const ToolResult&)> completion) {
    enqueue([arguments, completion = std::move(completion)](std::function<void()> done) mutable {
        startXdgMime(arguments, [completion = std::move(completion), done](const ToolResult& result) {
            done();
            if (completion) {
                completion(result);
            }
        });
    });
}

QStringList applicationFolders() {
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (QString& folder : folders) {
        folder = QDir(folder).filePath(QStringLiteral("applications"));
    }
    return folders;
}

// Desktop ids of the entries below one applications folder: "sub/app.desktop" is "sub-app.desktop".
QList<QPair<QString, QString>> entriesIn(const QString& folder) {
    QList<QPair<QString, QString>> entries;
    QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QString id = QDir(folder).relativeFilePath(path);
        id.replace(QLatin1Char('/'), QLatin1Char('-'));
        entries.append({id, path});
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Where the default handler of a type is looked up, in order, read on the calling
// thread (the environment may change under a worker).
struct LookupFolders {
    QStringList mimeappsFolders; // config home, config dirs, then each data folder's applications
    QStringList desktops;        // XDG_CURRENT_DESKTOP, lower case
    QStringList applicationFolders;
    QString menuPrefix;
};

QStringList environmentFolders(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    QStringList folders = (value.isEmpty() ? fallback : value).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return folders;
}

LookupFolders lookupFolders() {
    LookupFolders folders;
    const QString home = QDir::homePath();
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty()) {
        configHome = home + QStringLiteral("/.config");
    }
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty()) {
        dataHome = home + QStringLiteral("/.local/share");
    }
    folders.mimeappsFolders << configHome << environmentFolders("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    QStringList data{dataHome};
    data << environmentFolders("XDG_DATA_DIRS", QStringLiteral("/usr/local/share/:/usr/share/"));
    for (const QString& folder : data) {
        folders.applicationFolders << QDir(folder).filePath(QStringLiteral("applications"));
    }
    folders.mimeappsFolders << folders.applicationFolders;
    for (const QString& desktop :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        folders.desktops << desktop.toLower();
    }
    folders.menuPrefix = qEnvironmentVariable("XDG_MENU_PREFIX");
    return folders;
}

// The applications listed under "<type>=" in one group of a key file (mimeapps.list,
// defaults.list, mimeinfo.cache).
QStringList listedApplications(const QString& path, const QString& group, const QString& type) {
    DesktopEntry::KeyFile file;
    if (!QFileInfo(path).isFile() || !file.loadFile(path)) {
        return {};
    }
    return file.stringList(type, group);
}

// The desktop entry of an id in the applications folders ("sub-app.desktop" may live
// at "sub/app.desktop"); a null string when none is installed.
QString entryPathIn(const QStringList& applicationFolders, const QString& desktopId) {
    if (desktopId.isEmpty() || desktopId.contains(QLatin1Char('/'))) {
        return {};
    }
    for (const QString& folder : applicationFolders) {
        const QString direct = QDir(folder).filePath(desktopId);
        if (QFileInfo(direct).isFile()) {
            return direct;
        }
        for (const auto& [id, path] : entriesIn(folder)) {
            if (id == desktopId) {
                return path;
            }
        }
    }
    return {};
}

// An application counts as installed when its entry is there and its program runs.
bool isInstalled(const QStringList& applicationFolders, const QString& desktopId) {
    DesktopEntry::KeyFile entry;
    const QString path = entryPathIn(applicationFolders, desktopId);
    if (path.isEmpty() || !DesktopEntry::readFile(path, &entry, nullptr)) {
        return false;
    }
    const QString program = DesktopEntry::execProgram(entry.string(QStringLiteral("Exec")));
    if (program.isEmpty()) {
        return false;
    }
    if (QFileInfo(program).isAbsolute()) {
        return QFileInfo(program).isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// The default handler of a type as the desktop's own tool finds it in its generic
// form: the "[Default Applications]" of the mimeapps.list files (a desktop's own list
// before the shared one in each folder; the first installed application listed), then
// the legacy defaults.list and mimeinfo.cache, then the installed entry that lists the
// type with the highest InitialPreference.
QString lookUpDefault(const LookupFolders& folders, const QString& type) {
    QStringList prefixes;
    for (const QString& desktop : folders.desktops) {
        prefixes << desktop + QLatin1Char('-');
    }
    prefixes << QString();
    for (const QString& folder : folders.mimeappsFolders) {
        for (const QString& prefix : prefixes) {
            const QString path = QDir(folder).filePath(prefix + QStringLiteral("mimeapps.list"));
            for (const QString& id : listedApplications(path, QStringLiteral("Default Applications"), type)) {
                if (isInstalled(folders.applicationFolders, id)) {
                    return id;
                }
            }
        }
    }
    for (const QString& folder : folders.applicationFolders) {
        for (const QString& prefix : {folders.menuPrefix, QString()}) {
            const QStringList defaults =
                listedApplications(QDir(folder).filePath(prefix + QStringLiteral("defaults.list")),
                                   QStringLiteral("Default Applications"), type);
            if (!defaults.isEmpty()) {
                return defaults.first();
            }
            const QStringList cached = listedApplications(
                QDir(folder).filePath(prefix + QStringLiteral("mimeinfo.cache")), QStringLiteral("MIME Cache"), type);
            if (!cached.isEmpty()) {
                return cached.first();
            }
            if (prefix.isEmpty()) {
                break;
            }
        }
    }
    QString best;
    int preference = -1;
    for (const QString& folder : folders.applicationFolders) {
        for (const auto& [id, path] : entriesIn(folder)) {
            DesktopEntry::KeyFile entry;
            if (!DesktopEntry::readFile(path, &entry, nullptr)) {
                continue;
            }
            if (!entry.stringList(QStringLiteral("MimeType")).contains(type)) {
                continue;
            }
            const int entryPreference = entry.integer(QStringLiteral("InitialPreference"));
            if (entryPreference > preference) {
                preference = entryPreference;
                best = QFileInfo(path).fileName();
            }
        }
    }
    return best;
}

} // namespace

namespace XdgMime {

void setDefaultSchemeHandler(const QString& scheme, const QString& desktopId, StatusCompletion completion) {
    if (scheme.isEmpty() || desktopId.isEmpty()) {
        dispatchMain([completion = std::move(completion)] {
            if (completion) {
                completion(-1);
            }
        });
        return;
    }
    runXdgMime({QStringLiteral("default"), desktopId, SchemeHandlerPrefix + scheme},
               [completion = std::move(completion)](const ToolResult& result) {
                   if (completion) {
                       completion(result.status);
                   }
               });
}

void defaultSchemeHandler(const QString& scheme, HandlerCompletion completion) {
    if (scheme.isEmpty()) {
        dispatchMain([completion = std::move(completion)] {
            if (completion) {
                completion(QString());
            }
        });
        return;
    }
    // Read in-process, from the files themselves, on a worker: no program runs to ask.
    // It waits for the changes asked for before it, so it sees them.
    enqueue([folders = lookupFolders(), type = SchemeHandlerPrefix + scheme,
             completion = std::move(completion)](std::function<void()> done) mutable {
        dispatchGlobal([folders = std::move(folders), type = std::move(type), completion = std::move(completion),
                        done = std::move(done)]() mutable {
            QString handler = lookUpDefault(folders, type);
            dispatchMain([completion = std::move(completion), handler = std::move(handler), done = std::move(done)] {
                done();
                if (completion) {
                    completion(handler);
                }
            });
        });
    });
}

QStringList schemeHandlers(const QString& scheme) {
    QStringList handlers;
    if (scheme.isEmpty()) {
        return handlers;
    }
    const QString mimeType = SchemeHandlerPrefix + scheme;
    QSet<QString> seen;
    for (const QString& folder : applicationFolders()) {
        for (const auto& [id, path] : entriesIn(folder)) {
            if (seen.contains(id)) {
                continue; // an earlier folder's entry of that id hides this one
            }
            seen.insert(id);
            DesktopEntry::KeyFile entry;
            if (!DesktopEntry::readFile(path, &entry, nullptr)) {
                continue;
            }
            if (entry.boolean(QStringLiteral("Hidden"))) {
                continue;
            }
            if (entry.stringList(QStringLiteral("MimeType")).contains(mimeType)) {
                handlers.append(id);
            }
        }
    }
    return handlers;
}

QString userApplicationsFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("applications"));
}

QString desktopEntryPath(const QString& desktopId) { return entryPathIn(applicationFolders(), desktopId); }

QString systemDesktopEntryPath(const QString& desktopId) {
    QStringList folders = applicationFolders();
    folders.removeAll(userApplicationsFolder());
    return entryPathIn(folders, desktopId);
}

} // namespace XdgMime
