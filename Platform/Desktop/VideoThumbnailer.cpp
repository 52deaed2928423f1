#include "VideoThumbnailer.h"

#include "Platform/Foundation/Dispatch.h"

#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <memory>

namespace {
QString& programName() {
    static QString name = QStringLiteral("ffmpegthumbnailer");
    return name;
}
} // namespace

QString VideoThumbnailer::program() { return programName(); }

void VideoThumbnailer::setProgram(const QString& program) {
    programName() = program.isEmpty() ? QStringLiteral("ffmpegthumbnailer") : program;
}

void VideoThumbnailer::generate(const QString& path, int maxSide, QObject* context, Completion completion) {
    const QPointer<QObject> guard(context);
    const bool guarded = context != nullptr;
    // Told once, whatever ends the process first.
    auto finish = std::make_shared<Completion>(std::move(completion));
    auto answer = [guard, guarded, finish](const QImage& image, const QString& error) {
        auto completion = std::exchange(*finish, {});
        if (completion && (guard || !guarded)) {
            completion(image, error);
        }
    };
    if (path.isEmpty()) {
        dispatchMain([answer] { answer(QImage(), QStringLiteral("no file")); });
        return;
    }
    auto* process = new QProcess;
    process->setProgram(programName());
    // The picture comes back as PNG on the standard output; the path is one argument.
    process->setArguments({QStringLiteral("-i"), path, QStringLiteral("-o"), QStringLiteral("-"), QStringLiteral("-c"),
                           QStringLiteral("png"), QStringLiteral("-s"), QString::number(qMax(1, maxSide))});
    process->setStandardInputFile(QProcess::nullDevice());
    auto* timer = new QTimer(process);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, process, [process, answer] {
        answer(QImage(), QStringLiteral("no answer in time"));
        process->kill();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            answer(QImage(), process->errorString());
            process->deleteLater();
        }
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, answer](int exitCode, QProcess::ExitStatus status) {
                         const QByteArray output = process->readAllStandardOutput();
                         const QImage image = QImage::fromData(output, "PNG");
                         if (status == QProcess::NormalExit && exitCode == 0 && !image.isNull()) {
                             answer(image, QString());
                         } else {
                             const QString said = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
                             const QString last = said.section(QLatin1Char('\n'), -1);
                             answer(QImage(), last.isEmpty() ? QStringLiteral("exit %1").arg(exitCode) : last);
                         }
                         process->deleteLater();
                     });
    timer->start(TimeoutMilliseconds);
    process->start();
}
