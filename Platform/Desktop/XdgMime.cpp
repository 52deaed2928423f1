#include "XdgMime.h"

#include "DesktopEntry.h"

#include "Platform/Foundation/Dispatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

struct ToolResult {
    int status = -1;
    QString output;
};

// Starts xdg-mime and answers once, on the main thread's event loop: with its exit
// status and output when it ends normally, with a failure when it cannot be started,
// crashes or is still running at the time-out (then it is stopped).
void runXdgMime(const QStringList& arguments, std::function<void(const ToolResult&)> completion) {
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(QStringLiteral("xdg-mime"));
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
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
    runXdgMime({QStringLiteral("query"), QStringLiteral("default"), SchemeHandlerPrefix + scheme},
               [completion = std::move(completion)](const ToolResult& result) {
                   if (!completion) {
                       return;
                   }
                   if (result.status != 0 || result.output.isEmpty()) {
                       completion(QString());
                       return;
                   }
                   completion(result.output.section(QLatin1Char('\n'), 0, 0).trimmed());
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
            QHash<QString, QString> keys;
            if (!DesktopEntry::readFile(path, &keys, nullptr)) {
                continue;
            }
            if (keys.value(QStringLiteral("Hidden")) == QLatin1String("true")) {
                continue;
            }
            const QStringList types =
                keys.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            if (types.contains(mimeType)) {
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

QString desktopEntryPath(const QString& desktopId) {
    if (desktopId.isEmpty() || desktopId.contains(QLatin1Char('/'))) {
        return {};
    }
    for (const QString& folder : applicationFolders()) {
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

} // namespace XdgMime
