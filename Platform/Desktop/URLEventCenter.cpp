#include "URLEventCenter.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/SharedInstances.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

URLEventCenter::URLEventCenter() = default;
URLEventCenter::~URLEventCenter() = default;

URLEventCenter& URLEventCenter::shared() {
    static SharedSlot<std::unique_ptr<URLEventCenter>> slot;
    return *slot.made([] { return std::make_unique<URLEventCenter>(); });
}

void URLEventCenter::setHandler(Handler handler) { m_handler = std::move(handler); }

void URLEventCenter::setShowHandler(ShowHandler handler) { m_showHandler = std::move(handler); }

namespace {
const QString ShowRequestWord = QStringLiteral("!show");
} // namespace

QString URLEventCenter::showRequest(const QString& activationToken) {
    if (activationToken.isEmpty()) {
        return ShowRequestWord;
    }
    return ShowRequestWord + QLatin1Char(' ') + QString::fromLatin1(QUrl::toPercentEncoding(activationToken));
}

void URLEventCenter::receive(const QString& line) {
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
    if (urlText.size() > MaximumLength || urlText.toUtf8().size() > MaximumLength) {
        qWarning("[URLEventCenter] Ignoring a link of %lld characters", static_cast<long long>(urlText.size()));
        return;
    }
    if (m_handler) {
        m_handler(urlText);
    }
}

QString URLEventCenter::socketPath(const QString& identifier) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        return QDir(runtime).filePath(identifier + QStringLiteral(".urls"));
    }
    return QDir(QDir::tempPath()).filePath(QStringLiteral("%1-%2.urls").arg(identifier).arg(getuid()));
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
    QObject::connect(socket, &QLocalSocket::connected, socket, [socket, bytes, written] {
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
    socket->connectToServer(socketPath(identifier));
}

bool URLEventCenter::listen(const QString& identifier, QString* error) {
    close();
    const QString path = socketPath(identifier);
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
