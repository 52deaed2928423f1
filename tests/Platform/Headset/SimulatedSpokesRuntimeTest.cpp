/*
 * Takes the simulated headset runtime through start, use and shutdown. InitSpokesRuntime() must
 * come first; the session manager then hands out sessions and takes observers. Attaching or
 * detaching a device leads to a call of the observer on the runtime's own thread, so the test
 * waits for that call before it looks at what was recorded.
 */
#include "Platform/Headset/SimulatedSpokesRuntime.h"

#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Records where and how often the runtime calls it; can be made to take its time.
class SlowManagerObserver : public ISessionManagerEvents {
public:
    bool OnCallStateChanged(const CallStateEventArgs&) override { return true; }
    bool OnDeviceStateChanged(const DeviceStateEventArgs& args) override {
        // thread is not atomic: it is written before calls goes up, and the test reads it after
        // loading that count.
        thread = std::this_thread::get_id();
        entered.store(true);
        // Sleeping between entered and calls lets the test step in while a call is half done.
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        lastState = args.state;
        calls.fetch_add(1);
        return true;
    }
    std::thread::id thread;
    std::atomic<bool> entered{false};
    std::atomic<int> calls{0};
    std::atomic<int> lastState{0};
    int delayMs = 0;
};

} // namespace

TEST(SimulatedSpokesRuntimeTest, NothingWorksBeforeTheRuntimeStarts) {
    ISessionManager* sessionManager = nullptr;
    EXPECT_NE(getSessionManager(&sessionManager), SpokesSuccess);
    InitSpokesRuntime();
    ASSERT_EQ(getSessionManager(&sessionManager), SpokesSuccess);
    ISession* session = nullptr;
    EXPECT_EQ(sessionManager->registerSession(U"A1B2", &session), SpokesSuccess);
    ASSERT_NE(session, nullptr);
    IDevice* device = nullptr;
    EXPECT_EQ(session->getActiveDevice(&device), SpokesNotFound) << "no headset is plugged in";
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(sessionManager->unregisterSession(session), SpokesSuccess);
    // The caller's own reference, given up after unregistering; the count below must then be 0.
    session->Release();
    EXPECT_EQ(SimulatedSpokesRuntime::shared().outstandingReferences(), 0);
    ShutDownSpokesRuntime();
    EXPECT_NE(getSessionManager(&sessionManager), SpokesSuccess);
}

TEST(SimulatedSpokesRuntimeTest, ObserversAreCalledOnTheRuntimesThreadAndUnregisteringWaitsForThem) {
    auto& runtime = SimulatedSpokesRuntime::shared();
    InitSpokesRuntime();
    ISessionManager* sessionManager = nullptr;
    ASSERT_EQ(getSessionManager(&sessionManager), SpokesSuccess);
    SlowManagerObserver observer;
    ASSERT_EQ(sessionManager->registerCallback(&observer), SpokesSuccess);
    runtime.attachDevice(QStringLiteral("headset-1"));
    ASSERT_TRUE(runtime.waitUntilIdle(2000));
    EXPECT_EQ(observer.calls.load(), 1);
    EXPECT_EQ(observer.lastState.load(), 1);
    EXPECT_EQ(observer.thread, runtime.eventThreadId());
    EXPECT_NE(observer.thread, std::this_thread::get_id());

    // A call of the observer that is running finishes before unregistering returns.
    observer.delayMs = 100;
    // The first call left this true. It has to be cleared before detachDevice(), or the wait below
    // could end at once or miss the new call.
    observer.entered.store(false);
    runtime.detachDevice();
    while (!observer.entered.load()) {
        std::this_thread::yield();
    }
    EXPECT_EQ(sessionManager->unregisterCallback(&observer), SpokesSuccess);
    // No wait comes before this: the count is 2 already because unregisterCallback() held back
    // until the call was through.
    EXPECT_EQ(observer.calls.load(), 2);
    runtime.attachDevice(QStringLiteral("headset-2"));
    ASSERT_TRUE(runtime.waitUntilIdle(2000));
    EXPECT_EQ(observer.calls.load(), 2) << "an unregistered observer is never called again";
}
