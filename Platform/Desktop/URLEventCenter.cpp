#include "URLEventCenter.h"

#include "Platform/Foundation/SharedInstances.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

URLEventCenter::URLEventCenter() = default;
URLEventCenter::~URLEventCenter() = default;

URLEventCenter& URLEventCenter::shared() {
    static SharedSlot<std::unique_ptr<URLEventCenter>> slot;
    return *slot.made([] { return std::make_unique<URLEventCenter>(); });
}

void URLEventCenter::setHandler(Handler handler) { m_handler = std::move(handler); }

void URLEventCenter::post(const QString& urlText) {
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

bool URLEventCenter::forward(const QString& identifier, const QStringList& urlTexts, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath(identifier));
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    QByteArray bytes;
    for (const QString& text : urlTexts) {
        QString line = text;
        line.remove(QLatin1Char('\n'));
        bytes += line.toUtf8() + '\n';
    }
    socket.write(bytes);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMs)) {
            return false;
        }
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(timeoutMs);
    }
    return true;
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
            post(text);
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
            post(text);
        }
    }
    socket->setProperty("pending", pending);
}
