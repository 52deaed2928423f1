#include "DamagedFile.h"

#include "AtomicFile.h"
#include "Clock.h"
#include "Dispatch.h"
#include "Error.h"
#include "Notifications.h"
#include "PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <mutex>

namespace DamagedFile {
namespace {

struct Waiting {
    std::mutex mutex;
    std::vector<Report> reports;
    QSet<QString> toldInPlace;
};

Waiting& waiting() {
    static Waiting w;
    return w;
}

void add(const Report& report) {
    {
        auto& w = waiting();
        std::lock_guard lock(w.mutex);
        if (report.damagedCopyPath.isEmpty()) {
            if (w.toldInPlace.contains(report.path)) {
                return;
            }
            w.toldInPlace.insert(report.path);
        }
        w.reports.push_back(report);
    }
    dispatchMain([] { NotificationCenter::defaultCenter().post(DidKeepDamagedFileNotification); });
}

QString copyPathFor(const QFileInfo& info) {
    const QString stamp = Clock::current().now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    const QString base = info.completeBaseName();
    const QString extension = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString copy = info.dir().filePath(QStringLiteral("%1.damaged-%2%3").arg(base, stamp, extension));
    for (int n = 2; QFileInfo::exists(copy); ++n) {
        copy = info.dir().filePath(QStringLiteral("%1.damaged-%2-%3%4").arg(base, stamp).arg(n).arg(extension));
    }
    return copy;
}

} // namespace

DictionaryLoad loadDictionary(const QString& path) {
    DictionaryLoad result;
    if (!path.isEmpty()) {
        AtomicFile::removeLeftovers(path);
    }
    const QFileInfo info(path);
    if (path.isEmpty() || (!info.exists() && !info.isSymLink())) {
        return result;
    }
    QString reason;
    if (info.isDir()) {
        reason = QStringLiteral("a folder stands in place of the file");
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // Not damaged, only out of reach now (another user's file, most often):
            // nothing is moved, nothing is written over it while it cannot be read,
            // and the user hears why the settings are at their defaults.
            qWarning("[DamagedFile] Cannot read %s: %s", qPrintable(path), qPrintable(file.errorString()));
            result.mayWrite = false;
            result.damage = Report{path, QString(), 0, file.errorString(), Kind::Unreadable};
            add(*result.damage);
            return result;
        }
        const QByteArray bytes = file.readAll();
        file.close();
        std::optional<Error> error;
        const QVariant root = PropertyList::read(bytes, &error);
        if (root.typeId() == QMetaType::QVariantMap) {
            result.values = root.toMap();
            return result;
        }
        reason = error ? error->localizedDescription() : QStringLiteral("not a dictionary");
        result.values = PropertyList::salvageDictionary(bytes);
    }
    QString copy = copyPathFor(info);
    if (!QDir().rename(path, copy)) {
        copy.clear();
        result.mayWrite = false;
    }
    qWarning("[DamagedFile] Damaged file %s (%s): kept %lld readable entries, the damaged file is %s", qPrintable(path),
             qPrintable(reason), static_cast<long long>(result.values.size()),
             qPrintable(copy.isEmpty() ? QStringLiteral("left in place") : copy));
    result.damage = Report{path, copy, result.values.size(), reason};
    add(*result.damage);
    return result;
}

void report(const Report& report) { add(report); }

QString copyPathFor(const QString& path) { return copyPathFor(QFileInfo(path)); }

std::vector<Report> takeReports() {
    auto& w = waiting();
    std::lock_guard lock(w.mutex);
    return std::exchange(w.reports, {});
}

} // namespace DamagedFile
