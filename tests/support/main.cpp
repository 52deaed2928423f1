// The test main of every suite: a headless QApplication, and for each test a
// private HOME and XDG tree and shared instances back in their first state.

#include "TestSupport.h"

#include "Platform/Desktop/CrashCapture.h"
#include "Platform/Foundation/SharedInstances.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <exception>
#include <memory>

namespace TestSupport {
QString& currentHome();
}

namespace {

void pointHomeAt(const QString& home) {
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toUtf8());
    qputenv("XDG_STATE_HOME", (home + QStringLiteral("/.local/state")).toUtf8());
    TestSupport::currentHome() = home;
}

class PrivateHomeListener : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override {
        m_home = std::make_unique<QTemporaryDir>();
        pointHomeAt(m_home->path());
        m_path = qgetenv("PATH");
        m_terminateHandler = std::get_terminate();
        resetSharedInstances();
    }
    void OnTestEnd(const testing::TestInfo&) override {
        // A tool a test started (xdg-mime among them) must not write into the next
        // test's home, nor into this one once it is gone.
        for (QProcess* process : QCoreApplication::instance()->findChildren<QProcess*>()) {
            if (process->state() != QProcess::NotRunning) {
                process->waitForFinished(5000);
            }
        }
        TestSupport::processEvents();
        resetSharedInstances();
        // Crash capture lasts to the end of the program's process, past its reporter; a
        // test's ends with the test.
        CrashCapture::disable();
        std::set_terminate(m_terminateHandler);
        qputenv("PATH", m_path); // a test's fake tools end with it
        m_home.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QByteArray m_path;
    std::terminate_handler m_terminateHandler = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The Secret Service and other session services belong to the test run's own bus.
    QTemporaryDir startHome;
    pointHomeAt(startHome.path());
    // The desktop's calendar service stays out of a test unless the test brings its own.
    if (!qEnvironmentVariableIsSet("LORIMEL_CALENDAR_REGISTRY_SERVICE")) {
        qputenv("LORIMEL_CALENDAR_REGISTRY_SERVICE", "");
    }
    if (!qEnvironmentVariableIsSet("LORIMEL_ADDRESS_BOOK_REGISTRY_SERVICE")) {
        qputenv("LORIMEL_ADDRESS_BOOK_REGISTRY_SERVICE", "");
    }
    testing::InitGoogleTest(&argc, argv);
    // As in the program: no shared OpenGL context; the browser engine composes in software.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LorimelTests"));
    testing::UnitTest::GetInstance()->listeners().Append(new PrivateHomeListener);
    const int result = RUN_ALL_TESTS();
    resetSharedInstances();
    return result;
}
