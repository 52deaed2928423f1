#include "LocalCalendarStore.h"
#include "LocalStoresModule.h"
#include "SessionBusName.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"

#include <memory>
#include <utility>

namespace {

LocalStoresEntry::Error calendarError() {
    return [](const QString& text) { VQX3Log::error("[%@] %@", EDSCalendarStore::ClassName, text); };
}

// A watch of the module, ended (its thread joined) with its owner.
struct CalendarWatchHandle {
    const LocalStoresEntry* stores = nullptr;
    void* watch = nullptr;
    CalendarWatchHandle() = default;
    CalendarWatchHandle(const CalendarWatchHandle&) = delete;
    CalendarWatchHandle& operator=(const CalendarWatchHandle&) = delete;
    ~CalendarWatchHandle() {
        if (watch) {
            stores->stopWatching(watch);
        }
    }
};

} // namespace

struct EDSCalendarStore::Watch {
    std::function<void()> handler;
    std::shared_ptr<CalendarWatchHandle> watcher;
};

EDSCalendarStore::EDSCalendarStore(QString registryService) : m_registryService(std::move(registryService)) {
    // A run may name another registry, or none ("") to keep the desktop's calendars out.
    if (qEnvironmentVariableIsSet("LORIMEL_CALENDAR_REGISTRY_SERVICE")) {
        m_registryService = qEnvironmentVariable("LORIMEL_CALENDAR_REGISTRY_SERVICE");
    }
}

void EDSCalendarStore::requestAccess(std::function<void(bool granted, const QString& errorText)> completion) {
    dispatchMain([completion = std::move(completion)] { completion(true, QString()); });
}

void EDSCalendarStore::fetch(const QDateTime& from, const QDateTime& to, Completion completion) {
    // Only a service that already runs is read: asking whether it runs never starts it,
    // and nothing else of the store touches the bus (or loads the module) before the answer.
    askWhetherSessionBusNameHasOwner(m_registryService, [from, to, completion = std::move(completion)](bool running) {
        if (!running) {
            VQX3Log::info("[%@] No desktop calendar service on the session bus", ClassName);
            completion(LocalCalendarSnapshot());
            return;
        }
        dispatchGlobal([from, to, completion] {
            // Without the module there are no desktop calendars, as without the service.
            const LocalStoresEntry* stores = LocalStoresModule::entry();
            LocalCalendarSnapshot snapshot =
                stores ? stores->readCalendars(from, to, calendarError()) : LocalCalendarSnapshot();
            dispatchMain([completion, snapshot = std::move(snapshot)] { completion(snapshot); });
        });
    });
}

void EDSCalendarStore::setChangeHandler(std::function<void()> handler) {
    m_watch.reset();
    if (!handler) {
        return;
    }
    m_watch = std::make_shared<Watch>();
    m_watch->handler = std::move(handler);
    std::weak_ptr<Watch> weak = m_watch;
    askWhetherSessionBusNameHasOwner(m_registryService, [weak](bool running) {
        if (!running || weak.expired()) {
            return;
        }
        // The module is loaded off the main thread; the watch it starts belongs to the
        // store's current handler, or ends at once when that is gone by then.
        dispatchGlobal([weak] {
            const LocalStoresEntry* stores = LocalStoresModule::entry();
            if (!stores) {
                return;
            }
            auto handle = std::make_shared<CalendarWatchHandle>();
            handle->stores = stores;
            handle->watch = stores->watchCalendars(
                [weak] {
                    dispatchMain([weak] {
                        if (const auto current = weak.lock()) {
                            current->handler();
                        }
                    });
                },
                calendarError());
            dispatchMain([weak, handle] {
                if (const auto watch = weak.lock()) {
                    watch->watcher = handle;
                }
            });
        });
    });
}
