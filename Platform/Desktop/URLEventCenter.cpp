#include "URLEventCenter.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/SharedInstances.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <QHash>

#include <mutex>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

URLEventCenter::URLEventCenter() = default;
URLEventCenter::~URLEventCenter() = default;

URLEventCenter& URLEventCenter::shared() {
    static SharedSlot<std::unique_ptr<URLEventCenter>> slot;
    return *slot.made([] { return std::make_unique<URLEventCenter>(); });
}

void URLEventCenter::setHandler(Handler handler) { m_handler = std::move(handler); }

void URLEventCenter::setShowHandler(ShowHandler handler) { m_showHandler = std::move(handler); }

void URLEventCenter::setRefusalHandler(RefusalHandler handler) {
    m_refusalHandler = std::move(handler);
    if (m_refusalHandler) {
        for (const qsizetype length : std::exchange(m_refusedEarlier, {})) {
            m_refusalHandler(length);
        }
    }
}

void URLEventCenter::refuse(qsizetype length) {
    qWarning("[URLEventCenter] Refusing a link of %lld bytes, longer than %lld", static_cast<long long>(length),
             static_cast<long long>(MaximumLength));
    if (m_refusalHandler) {
        m_refusalHandler(length);
    } else {
        m_refusedEarlier.append(length);
    }
}

namespace {
const QString ShowRequestWord = QStringLiteral("!show");
const QString RefusedLinkWord = QStringLiteral("!refused");
} // namespace

QString URLEventCenter::showRequest(const QString& activationToken) {
    if (activationToken.isEmpty()) {
        return ShowRequestWord;
    }
    return ShowRequestWord + QLatin1Char(' ') + QString::fromLatin1(QUrl::toPercentEncoding(activationToken));
}

QString URLEventCenter::refusedLinkNotice(qsizetype length) {
    return RefusedLinkWord + QLatin1Char(' ') + QString::number(length);
}

QStringList URLEventCenter::forwardedTexts(const QStringList& urlTexts) {
    QStringList texts;
    for (const QString& text : urlTexts) {
        const qsizetype length = text.toUtf8().size();
        texts.append(length > MaximumLength ? refusedLinkNotice(length) : text);
    }
    return texts;
}

void URLEventCenter::receive(const QString& line) {
    if (line.startsWith(RefusedLinkWord + QLatin1Char(' '))) {
        bool ok = false;
        const qsizetype length = line.mid(RefusedLinkWord.size() + 1).toLongLong(&ok);
        if (ok && length > MaximumLength) {
            refuse(length);
        }
        return;
    }
    if (line == ShowRequestWord || line.startsWith(ShowRequestWord + QLatin1Char(' '))) {
        if (m_showHandler) {
            m_showHandler(QUrl::fromPercentEncoding(line.mid(ShowRequestWord.size() + 1).toLatin1()));
        }
        return;
    }
    post(line);
}

void URLEventCenter::post(const QString& urlText) {
    // Whatever way a link came (a later start, the program's own arguments), a longer
    // one than a connection may send is no link of ours.
    if (const qsizetype length = urlText.toUtf8().size(); length > MaximumLength) {
        refuse(length);
        return;
    }
    if (m_handler) {
        m_handler(urlText);
    }
}

namespace {
// A folder only this user can enter: a real folder (no link), the user's, mode 0700.
bool isPrivateFolder(const QByteArray& path, bool followLink) {
    struct stat info {};
    if ((followLink ? ::stat(path.constData(), &info) : ::lstat(path.constData(), &info)) != 0) {
        return false;
    }
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 07777) == 0700;
}

// The socket file is the user's own: another user's socket is never spoken to.
bool isOwnSocket(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode) &&
           info.st_uid == geteuid();
}
} // namespace

QString URLEventCenter::runtimeFolder(const QString& identifier) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QByteArray name = QFile::encodeName(runtime);
        struct stat info {};
        if (::stat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid()) {
            // The user's own folder with a wider mode is narrowed, as Qt does with it.
            if ((info.st_mode & 07777) != 0700 && ::chmod(name.constData(), 0700) != 0) {
                qWarning("[URLEventCenter] The runtime folder %s cannot be made private", name.constData());
            } else {
                return runtime;
            }
        }
    }
    static std::mutex mutex;
    static QHash<QString, QString> ownFolders; // the fresh folders, once made
    const std::lock_guard guard(mutex);
    if (const auto found = ownFolders.constFind(identifier); found != ownFolders.cend()) {
        return *found;
    }
    const QString shared = QDir(QDir::tempPath()).filePath(QStringLiteral("%1-%2").arg(identifier).arg(getuid()));
    const QByteArray name = QFile::encodeName(shared);
    if (::mkdir(name.constData(), 0700) == 0) {
        ::chmod(name.constData(), 0700); // whatever the umask left
    }
    if (isPrivateFolder(name, false)) {
        return shared;
    }
    // Someone else holds that name: every start of this user agrees on a folder in the
    // user's own cache instead, so that a later start still finds the running one.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty()) {
        const QString own = QDir(cache).filePath(identifier + QStringLiteral("-run"));
        const QByteArray ownName = QFile::encodeName(own);
        QDir().mkpath(cache);
        if (::mkdir(ownName.constData(), 0700) == 0) {
            ::chmod(ownName.constData(), 0700);
        }
        // A socket's path has to fit the address the system gives it.
        const qsizetype socketLength = ownName.size() + 1 + QFile::encodeName(identifier).size() + 5;
        if (isPrivateFolder(ownName, false) && socketLength < qsizetype(sizeof(sockaddr_un::sun_path))) {
            qWarning("[URLEventCenter] %s is not a private folder of this user; using %s", name.constData(),
                     ownName.constData());
            ownFolders.insert(identifier, own);
            return own;
        }
    }
    QByteArray pattern = name + "-XXXXXX";
    QString fresh;
    if (::mkdtemp(pattern.data())) {
        fresh = QFile::decodeName(pattern);
    }
    qWarning("[URLEventCenter] %s is not a private folder of this user; using %s: links cannot be handed over "
             "between starts this time",
             name.constData(), fresh.isEmpty() ? "none" : pattern.constData());
    ownFolders.insert(identifier, fresh);
    return fresh;
}

