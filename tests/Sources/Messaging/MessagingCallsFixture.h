#pragma once

#include "fixtures/CallEngine/CallEngineFixture.h"

#include <QPushButton>

#include <memory>

// Saves what a user sees; LORIMEL_GRAB_DIR keeps a copy after the run.
bool saveGrab(QWidget* widget, const QString& name);

// The shared call fixture with a conference factory ("7000"), numbers that never
// answer ("5100", "5101", "5110", "5120") and an anchor in the main window to open
// menus and sheets from. Calls to AnswersNumber are answered two seconds after they
// ring.
class MessagingCallsTest : public CallEngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static void settle();
    // Whether a call to the number reached the server.
    bool dialled(const QString& number) const;

    // The call session manager of the object graph, and the sounds started and stopped.
    std::shared_ptr<VQX3CallSessionManager>& calls = manager;
    std::shared_ptr<RecordingPlayer>& sounds = player;
    QPushButton* anchor = nullptr;
};
