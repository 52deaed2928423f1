#include "SimulatedStateFile.h"

#include "Platform/Foundation/AtomicFile.h"
#include "Platform/KXU/VQX3Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

#include <QList>

#include <utility>

namespace {
const QString stateFileClassName = QStringLiteral("SimulatedStateFile");

// The writes a batch of this thread holds, in the order their files were first written.
struct HeldWrites {
    int depth = 0;
    QList<std::pair<QString, QJsonObject>> documents;
};
thread_local HeldWrites heldWrites;

bool writeNow(const QString& path, const QJsonObject& document) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        VQX3Log::error("[%@] Cannot make the folder of %@", stateFileClassName, path);
        return false;
    }
    if (QString failure; !AtomicFile::write(path, QJsonDocument(document).toJson(QJsonDocument::Compact), &failure)) {
        VQX3Log::error("[%@] Cannot write %@: %@", stateFileClassName, path, failure);
        return false;
    }
    return true;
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
