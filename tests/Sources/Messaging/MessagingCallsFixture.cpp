#include "MessagingCallsFixture.h"

#include "support/TestSupport.h"

bool saveGrab(QWidget* widget, const QString& name) {
    const QImage image = widget->grab().toImage();
    const QString keep = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!keep.isEmpty()) {
        image.save(keep + QLatin1Char('/') + name);
    }
    return !image.isNull() && image.save(TestSupport::homeDirectory() + QLatin1Char('/') + name);
}

void MessagingCallsTest::SetUp() {
    configuration.insert(QStringLiteral("conferenceConfiguration.conferenceFactoryUri"), QStringLiteral("7000"));
    CallEngineTest::SetUp();
    if (HasFatalFailure()) {
        return;
    }
    SimulatedRemotePartyScript silent;
    silent.behavior = SimulatedRemotePartyScript::Behavior::NoAnswer;
    for (const char* number : {"5100", "5101", "5110", "5120", "7000"}) {
        server->addRemoteParty(QString::fromLatin1(number), silent);
    }
    anchor = new QPushButton(QStringLiteral("Call"), mainWindow.get());
    anchor->setGeometry(20, 20, 60, 24);
    anchor->show();
}

void MessagingCallsTest::TearDown() {
    if (calls) {
        calls->endAllCalls();
    }
    CallEngineTest::TearDown();
}

void MessagingCallsTest::settle() { TestSupport::settle(); }

bool MessagingCallsTest::dialled(const QString& number) const {
    return TestSupport::runUntil([&] { return server->lastDialogTo(number) != 0; }, 3000);
}
