#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The file in which a store of the simulated deployment keeps what its users added
// or changed, as a server keeps its database: one JSON document, written whole
// (QSaveFile, next to the file and then put in its place) by every change before the
// change is answered, so that nothing is lost when the program ends, however it ends.
// A store without a path keeps everything in memory only (the tests' default).
class SimulatedStateFile {
public:
    SimulatedStateFile() = default;
    explicit SimulatedStateFile(QString path) : m_path(std::move(path)) {}

    bool isKept() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }

    // The document the file holds, or nothing when there is no file yet. A file that
    // is not a JSON object is moved aside (under "<name>.damaged-<time>") and logged,
    // so that the store starts afresh and the damaged data stays for a look. A file
    // that cannot be read, or a damaged one that cannot be moved aside, is left as it
    // is and no longer written: the store keeps its data in memory only.
    std::optional<QJsonObject> read();
    // Writes the document (making the folder when needed); false, logged, when it
    // cannot be written. Nothing happens without a path.
    bool write(const QJsonObject& document) const;

    // While one lives, the writes of its thread are held, and on its end each file held
    // is written once, with its last document: a start that seeds many changes before
    // anyone asks for them saves each store once instead of once per change.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

private:
    QString m_path;
};
