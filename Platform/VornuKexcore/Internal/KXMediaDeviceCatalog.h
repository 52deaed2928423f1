#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QMediaDevices;
class QObject;

// The machine's microphones, speakers and cameras: Qt Multimedia's lists where the
// machine has devices of a kind, the simulated set where it has none (or always,
// with LORIMEL_SIMULATED_MEDIA_DEVICES=1). Internal to the SDK stand-in.
class KXMediaDeviceCatalog {
public:
    enum class Kind { Microphone = 0, Speaker = 1, Camera = 2 };

    struct Entry {
        QString name;
        QString id;
        int type = 0;
        bool builtIn = false;
        bool simulated = false;
    };

    // The handler hears that a kind's list may have changed (main thread).
    explicit KXMediaDeviceCatalog(std::function<void(Kind)> changed);
    ~KXMediaDeviceCatalog();
    KXMediaDeviceCatalog(const KXMediaDeviceCatalog&) = delete;
    KXMediaDeviceCatalog& operator=(const KXMediaDeviceCatalog&) = delete;

    QList<Entry> entries(Kind kind) const;

private:
    std::function<void(Kind)> m_changed;
    std::unique_ptr<QObject> m_context;
    QMediaDevices* m_mediaDevices = nullptr;
    std::shared_ptr<void> m_simulatedHandle;
};
