#pragma once

#include "Platform/Desktop/LocalCalendarStore.h"
#include "Sources/Meetings/VQX3MeetingsSettings.h"
#include "fixtures/ComponentAssembly/DefaultContainerHistorySession.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <memory>

class VQX3EWSProvider;
class VQX3BaseWindow;

// The desktop's calendars as a test lays them out.
class FakeLocalCalendarStore : public LocalCalendarStore {
public:
    void requestAccess(std::function<void(bool, const QString&)> completion) override;
    void fetch(const QDateTime& from, const QDateTime& to, Completion completion) override;
    LocalCalendarSnapshot snapshot;
};

// A running meetings manager in the default container over a fake local calendar
// ("Desk" and "Home" of "On this computer", "Team" of "Shared"), no calendar server,
// full-client mode with meet.example.test reached by SIP, and a main window for alerts.
class MeetingsScreensTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static LocalCalendarEvent event(const QString& id, const QString& calendar, const QDateTime& start, int minutes,
                                    const QString& location = QString());
    // Replaces the local events and waits for the manager's lists to hold them.
    void setEvents(const QList<LocalCalendarEvent>& events);
    std::shared_ptr<VQX3EWSProvider> manager() const;
    // A PNG of the widget in the temporary folder, for a look.
    static QString grab(QWidget* widget, const QString& name);

    std::shared_ptr<FakeLocalCalendarStore> store = std::make_shared<FakeLocalCalendarStore>();
    // The signed-in user's session the screens are handed: over the default container.
    const std::shared_ptr<VQX3CallHistorySession> session =
        std::make_shared<TestSupport::DefaultContainerHistorySession>();
    std::unique_ptr<VQX3BaseWindow> window;
};
