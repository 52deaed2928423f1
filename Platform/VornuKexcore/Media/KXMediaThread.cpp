/*
 * Runs queued work one piece at a time, in order, on a single thread that starts with the first
 * post() or drain(). A mutex guards the queue and the stop flag; the thread sleeps until either
 * changes and, when stopping, empties the queue before it ends.
 */
#include "KXMediaThread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

class Worker {
public:
    Worker() : m_thread([this] { run(); }) {}
    ~Worker() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void post(std::function<void()> work) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(work));
        }
        m_wake.notify_one();
    }

    void drain() {
        // Waiting on the worker thread itself would never end, as the marker could not run.
        if (std::this_thread::get_id() == m_thread.get_id()) {
            return;
        }
        std::mutex doneMutex;
        std::condition_variable doneWake;
        bool done = false;
        post([&] {
            std::lock_guard lock(doneMutex);
            done = true;
            // Notified under the lock, so drain() cannot return and destroy these locals while
            // they are in use.
            doneWake.notify_all();
        });
        std::unique_lock lock(doneMutex);
        doneWake.wait(lock, [&] { return done; });
    }

private:
    void run() {
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
                if (m_queue.empty()) {
                    return;
                }
                work = std::move(m_queue.front());
                m_queue.pop_front();
            }
            // Run without the lock, so work may post more work.
            work();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    bool m_stopping = false;
    // Declared last: the thread starts only once the members that run() uses exist.
    std::thread m_thread;
};

Worker& worker() {
    static Worker instance;
    return instance;
}

} // namespace

namespace KXMediaThread {

void post(std::function<void()> work) { worker().post(std::move(work)); }

void drain() { worker().drain(); }

} // namespace KXMediaThread
