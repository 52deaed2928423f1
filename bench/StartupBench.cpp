// Whole-process figures of the application: from start to its first shown window (the
// splash), to "signed in" against the embedded demo deployment and to the main window
// (which the full form shows 3 s after sign-in), and the resident memory once the
// main window is up and the program idle.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <csignal>

namespace {

QString applicationPath() {
    const QString fromEnvironment = qEnvironmentVariable("LORIMEL_APP");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/LorimelApp"));
}

// Resident memory of a process in KiB, from /proc.
qint64 residentKiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// Starts the application in a fresh home, so it signs in to the demo deployment.
struct RunningApp {
    QTemporaryDir home;
    QProcess process;
    QByteArray output;

    // Marks the first-launch tutorial as seen, as it is on every start after the first.
    void tutorialSeen() {
        QDir().mkpath(home.filePath(QStringLiteral(".config")));
        QFile defaults(home.filePath(QStringLiteral(".config/com.vornu.lorimel.plist")));
        if (defaults.open(QIODevice::WriteOnly)) {
            defaults.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                           "<key>VQX3InApplicationTutorialLastVersion</key><string>1.0.0.1</string></dict></plist>\n");
        }
    }
    bool start() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(applicationPath(), {QStringLiteral("enable-console-logging"), QStringLiteral("--sign-in-as"),
                                          QStringLiteral("alice")});
        return process.waitForStarted(5000);
    }
    bool waitFor(const QByteArray& text, int timeoutMs) {
        QElapsedTimer timer;
        timer.start();
        while (!output.contains(text) && timer.elapsed() < timeoutMs) {
            process.waitForReadyRead(50);
            output += process.readAll();
        }
        return output.contains(text);
    }
    void stop() {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(2000);
        }
    }
};

// Times each start of the program until its log shows the given line.
void timeStartUntil(benchmark::State& state, const char* logLine, const char* failure) {
    for (auto _ : state) {
        RunningApp app;
        QElapsedTimer timer;
        timer.start();
        if (!app.start() || !app.waitFor(logLine, 30000)) {
            state.SkipWithError(failure);
            app.stop();
            return;
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        app.stop();
        state.ResumeTiming();
    }
}

// Start to the first shown window, the splash.
void BM_StartToFirstShownWindow(benchmark::State& state) {
    timeStartUntil(state, "Splash screen shown", "the application showed no window");
}
BENCHMARK(BM_StartToFirstShownWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Start to the main window after the demo sign-in; the full form's 3 s appearance
// delay is part of it.
void BM_StartToMainWindow(benchmark::State& state) {
    timeStartUntil(state, "Main window shown", "the application showed no main window");
}
BENCHMARK(BM_StartToMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_StartToSignedIn(benchmark::State& state) {
    timeStartUntil(state, "signed in as", "the application did not reach \"signed in\"");
}
BENCHMARK(BM_StartToSignedIn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Resident memory once the main window is up and the program idle: on a later start
// (tutorial seen, argument 0) and on the very first one, with the tutorial open (1).
void BM_ResidentMemoryOnceIdle(benchmark::State& state) {
    for (auto _ : state) {
        RunningApp app;
        if (state.range(0) == 0) {
            app.tutorialSeen();
        }
        if (!app.start() || !app.waitFor("Main window shown", 30000)) {
            state.SkipWithError("the application did not sign in");
            app.stop();
            return;
        }
        QThread::msleep(2000); // let the start-up's deferred work run
        state.counters["RSS_MiB"] = static_cast<double>(residentKiB(app.process.processId())) / 1024.0;
        app.stop();
    }
}
BENCHMARK(BM_ResidentMemoryOnceIdle)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
