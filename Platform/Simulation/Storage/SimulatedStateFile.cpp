#include "SimulatedStateFile.h"

#include "Platform/Foundation/AtomicFile.h"
#include "Platform/KXU/VQX3Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

#include <QHash>
#include <QList>

#include <mutex>
#include <optional>

#include <utility>

namespace {
const QString stateFileClassName = QStringLiteral("SimulatedStateFile");

// The writes a batch of this thread holds, in the order their files were first written.
struct HeldWrites {
    int depth = 0;
    QList<std::pair<QString, QJsonObject>> documents;
};
thread_local HeldWrites heldWrites;

// The latest document of each file that could not be written, until one is.
struct Unwritten {
    std::mutex mutex;
    QHash<QString, QJsonObject> documents;
};
Unwritten& unwritten() {
    static Unwritten u;
    return u;
}

bool writeNow(const QString& path, const QJsonObject& document) {
    bool ok = QDir().mkpath(QFileInfo(path).absolutePath());
    QString failure = QStringLiteral("its folder cannot be made");
    ok = ok && AtomicFile::write(path, QJsonDocument(document).toJson(QJsonDocument::Compact), &failure);
    {
        auto& u = unwritten();
        std::lock_guard lock(u.mutex);
        if (ok) {
            u.documents.remove(path);
        } else {
            u.documents.insert(path, document);
        }
    }
    if (ok) {
        return true;
    }
    VQX3Log::error("[%@] Cannot write %@: %@; it is written again once a write succeeds", stateFileClassName, path,
                   failure);
    // Made again with the latest document of the file, as soon as a write succeeds (a
    // full disk has room again); a newer write that succeeded first leaves nothing to do.
    AtomicFile::saveLater(path, [path] {
        std::optional<QJsonObject> latest;
        {
            auto& u = unwritten();
            std::lock_guard lock(u.mutex);
            if (u.documents.contains(path)) {
                latest = u.documents.value(path);
            }
        }
        return !latest || writeNow(path, *latest);
    });
    return false;
}
} // namespace

SimulatedStateFile::Batch::Batch() { ++heldWrites.depth; }

SimulatedStateFile::Batch::~Batch() {
    if (--heldWrites.depth > 0) {
        return;
    }
    const auto documents = std::exchange(heldWrites.documents, {});
    for (const auto& [path, document] : documents) {
        writeNow(path, document);
    }
}

std::optional<QJsonObject> SimulatedStateFile::read() {
    if (m_path.isEmpty()) {
        return std::nullopt;
    }
    QFile file(m_path);
    if (!file.exists()) {
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        VQX3Log::error("[%@] Cannot read %@: %@; it is left as it is and not written", stateFileClassName, m_path,
                       file.errorString());
        m_path.clear();
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    file.close();
    if (parseError.error == QJsonParseError::NoError && document.isObject()) {
        return document.object();
    }
    const QString reason =
        parseError.error == QJsonParseError::NoError ? QStringLiteral("not an object") : parseError.errorString();
    const QString aside =
        m_path + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddTHHmmss"));
    if (QFile::rename(m_path, aside)) {
        VQX3Log::error("[%@] %@ is damaged (%@); moved aside to %@", stateFileClassName, m_path, reason, aside);
    } else {
        VQX3Log::error("[%@] %@ is damaged (%@) and cannot be moved aside; it is left as it is and not written",
                       stateFileClassName, m_path, reason);
        m_path.clear();
    }
    return std::nullopt;
}

bool SimulatedStateFile::write(const QJsonObject& document) const {
    if (m_path.isEmpty()) {
        return true;
    }
    if (heldWrites.depth > 0) {
        for (auto& [path, held] : heldWrites.documents) {
            if (path == m_path) {
                held = document;
                return true;
            }
        }
        heldWrites.documents.append({m_path, document});
        return true;
    }
    return writeNow(m_path, document);
}
