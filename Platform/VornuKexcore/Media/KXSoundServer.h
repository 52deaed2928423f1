#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The sound server's client library (with the codecs of the server's files that it
// brings) lives in a small module of its own, LorimelSoundServer, loaded on a worker when
// the device lists are first needed: it lists and follows the server's devices and the
// volume of its default output, so that the device lists and their hot-plug news need
// no media engine (Qt Multimedia and its back end, KXMediaEngine.h), which starts only
// when media are needed. The module binds to nothing of the program but Qt's core.
namespace KXSoundServer {

// One connection to the running sound server, on a thread of its own; the handlers it
// was made with run on that thread.
class Watch {
public:
    virtual ~Watch() = default;
    // Connects (never starts a server); false when there is none.
    virtual bool start() = 0;
    // Stops the thread; no handler runs after.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // Why the last start could not connect, or null when it was not refused.
    virtual const char* refusal() const = 0;
};

struct Device {
    QString name; // the server's name, stable across plugs (the Qt device identifier)
    QString description;
    bool monitor = false; // a source that records a sink
    bool operator==(const Device&) const = default;
};

struct Picture {
    QList<Device> sinks;
    QList<Device> sources;
    QString defaultSink;
    QString defaultSource;
    bool operator==(const Picture&) const = default;
};

// The module's table.
struct Entry {
    // The server's devices and defaults: a fresh picture once connected and after every
    // device or default that comes, goes or changes; failed when the connection could
    // not be made or was lost (both on the server's thread).
    std::unique_ptr<Watch> (*watchDevices)(std::function<void(const Picture&)> picture, std::function<void()> failed);
    // The volume of the server's default output: level 0 to 1 (1 at the server's normal
    // volume and capped there), muted, the sink's name (on the server's thread).
    std::unique_ptr<Watch> (*watchMixer)(std::function<void(double level, bool muted, const QString& sink)> changed);
};

using EntryFunction = const Entry* (*)();
inline constexpr char EntryName[] = "lorimelSoundServer";

// Loads the module on a worker unless it is loaded or loading; `ended` runs on the main
// thread once the load has ended, found or not (at once when it has already). Main thread.
void load(std::function<void()> ended = {});
// The loaded module's table, or null until a load has ended (or when it failed, with
// the reason). Main thread.
const Entry* entry(QString* failure = nullptr);
// Where the next load looks in place of the program's own places (an empty list restores
// them), forgetting a load that has ended; for tests of a missing module.
void searchIn(const QStringList& paths);

} // namespace KXSoundServer
