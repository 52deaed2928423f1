#pragma once

#include "Platform/Foundation/Error.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class KXDataRetrievalWatcher;

// The link's state. The SDK may report other numbers; callers read those as disconnected.
enum class KXConnectionStatus : int { Disconnected = 0, Connecting = 1, Connected = 2, Disconnecting = 3 };

// One room system a search found.
class KXConferenceRoomSystemInformation {
public:
    KXConferenceRoomSystemInformation(QString name, QString address, bool passcodeRequired)
        : m_name(std::move(name)), m_address(std::move(address)), m_passcodeRequired(passcodeRequired) {}
    QString name() const { return m_name; }
    QString address() const { return m_address; }
    bool passcodeRequired() const { return m_passcodeRequired; }

private:
    QString m_name;
    QString m_address;
    bool m_passcodeRequired = false;
};

class KXDataRetrievalWatcherDelegate {
public:
    virtual ~KXDataRetrievalWatcherDelegate() = default;
    virtual void dataRetrievalWatcherContentsDidChange(KXDataRetrievalWatcher*, int changedItems) = 0;
    virtual void dataRetrievalWatcherDidComplete(KXDataRetrievalWatcher*) = 0;
    virtual void dataRetrievalWatcherDidFailWithError(KXDataRetrievalWatcher*, const Error& error) = 0;
};

// The results of a search as they come in; its delegates hear every change, the end
// and a failure, later, on the main thread.
class KXDataRetrievalWatcher : public std::enable_shared_from_this<KXDataRetrievalWatcher> {
public:
    using Items = QList<std::shared_ptr<KXConferenceRoomSystemInformation>>;
    static std::shared_ptr<KXDataRetrievalWatcher> make() { return std::make_shared<KXDataRetrievalWatcher>(); }

    void addDelegate(std::weak_ptr<KXDataRetrievalWatcherDelegate> delegate);
    void removeDelegate(const KXDataRetrievalWatcherDelegate* delegate);
    // Stops a running search; nothing more is reported of it.
    void cancel();
    Items snapshot() const { return m_items; }
    bool isRunning() const { return m_running; }

    // Used by the link that runs the search.
    void begin();
    void publish(const Items& items);
    void complete();
    void fail(const Error& error);

private:
    void forEachDelegate(const std::function<void(KXDataRetrievalWatcherDelegate&)>& work);

    QList<std::weak_ptr<KXDataRetrievalWatcherDelegate>> m_delegates;
    Items m_items;
    bool m_running = false;
    // Counts searches, so that a cancelled one reports nothing afterwards.
    int m_generation = 0;
};

class KXConferenceDrovik;

class KXConferenceDrovikDelegate {
public:
    virtual ~KXConferenceDrovikDelegate() = default;
    virtual void conferenceDrovikDidConnect(KXConferenceDrovik*) = 0;
    virtual void conferenceDrovikDidDisconnect(KXConferenceDrovik*, bool remotely) = 0;
};

// A conference's link to a room system: a search by sound through the speakers, the
// hand-over of the conference's audio and video to the chosen room system, and taking
// it back (leaving the room system in the meeting or not). Every answer comes later,
// on the main thread; the simulated deployment is the far side.
class KXConferenceDrovik : public std::enable_shared_from_this<KXConferenceDrovik> {
public:
    using StatusHandler = std::function<void(const std::optional<Error>& error)>;
    static std::shared_ptr<KXConferenceDrovik> make();
    ~KXConferenceDrovik();

    void setDelegate(std::weak_ptr<KXConferenceDrovikDelegate> delegate) { m_delegate = std::move(delegate); }
    KXConnectionStatus connectionStatus() const { return m_status; }
    void discoverWithWatcher(const std::shared_ptr<KXDataRetrievalWatcher>& watcher);
    // An empty passcode gives none. The handler hears once, with an error or none;
    // a made connection is reported to the delegate.
    void connectToAddress(const QString& address, const QString& passcode, StatusHandler statusHandler);
    void disconnectIncludingRoomSystem(bool includingRoomSystem, StatusHandler completionHandler);

    // For tests: the status as the SDK may report it, any value.
    void setConnectionStatusForTesting(KXConnectionStatus status) { m_status = status; }

private:
    void notify(const std::function<void(KXConferenceDrovikDelegate&)>& work);

    std::weak_ptr<KXConferenceDrovikDelegate> m_delegate;
    KXConnectionStatus m_status = KXConnectionStatus::Disconnected;
};
