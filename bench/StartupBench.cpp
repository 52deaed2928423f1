// Whole-process figures of the application as a desktop runs it: under an X server
// (Xvfb) with a session bus of its own (run by bench/run-startup), from start to its first shown window (the
// splash), to "signed in" against the embedded demo deployment and to the main window
// (which the full form shows 3 s after sign-in); its resident and private memory once
// the main window is up and the program idle (/proc/<pid>/smaps_rollup); and the
// programs it starts. Beside each, the floor: a bare Qt Widgets program that opens one
// window, started the same way.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>

namespace {

QString applicationPath() {
    const QString fromEnvironment = qEnvironmentVariable("LORIMEL_APP");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/LorimelApp"));
}

QString floorPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lorimel_bare_window"));
}

// The X server and the session bus the programs are measured on: the benchmark's own,
// which bench/run-startup gives it (Xvfb and a private session bus).
struct BenchDesktop {
    QString display = qEnvironmentVariable("DISPLAY");
    QString busAddress = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");

    bool isReady() const { return !display.isEmpty() && !busAddress.isEmpty(); }
    static const BenchDesktop& shared() {
        static const BenchDesktop desktop;
        return desktop;
    }
};

// Memory of a process from /proc/<pid>/smaps_rollup, in KiB.
struct Memory {
    qint64 residentKiB = -1;
    qint64 privateKiB = -1;
};

Memory memoryOf(qint64 pid) {
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    Memory memory;
    if (!rollup.open(QIODevice::ReadOnly)) {
        return memory;
    }
    qint64 privateKiB = 0;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2) {
            continue;
        }
        if (parts.first() == "Rss:") {
            memory.residentKiB = parts.at(1).toLongLong();
        } else if (parts.first() == "Private_Clean:" || parts.first() == "Private_Dirty:") {
            privateKiB += parts.at(1).toLongLong();
        }
    }
    memory.privateKiB = privateKiB;
    return memory;
}

// One start of a program in its own home on the bench desktop; optionally under strace,
// which writes the programs it starts to a file.
struct RunningProgram {
    QTemporaryDir home;
    QProcess process;
    QByteArray output;
    QString traced;
    qint64 pid = 0;

    // Marks the first-launch tutorial as seen, as it is on every start after the first.
    void tutorialSeen() {
        QDir().mkpath(home.filePath(QStringLiteral(".config")));
        QFile defaults(home.filePath(QStringLiteral(".config/com.vornu.lorimel.plist")));
        if (defaults.open(QIODevice::WriteOnly)) {
            defaults.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                           "<key>VQX3InApplicationTutorialLastVersion</key><string>1.0.0.1</string></dict></plist>\n");
        }
    }
    bool start(const QString& program, bool traceChildren = false) {
        const auto& desktop = BenchDesktop::shared();
        if (!desktop.isReady()) {
            return false;
        }
        output.clear();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral(".local/state")));
        // A runtime folder of its own: the program's one-instance lock and socket live there,
        // and another instance on the machine would otherwise take this start's hand-over.
        const QString runtime = home.filePath(QStringLiteral(".run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), desktop.display);
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), desktop.busAddress);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments;
        if (program == applicationPath()) {
            arguments = {QStringLiteral("enable-console-logging"), QStringLiteral("--sign-in-as"),
                         QStringLiteral("alice")};
        }
        if (traceChildren) {
            traced = home.filePath(QStringLiteral("programs.trace"));
            process.start(QStringLiteral("strace"),
                          QStringList{QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("--seccomp-bpf"),
                                      QStringLiteral("-e"), QStringLiteral("trace=execve"), QStringLiteral("-o"),
                                      traced, program} +
                              arguments);
        } else {
            process.start(program, arguments);
        }
        if (!process.waitForStarted(5000)) {
            return false;
        }
        pid = process.processId();
        return true;
    }
    // Lets the program run for a while, reading what it writes: a full pipe would stop it
    // at its next log line.
    void runFor(int milliseconds) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) {
            process.waitForReadyRead(20);
            output += process.readAll();
        }
    }
    bool waitFor(const QByteArray& text, int timeoutMs) {
        QElapsedTimer timer;
        timer.start();
        while (!output.contains(text) && timer.elapsed() < timeoutMs) {
            process.waitForReadyRead(20);
            output += process.readAll();
        }
        return output.contains(text);
    }
    // The programs started so far, the program itself left out.
    int programsStarted() const {
        QFile trace(traced);
        if (!trace.open(QIODevice::ReadOnly)) {
            return -1;
        }
        QSet<QByteArray> pids;
        bool first = true;
        for (const QByteArray& line : trace.readAll().split('\n')) {
            if (!line.contains("execve(") || line.contains("= -1")) {
                continue;
            }
            if (first) {
                first = false; // the program's own start
                continue;
            }
            pids.insert(line.left(line.indexOf(' ')));
        }
        return int(pids.size());
    }
    void stop() {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(2000);
        }
    }
};