QString URLEventCenter::socketPath(const QString& identifier) {
    const QString folder = runtimeFolder(identifier);
    if (folder.isEmpty()) {
        return {};
    }
    return QDir(folder).filePath(identifier + QStringLiteral(".urls"));
}

bool URLEventCenter::peerIsOwnUser(qintptr socketDescriptor) {
    struct ucred peer {};
    socklen_t size = sizeof(peer);
    if (socketDescriptor < 0 || ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        size != sizeof(peer)) {
        return false;
    }
    return peer.uid == geteuid();
}

void URLEventCenter::forward(const QString& identifier, const QStringList& urlTexts,
                             std::function<void(bool)> completion, int timeoutMs) {
    QByteArray bytes;
    for (const QString& text : urlTexts) {
        QString line = text;
        line.remove(QLatin1Char('\n'));
        bytes += line.toUtf8() + '\n';
    }
    auto* socket = new QLocalSocket;
    auto* timer = new QTimer(socket);
    auto written = std::make_shared<bool>(false);
    auto finished = std::make_shared<bool>(false);
    // Answers once: true only when every byte went out before the socket closed.
    auto finish = [socket, written, finished, completion = std::move(completion)] {
        if (*finished) {
            return;
        }
        *finished = true;
        const bool forwarded = *written;
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
        dispatchMain([completion, forwarded] {
            if (completion) {
                completion(forwarded);
            }
        });
    };
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, socket, [finish, written] {
        *written = false;
        finish();
    });
    QObject::connect(socket, &QLocalSocket::connected, socket, [socket, bytes, written, finish] {
        if (!peerIsOwnUser(socket->socketDescriptor())) {
            qWarning("[URLEventCenter] The program's socket is served by another user: nothing is handed to it");
            finish();
            return;
        }
        if (bytes.isEmpty()) {
            // A start without links: reaching the running instance is all there is to do.
            *written = true;
            socket->disconnectFromServer();
            return;
        }
        socket->write(bytes);
    });
    QObject::connect(socket, &QLocalSocket::bytesWritten, socket, [socket, written] {
        if (socket->bytesToWrite() == 0) {
            *written = true;
            socket->disconnectFromServer();
        }
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, finish);
    QObject::connect(socket, &QLocalSocket::errorOccurred, socket, finish);
    timer->start(timeoutMs);
    const QString path = socketPath(identifier);
    if (!isOwnSocket(path)) {
        // None there, or another user's: this start hands nothing to it.
        QTimer::singleShot(0, socket, finish);
        return;
    }
    socket->connectToServer(path);
}

bool URLEventCenter::listen(const QString& identifier, QString* error) {
    close();
    const QString path = socketPath(identifier);
    if (path.isEmpty()) {
        if (error) {
            *error = QStringLiteral("No private runtime folder");
        }
        return false;
    }
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        // A socket left by a program that ended without closing it.
        QLocalServer::removeServer(path);
        if (!server->listen(path)) {
            if (error) {
                *error = server->errorString();
            }
            return false;
        }
    }
    connect(server.get(), &QLocalServer::newConnection, this, &URLEventCenter::onNewConnection);
    m_server = std::move(server);
    return true;
}

bool URLEventCenter::isListening() const { return m_server && m_server->isListening(); }

void URLEventCenter::close() {
    if (m_server) {
        m_server->close();
        m_server.reset();
    }
}

void URLEventCenter::onNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        if (!peerIsOwnUser(socket->socketDescriptor())) {
            // Another user's process: it is dropped before a byte of it is read.
            qWarning("[URLEventCenter] Dropping a connection of another user");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket, false); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            onReadyRead(socket, true);
            socket->deleteLater();
        });
        onReadyRead(socket, socket->state() != QLocalSocket::ConnectedState);
    }
}

void URLEventCenter::onReadyRead(QLocalSocket* socket, bool finished) {
    if (!socket->isOpen()) {
        return; // cut off
    }
    QByteArray pending = socket->property("pending").toByteArray() + socket->readAll();
    qsizetype newline;
    while ((newline = pending.indexOf('\n')) >= 0) {
        const QString text = QString::fromUtf8(pending.left(newline)).trimmed();
        pending.remove(0, newline + 1);
        if (!text.isEmpty()) {
            receive(text);
        }
    }
    if (pending.size() > MaximumLength) {
        socket->setProperty("pending", QByteArray());
        socket->abort();
        refuse(pending.size());
        return;
    }
    if (finished) {
        const QString text = QString::fromUtf8(pending).trimmed();
        pending.clear();
        if (!text.isEmpty()) {
            receive(text);
        }
    }
    socket->setProperty("pending", pending);
}
