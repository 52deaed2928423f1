#include "VQX3SingleInstance.h"

#include "VQX3ProtocolHandler.h"

#include "Platform/Desktop/URLEventCenter.h"
#include "Platform/Desktop/WindowActivation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLockFile>
#include <QTimer>

VQX3SingleInstance::VQX3SingleInstance(QString identifier) : m_identifier(std::move(identifier)) {}

VQX3SingleInstance::~VQX3SingleInstance() { release(); }

void VQX3SingleInstance::release() {
    if (isFirst()) {
        URLEventCenter::shared().close();
    }
    m_lock.reset(); // unlocks and removes the file
}

QString VQX3SingleInstance::lockPath(const QString& identifier) {
    const QFileInfo socket(URLEventCenter::socketPath(identifier));
    return socket.dir().filePath(socket.completeBaseName() + QStringLiteral(".lock"));
}

bool VQX3SingleInstance::isFirst() const { return m_lock && m_lock->isLocked(); }

QStringList VQX3SingleInstance::linkArguments(const QStringList& arguments) {
    const QSet<QString> schemes = VQX3ProtocolHandler::bundleURLSchemes();
    QStringList links;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const qsizetype colon = argument.indexOf(QLatin1Char(':'));
        // A link too long to be one of ours is still handed on: the instance that takes it
        // refuses it and tells the person why, where dropping it here said nothing.
        if (colon > 0 && schemes.contains(argument.left(colon).toLower())) {
            links.append(argument);
        }
    }
    return links;
}

VQX3SingleInstance::Outcome VQX3SingleInstance::claim(const QStringList& links, int timeoutMs) {
    const QString path = lockPath(m_identifier);
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_lock = std::make_unique<QLockFile>(path);
    // A lock is stale only when its process is gone (QLockFile checks the process id),
    // never by age: a program may run for weeks.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        return Outcome::First;
    }
    m_lock.reset();
    // A start without links asks the running instance to show itself, with the token
    // the desktop gave this start to activate a window with.
    const QStringList messages =
        links.isEmpty() ? QStringList{URLEventCenter::showRequest(WindowActivation::tokenFromEnvironment())}
                        : URLEventCenter::forwardedTexts(links);
    // The running instance may still be starting: it is asked again until it listens.
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < timeoutMs) {
        QEventLoop loop;
        bool forwarded = false;
        URLEventCenter::forward(
            m_identifier, messages,
            [&](bool result) {
                forwarded = result;
                loop.quit();
            },
            int(qMax<qint64>(1, timeoutMs - elapsed.elapsed())));
        loop.exec();
        if (forwarded) {
            return Outcome::HandedOver;
        }
        // Gone meanwhile: this start may be the program after all.
        m_lock = std::make_unique<QLockFile>(path);
        m_lock->setStaleLockTime(0);
        if (m_lock->tryLock(0)) {
            return Outcome::First;
        }
        m_lock.reset();
        QEventLoop pause;
        QTimer::singleShot(100, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return Outcome::Refused;
}

bool VQX3SingleInstance::receive(const QStringList& ownLinks, QString* error) {
    const bool listening = URLEventCenter::shared().listen(m_identifier, error);
    for (const QString& link : ownLinks) {
        URLEventCenter::shared().post(link);
    }
    return listening;
}
