// A small program that enables the application's crash reporting and then dies the
// way its first argument says, so that a test can find the crash at the next start:
//   wait      print "ready" and wait to be killed
//   fault     write through a null pointer
//   throw     let a std::runtime_error go uncaught
//   jump      call through a null function pointer
//   teardown  end as the program does (its shared instances reset, the reporter gone,
//             main returned), then fault in an exit handler
//   late      end the same way, then fault in a destructor function that runs after the
//             program's own, as a shared library's do
//   exit      end as the program does, cleanly
// It keeps the test's HOME and XDG folders and its application name, so that its
// folders are the test's. With LORIMEL_CRASH_HELPER_LOG_FOLDER set it also sets up the
// library's log there after crash reporting, as the program's start does, and a fault
// or a throw happens inside an event of its event loop, just after a line is logged (and
// the ends leave that loop).

#include "Sources/Core/VQX3CrashReporter.h"
#include "Sources/Core/VQX3CrashReporterConfiguration.h"
#include "Platform/KXU/KXULogger.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/Foundation/SharedInstances.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

extern "C" {

__attribute__((noinline)) void lorimelCrashHelperWait() {
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) != 0) {
    }
}

__attribute__((noinline)) void lorimelCrashHelperFault(volatile int* target) { *target = 42; }

__attribute__((noinline)) void lorimelCrashHelperThrow() {
    throw std::runtime_error("helper failure [step 2]: the rest is dropped");
}

__attribute__((noinline)) void lorimelCrashHelperFaultAtExit() { lorimelCrashHelperFault(nullptr); }

volatile bool lorimelCrashHelperFaultLate = false;

// After the default-priority destructor functions, the crash capture's among them.
__attribute__((destructor(101), noinline)) void lorimelCrashHelperFaultAtTheVeryEnd() {
    if (lorimelCrashHelperFaultLate) {
        lorimelCrashHelperFault(nullptr);
    }
}

__attribute__((noinline)) void lorimelCrashHelperJump() {
    void (*volatile target)() = nullptr;
    target();
}
}

namespace {

// What the program's end does after its event loop: the shared instances go (the crash
// reporter with them), then main returns and the exit handlers run.
int endAsTheProgramDoes(const QString& mode, int result) {
    resetSharedInstances();
    if (mode == QLatin1String("teardown")) {
        std::atexit(lorimelCrashHelperFaultAtExit);
    } else if (mode == QLatin1String("late")) {
        lorimelCrashHelperFaultLate = true;
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("LorimelTests"));
    VQX3CrashReporter::initializeWithConfig(VQX3CrashReporterConfiguration::initWithDefaults())
        ->enable(QCoreApplication::arguments());
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString logFolder = qEnvironmentVariable("LORIMEL_CRASH_HELPER_LOG_FOLDER");
    if (!logFolder.isEmpty() && mode != QLatin1String("wait")) {
        KXULogConfiguration log;
        log.setLoggingDirectoryPath(logFolder);
        KXULoggerFactory::configure(log);
        QTimer::singleShot(0, [mode] {
            VQX3Log::info("[%@] about to %@", "LorimelCrashHelper", mode);
            if (mode == QLatin1String("fault")) {
                lorimelCrashHelperFault(nullptr);
            } else if (mode == QLatin1String("throw")) {
                lorimelCrashHelperThrow();
            } else if (mode == QLatin1String("jump")) {
                lorimelCrashHelperJump();
            } else {
                QCoreApplication::quit();
            }
        });
        return endAsTheProgramDoes(mode, app.exec());
    }
    if (mode == QLatin1String("fault")) {
        lorimelCrashHelperFault(nullptr);
    } else if (mode == QLatin1String("throw")) {
        lorimelCrashHelperThrow();
    } else if (mode == QLatin1String("wait")) {
        lorimelCrashHelperWait();
    }
    return endAsTheProgramDoes(mode, 0);
}
