#include "MailComposer.h"

#include "XdgMime.h"

#include "Platform/Foundation/Dispatch.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <utility>

namespace MailComposer {

void compose(const Message& message, ComposeCompletion completion) {
    QStringList arguments{QStringLiteral("--utf8")};
    if (!message.subject.isEmpty()) {
        arguments << QStringLiteral("--subject") << message.subject;
    }
    if (!message.body.isEmpty()) {
        arguments << QStringLiteral("--body") << message.body;
    }
    if (!message.attachment.isEmpty()) {
        arguments << QStringLiteral("--attach") << message.attachment;
    }
    arguments << QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(message.to, "@+"));

    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(QStringLiteral("xdg-email"));
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    // Answers once: the first of the tool's end, its failure to start and the hand-over wait.
    auto pending = std::make_shared<ComposeCompletion>(std::move(completion));
    const auto answer = [pending](bool succeeded, const QString& errorMessage) {
        if (auto completion = std::exchange(*pending, nullptr)) {
            dispatchMain(
                [completion = std::move(completion), succeeded, errorMessage] { completion(succeeded, errorMessage); });
        }
    };
    QObject::connect(
        process, &QProcess::finished, process, [process, answer](int exitCode, QProcess::ExitStatus exitStatus) {
            if (exitStatus == QProcess::NormalExit && exitCode == 0) {
                answer(true, QString());
            } else {
                const QString output = QString::fromUtf8(process->readAllStandardError()).trimmed();
                answer(false,
                       output.isEmpty() ? QStringLiteral("xdg-email exited with status %1").arg(exitCode) : output);
            }
            process->deleteLater();
        });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            answer(false, process->errorString());
            process->deleteLater();
        }
    });
    // Still running: the mail program has the message; the tool ends on its own.
    QTimer::singleShot(HandOverWaitMs, process, [answer] { answer(true, QString()); });
    process->start();
}

void defaultMailApplication(ApplicationCompletion completion) {
    XdgMime::defaultSchemeHandler(QStringLiteral("mailto"), [completion = std::move(completion)](const QString& id) {
        if (completion) {
            completion(id, id.isEmpty() ? QString() : XdgMime::desktopEntryPath(id));
        }
    });
}

} // namespace MailComposer
