#include "VQX3ApplicationEvents.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <bitset>
#include <vector>

namespace VQX3ApplicationEvents {
namespace {

// Kinds below this are looked up in a bit set; the rest (user kinds) in the list.
constexpr int QuickKinds = 512;

class Hub : public QObject {
public:
    using QObject::QObject;

    void add(QObject* watcher, std::initializer_list<QEvent::Type> kinds) {
        if (std::none_of(m_entries.begin(), m_entries.end(),
                         [watcher](const Entry& entry) { return entry.watcher == watcher; })) {
            connect(watcher, &QObject::destroyed, this, [this] { dropDestroyed(); });
        }
        for (const QEvent::Type kind : kinds) {
            m_entries.push_back({kind, watcher});
        }
        index();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const int kind = event->type();
        if (kind < QuickKinds && !m_watched.test(kind)) {
            return false;
        }
        // A watcher may add watchers while it handles the event (they go to the end, and
        // see the next event), or end one: the ended are left in place until no event is
        // being handed on.
        ++m_handing;
        bool stopped = false;
        for (auto at = m_entries.size(); at-- > 0 && !stopped;) {
            if (m_entries[at].kind != kind) {
                continue;
            }
            QObject* watcher = m_entries[at].watcher;
            stopped = watcher && watcher->eventFilter(watched, event);
        }
        if (--m_handing == 0 && m_dropPending) {
            dropDestroyed();
        }
        return stopped;
    }

private:
    struct Entry {
        int kind;
        QPointer<QObject> watcher;
    };

    // A destroyed object's guards are cleared before it tells it is destroyed.
    void dropDestroyed() {
        m_dropPending = m_handing > 0;
        if (m_dropPending) {
            return;
        }
        std::erase_if(m_entries, [](const Entry& entry) { return entry.watcher.isNull(); });
        index();
    }

    void index() {
        m_watched.reset();
        for (const Entry& entry : m_entries) {
            if (entry.kind < QuickKinds) {
                m_watched.set(entry.kind);
            }
        }
    }

    std::vector<Entry> m_entries;
    std::bitset<QuickKinds> m_watched;
    int m_handing = 0;
    bool m_dropPending = false;
};

} // namespace

void watch(QObject* watcher, std::initializer_list<QEvent::Type> kinds) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !watcher) {
        return;
    }
    static QPointer<Hub> hub;
    if (!hub) {
        hub = new Hub(app);
        app->installEventFilter(hub);
    }
    hub->add(watcher, kinds);
}

} // namespace VQX3ApplicationEvents
