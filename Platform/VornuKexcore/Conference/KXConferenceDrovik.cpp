/*
 * Finds room systems and pairs a meeting with one of them over a simulated link. The link is
 * called at once inside each method, while results, final states and delegate calls go through
 * dispatchMain. A search reports to a watcher in a fixed order: begin, one publish for each room,
 * then complete, or fail in place of both. The watcher's generation number drops results of a run
 * that was cancelled or restarted. Queued work holds weak pointers, so it does nothing once its
 * object is gone.
 */
#include "KXConferenceDrovik.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/RoomSystems/SimulatedDrovikLink.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

namespace {
// Asks the shared deployment at each use and keeps no reference of its own.
SimulatedDrovikLink& link() { return SimulatedDeployment::shared().store<SimulatedDrovikLink>(); }
} // namespace

// --- Watcher -----------------------------------------------------------------------------------

void KXDataRetrievalWatcher::addDelegate(std::weak_ptr<KXDataRetrievalWatcherDelegate> delegate) {
    // Duplicates are not filtered: a delegate added twice is called twice for each event, and one
    // removeDelegate call takes out both entries.
    m_delegates.append(std::move(delegate));
}

void KXDataRetrievalWatcher::removeDelegate(const KXDataRetrievalWatcherDelegate* delegate) {
    // Also clears out entries whose delegate has been destroyed, so the list shrinks on removal
    // even when the given delegate is not in it.
    m_delegates.removeIf([delegate](const std::weak_ptr<KXDataRetrievalWatcherDelegate>& weak) {
        auto held = weak.lock();
        return !held || held.get() == delegate;
    });
}

void KXDataRetrievalWatcher::forEachDelegate(const std::function<void(KXDataRetrievalWatcherDelegate&)>& work) {
    // Walks a copy, so a delegate may add or remove entries during its callback without upsetting
    // the loop. One removed midway is still called in this round if it is alive.
    const auto delegates = m_delegates;
    for (const auto& weak : delegates) {
        if (auto delegate = weak.lock()) {
            work(*delegate);
        }
    }
}

void KXDataRetrievalWatcher::begin() {
    // A new number makes anything still queued from the previous run stale, so old rooms cannot
    // appear in the list cleared below.
    ++m_generation;
    m_running = true;
    m_items.clear();
}

// Queued results are dropped and no delegate is told. Items already received stay in the list
// until the next begin.
void KXDataRetrievalWatcher::cancel() {
    ++m_generation;
    m_running = false;
}

void KXDataRetrievalWatcher::publish(const Items& items) {
    std::weak_ptr<KXDataRetrievalWatcher> weak = weak_from_this();
    // Taken now and compared when the block runs. If publish captures 3 and cancel raises the
    // number to 4 before the block runs, 3 no longer matches and the items are dropped.
    const int generation = m_generation;
    dispatchMain([weak, generation, items] {
        auto self = weak.lock();
        if (!self || self->m_generation != generation) {
            return;
        }
        // Appended before the delegates are called, so they find the new items in the list. The
        // count they get is the size of this batch, not the total.
        self->m_items.append(items);
        self->forEachDelegate([&](KXDataRetrievalWatcherDelegate& d) {
            d.dataRetrievalWatcherContentsDidChange(self.get(), items.size());
        });
    });
}

void KXDataRetrievalWatcher::complete() {
    std::weak_ptr<KXDataRetrievalWatcher> weak = weak_from_this();
    const int generation = m_generation;
    dispatchMain([weak, generation] {
        auto self = weak.lock();
        if (!self || self->m_generation != generation) {
            return;
        }
        // Cleared before the delegates hear of it, so one that looks at the watcher from its
        // callback finds the run finished.
        self->m_running = false;
        self->forEachDelegate(
            [&](KXDataRetrievalWatcherDelegate& d) { d.dataRetrievalWatcherDidComplete(self.get()); });
    });
}

void KXDataRetrievalWatcher::fail(const Error& error) {
    std::weak_ptr<KXDataRetrievalWatcher> weak = weak_from_this();
    const int generation = m_generation;
    // The error is captured by value because the caller's reference may be gone when the block
    // runs.
    dispatchMain([weak, generation, error] {
        auto self = weak.lock();
        if (!self || self->m_generation != generation) {
            return;
        }
        self->m_running = false;
        self->forEachDelegate(
            [&](KXDataRetrievalWatcherDelegate& d) { d.dataRetrievalWatcherDidFailWithError(self.get(), error); });
    });
}