// Times each start of the program until its output shows the line; with `warm`, each
// timed start runs in a home that one untimed start used before.
void timeStartUntil(benchmark::State& state, const QString& program, const char* line, bool warm) {
    for (auto _ : state) {
        state.PauseTiming();
        RunningProgram run;
        if (warm) {
            run.tutorialSeen();
            if (!run.start(program) || !run.waitFor(line, 60000)) {
                state.SkipWithError("the warming start did not get there");
                run.stop();
                return;
            }
            run.runFor(1500);
            run.stop();
        }
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        if (!run.start(program) || !run.waitFor(line, 60000)) {
            state.SkipWithError(BenchDesktop::shared().isReady() ? "the program did not get there"
                                                                 : "no X server or session bus");
            // What the program said last, to tell where it stopped.
            std::fprintf(stderr, "%s\n", run.output.right(4000).constData());
            run.stop();
            return;
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        run.stop();
        state.ResumeTiming();
    }
}

// Start to the first shown window (the splash; the floor's one window), on a fresh home
// (warm = 0) and on one used once before (warm = 1).
void BM_StartToFirstShownWindow(benchmark::State& state) {
    timeStartUntil(state, applicationPath(), "Splash screen shown", state.range(0) != 0);
}
BENCHMARK(BM_StartToFirstShownWindow)
    ->ArgName("warm")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_FloorStartToFirstShownWindow(benchmark::State& state) {
    timeStartUntil(state, floorPath(), "Window shown", state.range(0) != 0);
}
BENCHMARK(BM_FloorStartToFirstShownWindow)
    ->ArgName("warm")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_StartToSignedIn(benchmark::State& state) {
    timeStartUntil(state, applicationPath(), "signed in as", state.range(0) != 0);
}
BENCHMARK(BM_StartToSignedIn)
    ->ArgName("warm")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Start to the main window after the demo sign-in; the full form's 3 s appearance
// delay is part of it.
void BM_StartToMainWindow(benchmark::State& state) {
    timeStartUntil(state, applicationPath(), "Main window shown", state.range(0) != 0);
}
BENCHMARK(BM_StartToMainWindow)
    ->ArgName("warm")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// Resident and private memory of the program once the line is shown and the program
// has idled 3 s.
void measureIdleMemory(benchmark::State& state, const QString& program, const char* line, bool tutorialSeen) {
    for (auto _ : state) {
        RunningProgram run;
        if (tutorialSeen) {
            run.tutorialSeen();
        }
        if (!run.start(program) || !run.waitFor(line, 60000)) {
            state.SkipWithError("the program did not get there");
            run.stop();
            return;
        }
        run.runFor(3000); // the start-up's deferred work runs
        const Memory memory = memoryOf(run.pid);
        state.counters["RSS_MiB"] = double(memory.residentKiB) / 1024.0;
        state.counters["Private_MB"] = double(memory.privateKiB) * 1024.0 / 1e6;
        run.stop();
    }
}

// The application once the main window is up, on a later start (tutorial seen,
// argument 0) and on the very first one, with the tutorial open (1).
void BM_MemoryOnceIdle(benchmark::State& state) {
    measureIdleMemory(state, applicationPath(), "Main window shown", state.range(0) == 0);
}
BENCHMARK(BM_MemoryOnceIdle)->ArgName("tutorial")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FloorMemoryOnceIdle(benchmark::State& state) { measureIdleMemory(state, floorPath(), "Window shown", false); }
BENCHMARK(BM_FloorMemoryOnceIdle)->Iterations(1)->Unit(benchmark::kMillisecond);

// The programs the application starts (under strace, which slows it: no time is read
// here) before its first window, by sign-in and by the main window, on a fresh home.
void BM_ProgramsStarted(benchmark::State& state) {
    for (auto _ : state) {
        RunningProgram run;
        run.tutorialSeen();
        if (!run.start(applicationPath(), true)) {
            state.SkipWithError("strace could not start the application");
            return;
        }
        const bool shown = run.waitFor("Splash screen shown", 60000);
        state.counters["BeforeFirstWindow"] = shown ? run.programsStarted() : -1;
        const bool signedIn = run.waitFor("signed in as", 60000);
        state.counters["BySignedIn"] = signedIn ? run.programsStarted() : -1;
        const bool main = run.waitFor("Main window shown", 60000);
        run.runFor(3000);
        state.counters["ByMainWindowIdle"] = main ? run.programsStarted() : -1;
        run.stop();
    }
}
BENCHMARK(BM_ProgramsStarted)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
