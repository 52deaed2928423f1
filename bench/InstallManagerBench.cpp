// The install manager from start to its POST, and its resident memory: the program is
// started with a portal link and timed until its connection reaches a loopback port.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString installManagerPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/LorimelInstallManager"));
}

// VmHWM of a running process, in kB.
qint64 peakResidentKiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

void BM_InstallManagerStartToPost(benchmark::State& state) {
    if (!QFile::exists(installManagerPath())) {
        state.SkipWithError("LorimelInstallManager is not built");
        return;
    }
    // One home for every run: the first start registers the scheme, as it does once on
    // a user's machine; the timed starts are the ones a portal link causes afterwards.
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("run"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/run"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("X-Generic"));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), home.path() + QStringLiteral("/none"));
    const auto run = [&](QTcpServer* portal, qint64* peak) {
        QProcess process;
        process.setProcessEnvironment(environment);
        const QString link = QStringLiteral("vornuim://join?portalURI=https://127.0.0.1:%1/p?session_id=bench")
                                 .arg(portal->serverPort());
        QElapsedTimer timer;
        timer.start();
        process.start(installManagerPath(), {QStringLiteral("dont-add-to-login-items"), link});
        while (!portal->hasPendingConnections() && timer.elapsed() < 10000) {
            portal->waitForNewConnection(5);
        }
        const qint64 elapsed = timer.nsecsElapsed();
        if (peak) {
            *peak = std::max(*peak, peakResidentKiB(process.processId()));
        }
        process.kill();
        process.waitForFinished();
        return elapsed;
    };
    {
        QTcpServer warmUp;
        warmUp.listen(QHostAddress::LocalHost);
        run(&warmUp, nullptr);
    }
    qint64 peak = 0;
    for (auto _ : state) {
        QTcpServer portal;
        portal.listen(QHostAddress::LocalHost);
        state.SetIterationTime(static_cast<double>(run(&portal, &peak)) / 1e9);
    }
    state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_InstallManagerStartToPost)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

} // namespace