// --- Link ----------------------------------------------------------------------------------------

std::shared_ptr<KXConferenceDrovik> KXConferenceDrovik::make() {
    auto drovik = std::make_shared<KXConferenceDrovik>();
    std::weak_ptr<KXConferenceDrovik> weak = drovik;
    // The link keeps this callback, so it holds the object weakly; a strong pointer would keep the
    // object alive for as long as the callback is stored.
    link().setRemoteDisconnectListener([weak] {
        dispatchMain([weak] {
            // Only a standing connection can be lost from the far side. While a local disconnect
            // is under way the status is Disconnecting, so this stays silent. The true passed
            // below marks a remote end; a local one passes false.
            if (auto self = weak.lock(); self && self->m_status == KXConnectionStatus::Connected) {
                self->m_status = KXConnectionStatus::Disconnected;
                self->notify([&](KXConferenceDrovikDelegate& d) { d.conferenceDrovikDidDisconnect(self.get(), true); });
            }
        });
    });
    return drovik;
}

KXConferenceDrovik::~KXConferenceDrovik() = default;

void KXConferenceDrovik::notify(const std::function<void(KXConferenceDrovikDelegate&)>& work) {
    if (auto delegate = m_delegate.lock()) {
        work(*delegate);
    }
}

void KXConferenceDrovik::discoverWithWatcher(const std::shared_ptr<KXDataRetrievalWatcher>& watcher) {
    if (!watcher) {
        return;
    }
    // Must come before the failure check, since fail captures the current generation and a later
    // begin would make that report stale.
    watcher->begin();
    if (const int code = link().takeFailure(SimulatedDrovikLink::Step::Discover)) {
        watcher->fail(KXMakeError(code));
        return;
    }
    // The sound search hears each room system in turn.
    for (const auto& room : link().roomSystems()) {
        // Passes on only whether a PIN is needed, not the PIN itself.
        watcher->publish(
            {std::make_shared<KXConferenceRoomSystemInformation>(room.name, room.address, !room.pin.isEmpty())});
    }
    // With no room systems this follows begin directly, so an empty search still ends with a
    // completion.
    watcher->complete();
}

void KXConferenceDrovik::connectToAddress(const QString& address, const QString& passcode,
                                          StatusHandler statusHandler) {
    std::weak_ptr<KXConferenceDrovik> weak = weak_from_this();
    m_status = KXConnectionStatus::Connecting;
    // A failure set up for this step takes the place of the real attempt: the link is tried only
    // when the code is 0.
    int code = link().takeFailure(SimulatedDrovikLink::Step::Connect);
    if (code == 0) {
        code = link().connect(address, passcode);
    }
    dispatchMain([weak, code, statusHandler = std::move(statusHandler)] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (code != 0) {
            self->m_status = KXConnectionStatus::Disconnected;
            if (statusHandler) {
                statusHandler(KXMakeError(code));
            }
            return;
        }
        // The status is set first, then the handler runs, then the delegate, so both find the
        // object connected. A failed attempt reaches the handler alone.
        self->m_status = KXConnectionStatus::Connected;
        if (statusHandler) {
            statusHandler(std::nullopt);
        }
        self->notify([&](KXConferenceDrovikDelegate& d) { d.conferenceDrovikDidConnect(self.get()); });
    });
}

void KXConferenceDrovik::disconnectIncludingRoomSystem(bool includingRoomSystem, StatusHandler completionHandler) {
    std::weak_ptr<KXConferenceDrovik> weak = weak_from_this();
    m_status = KXConnectionStatus::Disconnecting;
    const int code = link().takeFailure(SimulatedDrovikLink::Step::Disconnect);
    if (code == 0) {
        link().disconnect(includingRoomSystem);
    }
    dispatchMain([weak, code, completionHandler = std::move(completionHandler)] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (code != 0) {
            // On failure the link was never told to disconnect, so the status goes back from
            // Disconnecting to Connected.
            self->m_status = KXConnectionStatus::Connected;
            if (completionHandler) {
                completionHandler(KXMakeError(code));
            }
            return;
        }
        self->m_status = KXConnectionStatus::Disconnected;
        if (completionHandler) {
            completionHandler(std::nullopt);
        }
        self->notify([&](KXConferenceDrovikDelegate& d) { d.conferenceDrovikDidDisconnect(self.get(), false); });
    });
}
