#include "VQX3SingleInstance.h"

#include "VQX3ProtocolHandler.h"

#include "Platform/Desktop/URLEventCenter.h"
#include "Platform/Desktop/WindowActivation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

VQX3SingleInstance::VQX3SingleInstance(QString identifier) : m_identifier(std::move(identifier)) {}

VQX3SingleInstance::~VQX3SingleInstance() { release(); }

void VQX3SingleInstance::release() {
    if (isFirst()) {
        URLEventCenter::shared().close();
    }
    if (m_lock >= 0) {
        // Removed while still held: a start that opened the file meanwhile finds, once it
        // has the lock, that the path names another file or none, and tries again.
        ::unlink(QFile::encodeName(lockPath(m_identifier)).constData());
        ::close(m_lock);
        m_lock = -1;
    }
}

bool VQX3SingleInstance::tryLock(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int descriptor = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (descriptor < 0) {
            return false;
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            ::close(descriptor);
            return false;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(descriptor, &held) == 0 && ::stat(name.constData(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            // Who holds it, in the lines an earlier version's lock file has (process id,
            // program, host): such a version started beside this one then finds it held.
            // The lock itself needs nothing on the disk, so the start does not wait for the
            // disk to write it.
            const QByteArray holder = QByteArray::number(qint64(::getpid())) + '\n' +
                                      QFile::encodeName(QCoreApplication::applicationName()) + '\n' +
                                      QSysInfo::machineHostName().toUtf8() + '\n';
            if (::ftruncate(descriptor, 0) == 0) {
                [[maybe_unused]] const ssize_t written = ::write(descriptor, holder.constData(), size_t(holder.size()));
            }
            m_lock = descriptor;
            return true;
        }
        // The instance that held it removed it meanwhile: lock the file the path names now.
        ::close(descriptor);
    }
    return false;
}

QString VQX3SingleInstance::lockPath(const QString& identifier) {
    const QFileInfo socket(URLEventCenter::socketPath(identifier));
    return socket.dir().filePath(socket.completeBaseName() + QStringLiteral(".lock"));
}

bool VQX3SingleInstance::isFirst() const { return m_lock >= 0; }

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
    if (tryLock(path)) {
        return Outcome::First;
    }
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
        if (tryLock(path)) {
            return Outcome::First;
        }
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
