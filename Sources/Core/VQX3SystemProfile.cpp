/*
 * Runs a list of command-line tools one at a time and gathers their output into a single
 * size-limited text. collect fills a shared run object and starts runNext, which launches one
 * process; when that ends, times out or fails to start, its output is appended and runNext is
 * called again. When the tools are used up or the text is full, finish delivers the result. The
 * run has no owner but the closures that hold it.
 */
#include "VQX3SystemProfile.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/SystemLog.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace {

struct VQX3SystemProfileRun : std::enable_shared_from_this<VQX3SystemProfileRun> {
    std::vector<VQX3SystemProfile::Tool> tools;
    size_t next = 0;
    int timeoutMs = VQX3SystemProfile::ToolTimeoutMs;
    QByteArray text;
    // Cut at the limit: nothing more is taken, and no further tool runs.
    bool full = false;
    std::function<void(const QString&)> completion;

    void append(const QString& part) { append(part.toUtf8()); }
    void append(const QByteArray& part) {
        if (full) {
            return;
        }
        text += part;
        // The text may pass the limit for a moment and is then cut back. The full flag is needed
        // because the cut can end below the limit, where the size alone would let more in.
        if (text.size() > VQX3SystemProfile::MaximumBytes) {
            text = VQX3SystemProfile::keptBytes(text);
            full = true;
        }
    }

    void finish() {
        // The completion is moved out and posted, so it never runs inside collect or a process
        // signal. An empty one is accepted.
        auto done = std::move(completion);
        const QString result = QString::fromUtf8(text);
        dispatchMain([done = std::move(done), result] {
            if (done) {
                done(result);
            }
        });
    }

    void runNext() {
        if (next >= tools.size() || full || text.size() >= VQX3SystemProfile::MaximumBytes) {
            finish();
            return;
        }
        // The index moves on before the tool runs, so every way of ending can simply call runNext
        // again.
        const VQX3SystemProfile::Tool tool = tools.at(next++);
        const QString command = (QStringList{tool.program} + tool.arguments).join(QLatin1Char(' '));
        const QString executable = QStandardPaths::findExecutable(tool.program);
        if (executable.isEmpty()) {
            append(QStringLiteral("$ %1\n(not installed)\n\n").arg(command));
            runNext();
            return;
        }
        auto* process = new QProcess(qApp);
        process->setProgram(executable);
        process->setArguments(tool.arguments);
        process->setProcessChannelMode(QProcess::MergedChannels);
        // The timer is a child of the process and is deleted along with it.
        auto* timer = new QTimer(process);
        timer->setSingleShot(true);
        auto self = shared_from_this();
        // Shared by all copies of the end closure, because more than one signal can arrive for a
        // process and only the first may append text and start the next tool.
        auto ended = std::make_shared<bool>(false);
        auto end = [self, process, command, ended](const QString& trailer) {
            if (*ended) {
                return;
            }
            *ended = true;
            self->append(QStringLiteral("$ %1\n").arg(command));
            self->append(process->readAll());
            self->append(trailer + QStringLiteral("\n"));
            process->deleteLater();
            self->runNext();
        };
        QObject::connect(timer, &QTimer::timeout, process, [process, end] {
            SystemLog::writeWithConsoleCopy(cocoaFormat(QStringLiteral("[%@] %@ did not finish in time"),
                                                        VQX3SystemProfile::ClassName, process->program()));
            process->kill();
            // The end is recorded without waiting for the kill to take effect; a finished signal
            // that comes later is ignored through the ended flag.
            end(QStringLiteral("(did not finish in time)"));
        });
        QObject::connect(process, &QProcess::finished, process, [process, end](int code, QProcess::ExitStatus status) {
            end(status == QProcess::NormalExit && code == 0 ? QString() : QStringLiteral("(exit status %1)").arg(code));
            Q_UNUSED(process);
        });
        QObject::connect(process, &QProcess::errorOccurred, process, [process, end](QProcess::ProcessError error) {
            // Only a failed start is handled here, as no finished signal follows it. A crash also
            // raises errorOccurred, but is reported through finished.
            if (error == QProcess::FailedToStart) {
                end(QStringLiteral("(could not be started: %1)").arg(process->errorString()));
            }
        });
        timer->start(timeoutMs);
        process->start();
    }
};

} // namespace

QByteArray VQX3SystemProfile::keptBytes(const QByteArray& text) {
    if (text.size() <= MaximumBytes) {
        return text;
    }
    // Cut before a character that would not fit whole.
    qsizetype end = MaximumBytes;
    // UTF-8 continuation bytes have the form 10xxxxxx. If a two-byte character sits at 524287 and
    // 524288, the byte at the limit is a continuation, so end steps back to 524287 and the
    // character is dropped whole.
    while (end > 0 && (static_cast<unsigned char>(text.at(end)) & 0xC0) == 0x80) {
        --end;
    }
    return text.left(end);
}

std::vector<VQX3SystemProfile::Tool> VQX3SystemProfile::defaultTools() {
    return {
        {QStringLiteral("lscpu"), {}},
        {QStringLiteral("ip"), {QStringLiteral("-br"), QStringLiteral("addr")}},
        {QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}},
        {QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")}},
        {QStringLiteral("v4l2-ctl"), {QStringLiteral("--list-devices")}},
    };
}

void VQX3SystemProfile::collect(std::function<void(const QString& text)> completion) {
    // The time-out applies to each tool, not to the whole run: five tools at 5000 ms can take
    // about 25 seconds.
    collect(defaultTools(), ToolTimeoutMs, std::move(completion));
}

void VQX3SystemProfile::collect(std::vector<Tool> tools, int timeoutMs,
                                std::function<void(const QString& text)> completion) {
    auto run = std::make_shared<VQX3SystemProfileRun>();
    run->tools = std::move(tools);
    run->timeoutMs = timeoutMs;
    run->completion = std::move(completion);
    // The closure keeps the run alive after this function returns; later the process callbacks
    // hold it through self.
    dispatchMain([run] { run->runNext(); });
}
