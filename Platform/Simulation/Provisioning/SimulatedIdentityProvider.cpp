/*
 * Runs a small HTTPS server that shows a login form, checks the submitted name and password, and
 * redirects with a random code or token. start opens the listener, and serve then collects the
 * bytes of each connection until a whole request is there and passes it to answer, which picks the
 * response by method and path. Each connection carries one request and is closed after its
 * response. The form carries the requested response type in a hidden field, so no state is kept
 * between showing the page and receiving the login.
 */
#include "SimulatedIdentityProvider.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QUrlQuery>

namespace {

QByteArray identityProviderLoginPage(const QString& error, bool token) {
    QString page =
        QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Sign in</title></head><body>"
                       "<h1>Sign in</h1>%1"
                       "<form id=\"login\" method=\"post\" action=\"/oauth/login\">"
                       "<input type=\"hidden\" name=\"response_type\" value=\"%2\">"
                       "<label>User <input id=\"user\" name=\"user\"></label>"
                       "<label>Password <input id=\"password\" name=\"password\" type=\"password\"></label>"
                       "<button id=\"signin\" type=\"submit\">Sign in</button></form></body></html>");
    // Both values go in through a single arg call, so a %2 inside the error text is not taken for
    // a placeholder. The text is escaped first because it becomes part of the HTML.
    page = page.arg(error.isEmpty() ? QString() : QStringLiteral("<p id=\"error\">%1</p>").arg(error.toHtmlEscaped()),
                    token ? QStringLiteral("token") : QStringLiteral("code"));
    return page.toUtf8();
}

QByteArray identityProviderResponse(const QByteArray& status, const QByteArray& body,
                                    const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
    QByteArray response = "HTTP/1.1 " + status + "\r\nConnection: close\r\nCache-Control: no-store\r\n";
    for (const auto& [name, value] : headers) {
        response += name + ": " + value + "\r\n";
    }
    // The length counts the bytes of the encoded body, not characters; the browser relies on it to
    // know where the page ends.
    response += "Content-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
                "\r\n\r\n" + body;
    return response;
}

} // namespace

SimulatedIdentityProvider::SimulatedIdentityProvider(QSslCertificate certificate, QSslKey key, QObject* parent)
    : QObject(parent), m_certificate(std::move(certificate)), m_key(std::move(key)) {}

SimulatedIdentityProvider::~SimulatedIdentityProvider() = default;

bool SimulatedIdentityProvider::start() {
    // The server is a child of this object and is deleted with it.
    m_server = new QSslServer(this);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(m_certificate);
    configuration.setPrivateKey(m_key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(configuration);
    connect(m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied each time.
        while (auto* socket = qobject_cast<QSslSocket*>(m_server->nextPendingConnection())) {
            serve(socket);
        }
    });
    // Port 0 lets the system choose a free port. The addresses built from port() are therefore
    // usable only after start has succeeded.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 SimulatedIdentityProvider::port() const { return m_server ? m_server->serverPort() : 0; }

QUrl SimulatedIdentityProvider::authorizeUrl(bool tokenResponse) const {
    QUrl url(QStringLiteral("https://127.0.0.1:%1/oauth/authorize").arg(port()));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("response_type"),
                       tokenResponse ? QStringLiteral("token") : QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("redirect_uri"), redirectUrl().toString());
    url.setQuery(query);
    return url;
}

QUrl SimulatedIdentityProvider::redirectUrl() const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1/oauth/").arg(port()));
}

void SimulatedIdentityProvider::serve(QSslSocket* socket) {
    connect(socket, &QSslSocket::readyRead, this, [this, socket] {
        // A request may arrive in several pieces, so the bytes are kept per socket between calls.
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        // Without a Content-Length header the body counts as empty, which suits a GET.
        int length = 0;
        for (const QByteArray& line : buffer.left(headerEnd).split('\n')) {
            if (line.toLower().startsWith("content-length:")) {
                // The header name with its colon is 15 characters long; trimming removes the space
                // before the number and the carriage return left by the split.
                length = line.mid(15).trimmed().toInt();
            }
        }
        // The 4 is the blank line after the headers. With headerEnd 120 and a length of 30, the
        // request is complete at 154 bytes.
        if (buffer.size() < headerEnd + 4 + length) {
            return;
        }
        // The copy has to come before the removal, since buffer refers to the entry that is
        // removed.
        const QByteArray request = buffer;
        m_buffers.remove(socket);
        answer(socket, request);
    });
    // Dropping the buffer here also covers a client that leaves in the middle of a request;
    // otherwise its bytes would stay under a deleted socket's address.
    connect(socket, &QSslSocket::disconnected, socket, [this, socket] {
        m_buffers.remove(socket);
        socket->deleteLater();
    });
}

void SimulatedIdentityProvider::answer(QSslSocket* socket, const QByteArray& request) {
    // Counts each complete request, including those answered with 404.
    ++m_requests;
    const int headerEnd = request.indexOf("\r\n\r\n");
    const QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
    const QByteArray method = first.value(0);
    const QUrl target(QString::fromLatin1(first.value(1)));
    QByteArray response;
    if (method == "GET" && target.path() == QLatin1String("/oauth/authorize")) {
        const bool token = QUrlQuery(target).queryItemValue(QStringLiteral("response_type")) == QLatin1String("token");
        response = identityProviderResponse("200 OK", identityProviderLoginPage(QString(), token));
    } else if (method == "POST" && target.path() == QLatin1String("/oauth/login")) {
        // Form encoding writes a space as a plus sign. The replacement comes before
        // percent-decoding, so a real plus, sent as %2B, survives in a password.
        const QUrlQuery form(QString::fromUtf8(request.mid(headerEnd + 4)).replace(QLatin1Char('+'), QLatin1Char(' ')));
        const QString user = form.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded);
        const QString password = form.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded);
        const bool token = form.queryItemValue(QStringLiteral("response_type")) == QLatin1String("token");
        // An unknown user and a wrong password give the same page, and the response type is passed
        // on so that the next attempt still ends in the requested kind of result.
        if (!m_users.contains(user) || m_users.value(user) != password) {
            response = identityProviderResponse(
                "200 OK", identityProviderLoginPage(QStringLiteral("The user name or password is wrong."), token));
        } else {
            m_lastResult = QString::number(QRandomGenerator::global()->generate64(), 16);
            // The handler runs before the redirect is written, so whoever records the code knows
            // it before the browser can present it.
            if (m_issued) {
                m_issued(m_lastResult, user);
            }
            // A code travels in the query and reaches the redirect address's server; a token sits
            // in the fragment, which browsers do not send.
            const QString location = redirectUrl().toString() +
                                     (token ? QStringLiteral("#access_token=") : QStringLiteral("?code=")) +
                                     m_lastResult;
            response = identityProviderResponse("302 Found", QByteArray(), {{"Location", location.toUtf8()}});
        }
    } else if (target.path() == QLatin1String("/oauth/")) {
        m_redirectLoaded = true;
        response = identityProviderResponse("200 OK", "<html><body>Signed in</body></html>");
    } else {
        response = identityProviderResponse("404 Not Found", "<html><body>Not found</body></html>");
    }
    socket->write(response);
    // The socket closes only after the pending response bytes have been written.
    socket->disconnectFromHost();
}
