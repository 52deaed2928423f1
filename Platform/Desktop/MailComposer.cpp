#include "MailComposer.h"

#include "XdgMime.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUrl>

namespace {
constexpr int HandOverWaitMs = 5000;
}

namespace MailComposer {

bool compose(const Message& message, QString* errorMessage) {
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
    process->start();
    if (!process->waitForStarted()) {
        if (errorMessage) {
            *errorMessage = process->errorString();
        }
        delete process;
        return false;
    }
    if (!process->waitForFinished(HandOverWaitMs)) {
        // Still running: the mail program has the message; let the tool end on its own.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return true;
    }
    const bool succeeded = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    if (!succeeded && errorMessage) {
        const QString output = QString::fromUtf8(process->readAllStandardError()).trimmed();
        *errorMessage =
            output.isEmpty() ? QStringLiteral("xdg-email exited with status %1").arg(process->exitCode()) : output;
    }
    delete process;
    return succeeded;
}

QString defaultMailApplication() { return XdgMime::defaultSchemeHandler(QStringLiteral("mailto")); }

QString defaultMailApplicationPath() {
    const QString id = defaultMailApplication();
    return id.isEmpty() ? QString() : XdgMime::desktopEntryPath(id);
}

} // namespace MailComposer
