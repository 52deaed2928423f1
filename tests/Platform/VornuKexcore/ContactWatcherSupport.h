#pragma once

#include "Platform/VornuKexcore/Contacts/KXContactSearch.h"
#include "support/TestSupport.h"

#include <memory>
#include <optional>

// Waits (at most the given time) until a search's watcher completes or fails: whether it
// did, and its error when it failed.
inline bool waitForContactWatcher(const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher,
                                  std::optional<Error>* failure = nullptr, int milliseconds = 10000) {
    struct Listener : KXContactDataRetrievalWatcherDelegate {
        bool done = false;
        std::optional<Error> error;
        void dataRetrievalWatcherDidComplete(const std::shared_ptr<KXContactDataRetrievalWatcher>&) override {
            done = true;
        }
        void dataRetrievalWatcherDidFailWithError(const std::shared_ptr<KXContactDataRetrievalWatcher>&,
                                                  const Error& e) override {
            done = true;
            error = e;
        }
    };
    auto listener = std::make_shared<Listener>();
    watcher->addDelegate(listener);
    const bool done = TestSupport::runUntil([&] { return listener->done; }, milliseconds);
    if (failure) {
        *failure = listener->error;
    }
    return done;
}
