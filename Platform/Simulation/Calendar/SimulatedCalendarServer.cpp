/*
 * Runs an HTTPS server on the local machine that answers Exchange Web Services and Autodiscover
 * requests from calendars, meetings, settings items and apps held in memory. Bytes from a socket
 * collect in readFrom, which cuts out whole requests; handle applies redirects, accounts, queued
 * failures and delays; answer then picks the method that builds the XML, and write sends it. A
 * GetStreamingEvents request instead turns its connection into a long-lived stream, fed by
 * keep-alives and meeting changes and sent as timed chunks. Clients can connect only after listen,
 * and a stream opens only for a subscription id that subscribe has recorded.
 */
#include "SimulatedCalendarServer.h"

#include <algorithm>
#include <limits>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// State of one client connection. It is shared between the server's list, the socket's signal
// handlers and delayed answers, so it can outlive the socket; that is why the socket is a QPointer
// and is tested for null before late writes.
struct SimulatedCalendarConnection {
    QPointer<QSslSocket> socket;
    // Bytes received but not yet consumed. It may hold part of a request or several requests at
    // once; readFrom removes each request as soon as it is complete.
    QByteArray buffer;
    // True from openStream until the stream is closed or cut. The socket can stay connected after
    // this turns false, so the two are tested together.
    bool streaming = false;
    // The id the client named in GetStreamingEvents; it is repeated in each notification so that
    // the client can match it to its subscription.
    QString subscriptionId;
    // When the last piece written to the stream goes out; pieces never overtake.
    qint64 lastPieceAt = 0;
    // The stream's keep-alive (restarted by every document it sends) and the end of the
    // connection time-out it asked for; both belong to the socket.
    QPointer<QTimer> keepAlive;
    QPointer<QTimer> lifetime;
};

namespace {

const QString SimulatedCalendarSoap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString SimulatedCalendarTypes = QStringLiteral("http://schemas.microsoft.com/exchange/services/2006/types");
const QString SimulatedCalendarMessages =
    QStringLiteral("http://schemas.microsoft.com/exchange/services/2006/messages");
const QString SimulatedCalendarAutodiscover = QStringLiteral("http://schemas.microsoft.com/exchange/2010/Autodiscover");

// Writes a document again with other prefixes for its namespaces (an empty prefix makes
// that namespace the default one), as servers of other releases spell their answers.
// Every element of the document must be in one of the given namespaces.
QByteArray SimulatedCalendarRespell(const QByteArray& document, const QList<std::pair<QString, QString>>& prefixes) {
    QXmlStreamReader reader(document);
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.writeStartDocument();
    bool root = true;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // The writer attaches namespace declarations made before a start element to the
            // element that comes next, so all of them land on the root and its descendants can use
            // the prefixes without declaring them again.
            if (root) {
                for (const auto& [uri, prefix] : prefixes) {
                    if (prefix.isEmpty()) {
                        writer.writeDefaultNamespace(uri);
                    } else {
                        writer.writeNamespace(uri, prefix);
                    }
                }
                root = false;
            }
            // The element is written by namespace and local name, and the writer looks up the
            // prefix declared for that namespace. With the messages namespace mapped to M,
            // m:GetItemResponse comes out as M:GetItemResponse.
            writer.writeStartElement(reader.namespaceUri().toString(), reader.name().toString());
            // The reader handles namespace declarations apart from ordinary attributes, so the old
            // xmlns entries are not in this list and are not copied next to the new ones.
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                writer.writeAttribute(attribute);
            }
            break;
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            writer.writeCharacters(reader.text().toString());
            break;
        default:
            break;
        }
    }
    writer.writeEndDocument();
    // A document that does not parse goes back unchanged, not as the part that was rewritten
    // before the error.
    return reader.hasError() ? document : bytes;
}

// The elements of a request, flattened: what the answers need to read.
struct SimulatedCalendarElement {
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
};

// A parsed request body. Elements are looked up by local name alone, without regard to prefix,
// namespace or depth, so a client may spell its prefixes as it likes.
struct SimulatedCalendarRequest {
    QString operation;
    // Elements in the order of their start tags, including those of the envelope and its header.
    QList<SimulatedCalendarElement> elements;
    bool wellFormed = false;

    static SimulatedCalendarRequest read(const QByteArray& body) {
        SimulatedCalendarRequest request;
        QXmlStreamReader reader(body);
        bool inBody = false;
        // Indexes of the elements not yet closed, innermost last. Indexes are kept instead of
        // pointers because appending to the list may move its elements.
        QList<int> open;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement()) {
                // This test comes before the one that sets inBody, so Body itself is not taken for
                // the operation; the first element after it is. For Envelope, Body, FindItem the
                // operation becomes FindItem.
                if (inBody && request.operation.isEmpty()) {
                    request.operation = reader.name().toString();
                }
                if (reader.name() == QLatin1String("Body")) {
                    inBody = true;
                }
                request.elements.append({reader.name().toString(), reader.attributes(), {}});
                open.append(int(request.elements.size()) - 1);
            } else if (reader.isCharacters() && !open.isEmpty()) {
                // Text goes to the innermost open element only. For <a>x<b>y</b>z</a>, a collects
                // "xz" and b collects "y".
                request.elements[open.last()].text += reader.text();
            } else if (reader.isEndElement() && !open.isEmpty()) {
                open.removeLast();
            }
        }
        // A parse error also ends the loop, so elements may hold just the part before the error.
        // An empty body counts as an error too, which leaves the request not well formed.
        request.wellFormed = !reader.hasError();
        return request;
    }
    // The pointers refer into this request's own list and are valid only while the request exists
    // and its elements are unchanged.
    QList<const SimulatedCalendarElement*> all(const QString& name) const {
        QList<const SimulatedCalendarElement*> found;
        for (const auto& element : elements) {
            if (element.name == name) {
                found.append(&element);
            }
        }
        return found;
    }
    // Takes the first element of that name in document order. A missing element and an empty one
    // both give an empty string.
    QString text(const QString& name) const {
        const auto found = all(name);
        return found.isEmpty() ? QString() : found.first()->text.trimmed();
    }
    // Reads from the first element of that name only; if that one lacks the attribute, later
    // elements are not tried and the result is empty.
    QString attribute(const QString& name, const QString& attribute) const {
        const auto found = all(name);
        return found.isEmpty() ? QString() : found.first()->attributes.value(attribute).toString();
    }
};

// An EWS answer: envelope, the version header, and the body the caller writes.
class SimulatedCalendarAnswer {
public:
    // Writes everything up to the open Body element, so the caller starts directly with the
    // response. An empty version leaves out the Version attribute while the other version
    // attributes stay.
    SimulatedCalendarAnswer(const QString& version, const QString& envelopePrefix = QStringLiteral("s"))
        : m_writer(&m_bytes), m_prefix(envelopePrefix) {
        m_writer.writeStartDocument();
        m_writer.writeStartElement(m_prefix + QStringLiteral(":Envelope"));
        m_writer.writeAttribute(QStringLiteral("xmlns:") + m_prefix, SimulatedCalendarSoap);
        m_writer.writeStartElement(m_prefix + QStringLiteral(":Header"));
        // An empty element takes the attributes written right after it and needs no end of its
        // own. The writeEndElement further down therefore closes Header.
        m_writer.writeEmptyElement(QStringLiteral("h:ServerVersionInfo"));
        m_writer.writeAttribute(QStringLiteral("xmlns:h"), SimulatedCalendarTypes);
        m_writer.writeAttribute(QStringLiteral("MajorVersion"), QStringLiteral("15"));
        m_writer.writeAttribute(QStringLiteral("MinorVersion"), QStringLiteral("0"));
        if (!version.isEmpty()) {
            m_writer.writeAttribute(QStringLiteral("Version"), version);
        }
        m_writer.writeEndElement();
        m_writer.writeStartElement(m_prefix + QStringLiteral(":Body"));
    }
    QXmlStreamWriter& writer() { return m_writer; }
    void begin(const QString& name) { m_writer.writeStartElement(name); }
    void end() { m_writer.writeEndElement(); }
    void text(const QString& name, const QString& value) { m_writer.writeTextElement(name, value); }
    // Leaves two elements open, the response and its ResponseMessages, so that several messages
    // can follow each other. The m and t prefixes are declared here; an answer that does not go
    // through this method must declare the ones it uses itself.
    void beginResponse(const QString& name) {
        m_writer.writeStartElement(QStringLiteral("m:") + name);
        m_writer.writeAttribute(QStringLiteral("xmlns:m"), SimulatedCalendarMessages);
        m_writer.writeAttribute(QStringLiteral("xmlns:t"), SimulatedCalendarTypes);
        m_writer.writeStartElement(QStringLiteral("m:ResponseMessages"));
    }
    // Leaves the message element open for its content. Any code but NoError makes the message an
    // Error and adds a MessageText, which has to come before ResponseCode. A caller that writes
    // several messages must close each one with end().
    void beginMessage(const QString& name, const QString& code) {
        m_writer.writeStartElement(QStringLiteral("m:") + name);
        m_writer.writeAttribute(QStringLiteral("ResponseClass"),
                                code == QLatin1String("NoError") ? QStringLiteral("Success") : QStringLiteral("Error"));
        if (code != QLatin1String("NoError")) {
            m_writer.writeTextElement(QStringLiteral("m:MessageText"), QStringLiteral("The request failed: ") + code);
        }
        m_writer.writeTextElement(QStringLiteral("m:ResponseCode"), code);
    }
    // Writes an element that is already complete, so no end() belongs to it; an extra one would
    // close the element around it.
    void id(const QString& name, const QString& id, const QString& changeKey) {
        m_writer.writeEmptyElement(name);
        m_writer.writeAttribute(QStringLiteral("Id"), id);
        m_writer.writeAttribute(QStringLiteral("ChangeKey"), changeKey);
    }
    // Ending the document closes all elements still open. Callers rely on this and often return
    // without matching each begin with an end. Nothing may be written to the answer afterwards.
    QByteArray finish() {
        m_writer.writeEndDocument();
        return m_bytes;
    }

private:
    // Declared before m_writer because members are constructed in this order and the writer is
    // given the address of this array.
    QByteArray m_bytes;
    QXmlStreamWriter m_writer;
    QString m_prefix;
};

// A stream's timer ends; it may be the one whose time-out is running.
void SimulatedCalendarStopTimer(QPointer<QTimer>& timer) {
    if (timer) {
        timer->stop();
        timer->deleteLater();
        timer = nullptr;
    }
}

// Converts to UTC before formatting, because the Z is a quoted literal and would otherwise be put
// behind a local time. A time of 10:30 at two hours ahead of UTC becomes 08:30:00Z. Fractions of a
// second are dropped.
QString SimulatedCalendarDate(const QDateTime& date) {
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

// Writes one person as the given element with a nested Mailbox. The response type stands beside
// the Mailbox, not in it, and is written for attendees but not for the organizer.
void SimulatedCalendarWriteMailbox(SimulatedCalendarAnswer& answer, const QString& element,
                                   const SimulatedCalendarServer::Attendee& person, bool withResponse) {
    answer.begin(element);
    answer.begin(QStringLiteral("t:Mailbox"));
    answer.text(QStringLiteral("t:Name"), person.name);
    answer.text(QStringLiteral("t:EmailAddress"), person.email);
    answer.text(QStringLiteral("t:RoutingType"), QStringLiteral("SMTP"));
    answer.end();
    if (withResponse) {
        answer.text(QStringLiteral("t:ResponseType"), person.response);
    }
    answer.end();
}

} // namespace

SimulatedCalendarServer::SimulatedCalendarServer(QObject* parent) : QObject(parent) {}

SimulatedCalendarServer::~SimulatedCalendarServer() {
    // Loops over a copy because aborting a socket emits disconnected, whose handler removes the
    // connection from m_connections. Doing this in the destructor body means that list still
    // exists when the handler runs.
    const auto connections = m_connections;
    for (const auto& connection : connections) {
        if (connection->socket) {
            connection->socket->abort();
        }
    }
}

// Returns whether the port could be opened. The address is the loopback one, so other machines
// cannot connect. Port 0 lets the system choose a free port, which port() then reports. The
// certificates are kept so that restart can use them again.
bool SimulatedCalendarServer::listen(quint16 port, const SimulatedCalendarCertificates& certificates) {
    m_certificates = certificates;
    auto server = new QSslServer(this);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificates.certificate);
    configuration.setPrivateKey(certificates.privateKey);
    // Clients are not asked for a certificate of their own; they identify themselves by user name
    // and password in handle.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    server->setSslConfiguration(configuration);
    server->setHandshakeTimeout(5000);
    m_server = server;
    QObject::connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        // Takes all waiting connections, since more than one may be queued by the time the handler
        // runs. The cast holds because a QSslServer queues QSslSocket objects.
        while (QTcpSocket* pending = m_server->nextPendingConnection()) {
            incoming(static_cast<QSslSocket*>(pending));
        }
    });
    return m_server->listen(QHostAddress::LocalHost, port);
}

// While the server is stopped this gives the last port used, so URLs built in the meantime still
// point to where restart will listen.
quint16 SimulatedCalendarServer::port() const { return m_server ? m_server->serverPort() : m_stoppedPort; }

// Takes the server off the network as an outage would: no new connections, and existing ones are
// aborted without a closing message. Meetings, accounts and subscriptions are not touched, so a
// subscription id handed out earlier is still known after restart.
void SimulatedCalendarServer::stop() {
    if (!m_server) {
        return;
    }
    // Read before close, because a closed server no longer reports its port.
    m_stoppedPort = m_server->serverPort();
    m_server->close();
    m_server->deleteLater();
    m_server = nullptr;
    const auto connections = m_connections; // an abort takes the connection out of the list
    for (const auto& connection : connections) {
        if (connection->socket) {
            connection->socket->abort();
        }
    }
    m_connections.clear();
}

// Listens on the same port with the same certificates, so clients can reconnect to the address
// they already have. Does nothing and reports success if a server object exists.
bool SimulatedCalendarServer::restart() {
    if (m_server) {
        return true;
    }
    return listen(m_stoppedPort, m_certificates);
}

// Built from the current port, so with a port chosen by the system it is meaningful only after
// listen. The host is the caller's choice and is not checked against the address listened on.
QUrl SimulatedCalendarServer::URL(const QString& path, const QString& host) const {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPort(port());
    url.setPath(path);
    return url;
}

// The first account added switches authorization on; with no accounts, handle lets each request
// through. Adding a name again replaces its password.
void SimulatedCalendarServer::addAccount(const QString& username, const QString& password) {
    m_accounts.insert(username, password);
}

// The first calendar becomes the main one even without the flag, so getFolder has something to
// return. A later calendar added with the flag takes over that role.
void SimulatedCalendarServer::addCalendar(const Calendar& calendar, bool main) {
    m_calendars.append(calendar);
    if (main || m_mainCalendar.isEmpty()) {
        m_mainCalendar = calendar.id;
    }
}

// Adds a meeting silently, as initial content. createMeeting does the same but also tells the open
// streams.
void SimulatedCalendarServer::addMeeting(const Meeting& meeting) { m_meetings.append(meeting); }

// One counter serves meetings and settings items alike, so a key is not handed out twice, but the
// keys of a single item need not be consecutive.
QString SimulatedCalendarServer::nextChangeKey() { return QStringLiteral("CK%1").arg(++m_changeCounter); }

// The callback changes the stored meeting in place and must not add or remove meetings, since that
// could move the one it was given. The new change key is set after the callback and before the
// notification, so the event carries the key a client will find when it fetches the item. Returns
// false, without calling back, for an unknown id.
bool SimulatedCalendarServer::modifyMeeting(const QString& id, const std::function<void(Meeting&)>& change) {
    for (Meeting& meeting : m_meetings) {
        if (meeting.id == id) {
            change(meeting);
            meeting.changeKey = nextChangeKey();
            notifyStreams({{QStringLiteral("ModifiedEvent"), meeting}});
            return true;
        }
    }
    return false;
}

// The meeting keeps the id and change key the caller gave it; neither is generated here.
void SimulatedCalendarServer::createMeeting(const Meeting& meeting) {
    m_meetings.append(meeting);
    notifyStreams({{QStringLiteral("CreatedEvent"), meeting}});
}

bool SimulatedCalendarServer::deleteMeeting(const QString& id) {
    for (qsizetype index = 0; index < m_meetings.size(); ++index) {
        if (m_meetings[index].id == id) {
            // Taken out of the list before the streams are told, so a client reacting to the event
            // gets ErrorItemNotFound. The copy still supplies the id, change key and calendar for
            // the event.
            const Meeting gone = m_meetings.takeAt(index);
            notifyStreams({{QStringLiteral("DeletedEvent"), gone}});
            return true;
        }
    }
    return false;
}

// Returns a copy, so changing the result does not alter the server; modifyMeeting is the way to do
// that.
std::optional<SimulatedCalendarServer::Meeting> SimulatedCalendarServer::meeting(const QString& id) const {
    for (const Meeting& meeting : m_meetings) {
        if (meeting.id == id) {
            return meeting;
        }
    }
    return std::nullopt;
}

void SimulatedCalendarServer::setAutodiscoverAnswer(const QString& path, const AutodiscoverAnswer& answer) {
    m_autodiscover.insert(path, answer);
}

// A redirect applies to its path whatever the method, and is answered before accounts are checked,
// so it works without credentials.
void SimulatedCalendarServer::setHttpRedirect(const QString& path, const QUrl& target, int status) {
    m_httpRedirects.insert(path, {target, status});
}

// Failures queue up per operation and each one is used for a single request. With two queued for
// GetItem, the first two GetItem requests fail in that order and the third is answered normally.
// An empty operation name matches requests whose operation could not be read.
void SimulatedCalendarServer::failNext(const QString& operation, const Failure& failure) {
    m_failures[operation].append(failure);
}

// Stays in force for all later requests of the operation until it is set again; 0 removes the
// wait.
void SimulatedCalendarServer::setDelay(const QString& operation, int milliseconds) {
    m_delays.insert(operation, milliseconds);
}

// A stream that has been closed no longer counts, even if its socket is still connected.
int SimulatedCalendarServer::openStreamCount() const {
    int count = 0;
    for (const auto& connection : m_connections) {
        count += connection->streaming && connection->socket ? 1 : 0;
    }
    return count;
}

void SimulatedCalendarServer::incoming(QSslSocket* socket) {
    auto connection = std::make_shared<SimulatedCalendarConnection>();
    connection->socket = socket;
    // Turns off the joining of small packets, so that short stream chunks leave when their timer
    // fires instead of waiting for more data.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_connections.append(connection);
    QObject::connect(socket, &QSslSocket::readyRead, this, [this, connection] { readFrom(connection); });
    // Removal from the list stops notifications to this connection. The socket is deleted later
    // and not at once, because it is the sender of the signal being handled.
    QObject::connect(socket, &QSslSocket::disconnected, this, [this, connection] {
        m_connections.removeAll(connection);
        if (connection->socket) {
            connection->socket->deleteLater();
        }
    });
    QObject::connect(socket, &QSslSocket::sslErrors, socket, [](const QList<QSslError>&) {});
}

// Called whenever bytes arrive, which need not match request boundaries. The loop handles all
// complete requests in the buffer and leaves an incomplete rest for the next call.
void SimulatedCalendarServer::readFrom(const std::shared_ptr<SimulatedCalendarConnection>& connection) {
    connection->buffer += connection->socket->readAll();
    while (true) {
        const qsizetype headerEnd = connection->buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        const QList<QByteArray> lines = connection->buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        // Names are stored in lower case because HTTP header names are not case-sensitive; the
        // lookups use lower case as well. If a header is repeated, the last one replaces the
        // earlier ones.
        QHash<QByteArray, QByteArray> headers;
        for (qsizetype index = 1; index < lines.size(); ++index) {
            const qsizetype colon = lines[index].indexOf(':');
            if (colon > 0) {
                headers.insert(lines[index].left(colon).trimmed().toLower(), lines[index].mid(colon + 1).trimmed());
            }
        }
        // Only Content-Length marks the extent of a body; without it the request is taken to have
        // none.
        const qsizetype length = headers.value("content-length", "0").toLongLong();
        // The 4 is the length of the blank line's "\r\n\r\n". With headerEnd at 120 and a length
        // of 30, the request is complete at 154 bytes.
        if (connection->buffer.size() < headerEnd + 4 + length) {
            return;
        }
        const QByteArray body = connection->buffer.mid(headerEnd + 4, length);
        // Removed before the request is handled, so the buffer already starts at the next request
        // and this one cannot be handled twice.
        connection->buffer.remove(0, headerEnd + 4 + length);
        // Taking only the path drops a query string, so redirects, documents and Autodiscover
        // answers are matched by path alone. The value() calls give empty strings for a request
        // line with too few words.
        handle(connection, requestLine.value(0), QUrl(QString::fromLatin1(requestLine.value(1))).path(), headers, body);
    }
}

// The order of the checks matters. Redirects and stored documents are served without credentials;
// a request refused with 401 is not counted and does not use up a queued failure; a queued failure
// goes out at once, before any delay is applied.
void SimulatedCalendarServer::handle(const std::shared_ptr<SimulatedCalendarConnection>& connection,
                                     const QByteArray& method, const QString& path,
                                     const QHash<QByteArray, QByteArray>& headers, const QByteArray& body) {
    // Records each request, including those redirected or refused, unlike the counts and bodies
    // further down, which hold only requests that got past the accounts.
    m_paths.append(path);
    if (const auto redirect = m_httpRedirects.constFind(path); redirect != m_httpRedirects.constEnd()) {
        write(connection, redirect->second, {}, {{"Location", redirect->first.toEncoded()}});
        return;
    }
    if (method == "GET" && m_documents.contains(path)) {
        write(connection, 200, m_documents.value(path), {{"Content-Type", "text/xml"}});
        return;
    }
    if (!m_accounts.isEmpty()) {
        const QByteArray authorization = headers.value("authorization");
        bool authorized = false;
        if (authorization.startsWith("Basic ")) {
            // The 6 skips "Basic " with its space. The split is at the first colon, so a password
            // may contain colons: "ann:a:b" gives user ann and password a:b.
            const QByteArray decoded = QByteArray::fromBase64(authorization.mid(6));
            const qsizetype colon = decoded.indexOf(':');
            const QString user = QString::fromUtf8(decoded.left(colon));
            const QString password = QString::fromUtf8(decoded.mid(colon + 1));
            // A missing colon gives -1 and an empty user name gives 0, so colon > 0 refuses both.
            authorized = colon > 0 && m_accounts.contains(user) && m_accounts.value(user) == password;
            if (authorized) {
                m_lastUser = user;
            }
        }
        if (!authorized) {
            QList<std::pair<QByteArray, QByteArray>> refusal;
            // Each challenge gets its own WWW-Authenticate header, in list order, so a client can
            // choose among the schemes offered.
            for (const QByteArray& challenge : std::as_const(m_challenges)) {
                refusal.append(std::pair<QByteArray, QByteArray>("WWW-Authenticate", challenge));
            }
            refusal.append(std::pair<QByteArray, QByteArray>("Content-Type", "text/html"));
            write(connection, 401, "<html><body>401 Unauthorized</body></html>", refusal);
            return;
        }
    }
    const SimulatedCalendarRequest request = SimulatedCalendarRequest::read(body);
    // A request that is not a POST or whose XML is broken gets an empty operation. It is still
    // counted and its body kept, under the empty name, and answer turns it into a 400.
    const QString operation = method == "POST" && request.wellFormed ? request.operation : QString();
    ++m_requestCounts[operation];
    m_bodies[operation].append(body);
    if (auto failures = m_failures.find(operation); failures != m_failures.end() && !failures->isEmpty()) {
        const Failure failure = failures->takeFirst();
        // A failure with an HTTP status is sent as a bare HTTP error with its own body. Without
        // one it becomes a response message carrying the failure's response code, sent with status
        // 500.
        if (failure.httpStatus > 0) {
            write(connection, failure.httpStatus, failure.body, {{"Content-Type", "text/html"}});
            return;
        }
        SimulatedCalendarAnswer answer(m_serverVersion);
        answer.beginResponse(operation + QStringLiteral("Response"));
        answer.beginMessage(operation + QStringLiteral("ResponseMessage"), failure.responseCode);
        write(connection, 500, answer.finish(), {{"Content-Type", "text/xml; charset=utf-8"}});
        return;
    }
    const int delay = m_delays.value(operation);
    if (delay > 0) {
        QPointer<SimulatedCalendarServer> guard(this);
        // The timer has the server as its context, so a pending answer is dropped when the server
        // is destroyed. The lambda holds its own copies of the request data, because the caller's
        // references are gone by the time it runs.
        QTimer::singleShot(delay, this,
                           [this, connection, operation, path, body] { answer(connection, operation, path, body); });
        return;
    }
    answer(connection, operation, path, body);
}

// The operation is the name of the first element in the request's Body, which is why Autodiscover
// appears with its full message name. The order of the branches matters where mailboxAnswer and a
// later branch know the same operation.
void SimulatedCalendarServer::answer(const std::shared_ptr<SimulatedCalendarConnection>& connection,
                                     const QString& operation, const QString& path, const QByteArray& body) {
    const QList<std::pair<QByteArray, QByteArray>> xml{{"Content-Type", "text/xml; charset=utf-8"}};
    if (operation == QLatin1String("GetUserSettingsRequestMessage")) {
        write(connection, 200, autodiscoverAnswer(path, body), xml);
    } else if (operation == QLatin1String("GetFolder")) {
        write(connection, 200, getFolder(body), xml);
    } else if (operation == QLatin1String("FindFolder")) {
        write(connection, 200, findFolder(), xml);
    } else if (operation == QLatin1String("FindItem")) {
        // mailboxAnswer has to come before GetItem. It claims a GetItem that asks for an extended
        // property, meaning a settings item, and returns empty for other GetItem requests, which
        // then reach getItem as meetings. The call also carries out changes such as UpdateItem, so
        // it must run just once per request.
        write(connection, 200, findItem(body), xml);
    } else if (const QByteArray mailbox = mailboxAnswer(operation, body); !mailbox.isEmpty()) {
        write(connection, 200, mailbox, xml);
    } else if (operation == QLatin1String("GetItem")) {
        write(connection, 200, getItem(body), xml);
    } else if (operation == QLatin1String("Subscribe")) {
        write(connection, 200, subscribe(body), xml);
    } else if (operation == QLatin1String("GetStreamingEvents")) {
        const SimulatedCalendarRequest request = SimulatedCalendarRequest::read(body);
        connection->subscriptionId = request.text(QStringLiteral("SubscriptionId"));
        // An unknown subscription is reported inside a normal 200 answer with a Content-Length,
        // and the connection does not become a stream.
        if (!m_subscriptions.contains(connection->subscriptionId)) {
            SimulatedCalendarAnswer answer(m_serverVersion);
            answer.beginResponse(QStringLiteral("GetStreamingEventsResponse"));
            answer.beginMessage(QStringLiteral("GetStreamingEventsResponseMessage"),
                                QStringLiteral("ErrorSubscriptionNotFound"));
            write(connection, 200, answer.finish(), xml);
            return;
        }
        // A missing or unreadable time-out becomes 0, which openStream raises to its minimum of 1.
        openStream(connection, request.text(QStringLiteral("ConnectionTimeout")).toInt());
    } else if (!operation.isEmpty()) {
        write(connection, 200, simpleAnswer(operation), xml);
    } else {
        write(connection, 400, "<html><body>400 Bad Request</body></html>", {{"Content-Type", "text/html"}});
    }
}

// Sends one complete answer. Content-Length is added here, so callers must not pass it; it also
// tells the client where the body ends, which lets the connection stay open for further requests.
void SimulatedCalendarServer::write(const std::shared_ptr<SimulatedCalendarConnection>& connection, int status,
                                    const QByteArray& body, const QList<std::pair<QByteArray, QByteArray>>& headers) {
    // A delayed answer can come due after its client has gone and the socket was deleted.
    if (!connection->socket) {
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + (status < 400 ? " OK" : " Error") + "\r\n";
    for (const auto& [name, value] : headers) {
        head += name + ": " + value + "\r\n";
    }
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    connection->socket->write(head + body);
}

void SimulatedCalendarServer::writeStreamDocument(const std::shared_ptr<SimulatedCalendarConnection>& connection,
                                                  const QByteArray& document) {
    QList<QByteArray> pieces;
    qsizetype at = 0;
    // Cuts the document at the configured sizes and sends what remains as a last piece. With sizes
    // 10 and 200, a document of 1000 bytes gives pieces of 10, 200 and 790 bytes. The cuts ignore
    // the XML, so a client has to join pieces before parsing. Sizes must be positive, since an
    // empty piece would be written as the zero-length chunk that ends an HTTP body.
    for (const int size : std::as_const(m_chunkSizes)) {
        if (at >= document.size()) {
            break;
        }
        pieces.append(document.mid(at, size));
        at += size;
    }
    if (at < document.size()) {
        pieces.append(document.mid(at));
    }
    if (connection->keepAlive) {
        connection->keepAlive->start(); // the stream is not idle
    }
    // Each piece is its own HTTP chunk, sent a little after the one before.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int index = 0; index < pieces.size(); ++index) {
        // A chunk starts with its size in hexadecimal, so a piece of 790 bytes is announced as
        // 316. The size counts the piece without the line break behind it.
        const QByteArray chunk = QByteArray::number(pieces[index].size(), 16) + "\r\n" + pieces[index] + "\r\n";
        // A guarded copy, so a piece whose socket is deleted before its time comes is dropped.
        QPointer<QSslSocket> socket = connection->socket;
        // Pieces are 15 ms apart, also across documents. If the last piece is due at T+30 and a
        // new document arrives at T+5, its first piece is due at T+45 and waits 40 ms. On an idle
        // stream the current time is the larger value, so the first piece is due at once.
        connection->lastPieceAt = std::max(now, connection->lastPieceAt + 15);
        QTimer::singleShot(int(connection->lastPieceAt - now), this, [socket, chunk] {
            if (socket) {
                socket->write(chunk);
                // Pushes the piece out now, so that it is not collected with the next one into a
                // single write.
                socket->flush();
            }
        });
    }
}

// Each open stream gets one document holding all the events, whichever calendar they belong to. It
// is built anew per connection because the subscription id differs. Writing only schedules pieces,
// so m_connections does not change during the loop.
void SimulatedCalendarServer::notifyStreams(const QList<std::pair<QString, Meeting>>& events) {
    for (const auto& connection : std::as_const(m_connections)) {
        if (!connection->streaming || !connection->socket) {
            continue;
        }
        SimulatedCalendarAnswer answer(m_serverVersion, QStringLiteral("soap11"));
        answer.beginResponse(QStringLiteral("GetStreamingEventsResponse"));
        answer.beginMessage(QStringLiteral("GetStreamingEventsResponseMessage"), QStringLiteral("NoError"));
        answer.begin(QStringLiteral("m:Notifications"));
        answer.begin(QStringLiteral("m:Notification"));
        answer.text(QStringLiteral("t:SubscriptionId"), connection->subscriptionId);
        for (const auto& [kind, meeting] : events) {
            answer.begin(QStringLiteral("t:") + kind);
            answer.text(QStringLiteral("t:TimeStamp"), SimulatedCalendarDate(QDateTime::currentDateTimeUtc()));
            answer.id(QStringLiteral("t:ItemId"), meeting.id, meeting.changeKey);
            answer.id(QStringLiteral("t:ParentFolderId"), meeting.calendarId, QStringLiteral("FCK"));
            answer.end();
        }
        // The two ends close Notification and Notifications, so that ConnectionStatus lands beside
        // them in the response message.
        answer.end();
        answer.end();
        answer.text(QStringLiteral("m:ConnectionStatus"), QStringLiteral("OK"));
        writeStreamDocument(connection, answer.finish());
    }
}

// The subscription id must be set on the connection beforehand. The HTTP head goes out at once
// without a Content-Length; the body is an open-ended run of chunks holding one complete XML
// document after another.
void SimulatedCalendarServer::openStream(const std::shared_ptr<SimulatedCalendarConnection>& connection,
                                         int connectionTimeoutMinutes) {
    connection->streaming = true;
    connection->socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\n"
                              "Transfer-Encoding: chunked\r\n\r\n");
    // Whole-second timers fire on the second, as the program's own do, so that the
    // server's keep-alives and closings share their wake-ups.
    const auto timerType = [](int milliseconds) {
        // For example, 30000 ms gets the very coarse timer, while 1500 ms or 50 ms gets the
        // precise one, since rounding to seconds would distort such short or uneven times.
        return milliseconds >= 1000 && milliseconds % 1000 == 0 ? Qt::VeryCoarseTimer : Qt::PreciseTimer;
    };
    // An interval of 0 or less gives a stream without keep-alives. The timer is not started here:
    // the first status document at the end of this method starts it through writeStreamDocument,
    // so the connection's field must be set before then.
    if (m_keepAliveMs > 0) {
        auto* keepAlive = new QTimer(connection->socket);
        keepAlive->setInterval(m_keepAliveMs);
        keepAlive->setTimerType(timerType(m_keepAliveMs));
        // A weak reference, so that the timer's handler does not by itself keep the connection
        // alive.
        std::weak_ptr<SimulatedCalendarConnection> weak = connection;
        QObject::connect(keepAlive, &QTimer::timeout, this, [this, weak] {
            if (const auto stream = weak.lock(); stream && stream->streaming) {
                ++m_keepAlives;
                writeStreamDocument(stream, streamStatusDocument(QStringLiteral("OK")));
            }
        });
        connection->keepAlive = keepAlive;
    }
    // The server ends the stream when the connection time-out asked for runs out (between
    // 1 and 30 minutes).
    const qint64 lifetimeMs = qint64(std::clamp(connectionTimeoutMinutes, 1, 30)) * m_streamMinuteMs;
    auto* lifetime = new QTimer(connection->socket);
    lifetime->setSingleShot(true);
    // The product is computed in 64 bits and capped, because a timer interval is an int.
    lifetime->setInterval(int(std::min<qint64>(lifetimeMs, std::numeric_limits<int>::max())));
    lifetime->setTimerType(timerType(lifetime->interval()));
    std::weak_ptr<SimulatedCalendarConnection> weak = connection;
    QObject::connect(lifetime, &QTimer::timeout, this, [this, weak] {
        if (const auto stream = weak.lock(); stream && stream->streaming && stream->socket) {
            closeStream(stream);
        }
    });
    connection->lifetime = lifetime;
    lifetime->start();
    // The first document tells the client at once that the stream is up, and it starts the
    // keep-alive timer.
    writeStreamDocument(connection, streamStatusDocument(QStringLiteral("OK")));
}

// Serves both as a keep-alive, with status OK, and as the last document of a stream, with status
// Closed. It holds no notifications.
QByteArray SimulatedCalendarServer::streamStatusDocument(const QString& status) const {
    SimulatedCalendarAnswer answer(m_serverVersion, QStringLiteral("soap11"));
    answer.beginResponse(QStringLiteral("GetStreamingEventsResponse"));
    answer.beginMessage(QStringLiteral("GetStreamingEventsResponseMessage"), QStringLiteral("NoError"));
    answer.text(QStringLiteral("m:ConnectionStatus"), status);
    return answer.finish();
}

// Ends a stream in an orderly way and leaves the socket connected. It does not use
// writeStreamDocument, so the closing document goes out whole, however chunk sizes are set.
void SimulatedCalendarServer::closeStream(const std::shared_ptr<SimulatedCalendarConnection>& connection) {
    const QByteArray document = streamStatusDocument(QStringLiteral("Closed"));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Queued behind the pieces already scheduled, so the closing document cannot cut into one
    // still being sent.
    connection->lastPieceAt = std::max(now, connection->lastPieceAt + 15);
    QPointer<QSslSocket> socket = connection->socket;
    QTimer::singleShot(int(connection->lastPieceAt - now), this, [socket, document] {
        if (socket) {
            // The document and the zero-length chunk that ends the HTTP body go out in one write.
            socket->write(QByteArray::number(document.size(), 16) + "\r\n" + document + "\r\n0\r\n\r\n");
        }
    });
    // Cleared at once, although the closing document is still to be sent; otherwise a meeting
    // change in between could schedule pieces behind the end of the body.
    connection->streaming = false;
    SimulatedCalendarStopTimer(connection->keepAlive);
    SimulatedCalendarStopTimer(connection->lifetime);
}

void SimulatedCalendarServer::closeStreams() {
    // No copy of the list is needed here, since closeStream leaves the connections in it.
    for (const auto& connection : std::as_const(m_connections)) {
        if (connection->streaming && connection->socket) {
            closeStream(connection);
        }
    }
}

// Stops only the keep-alives. The streams stay open, still deliver meeting events and still end at
// their time-out. Because the timer pointers are cleared, later documents do not start the
// keep-alives again.
void SimulatedCalendarServer::silenceStreams() {
    for (const auto& connection : std::as_const(m_connections)) {
        SimulatedCalendarStopTimer(connection->keepAlive);
    }
}

// Breaks the streams as a lost connection would: the client gets neither a Closed status nor the
// final chunk. Connections that are not streaming are left alone.
void SimulatedCalendarServer::cutStreams() {
    const auto connections = m_connections; // an abort takes the connection out of the list
    for (const auto& connection : connections) {
        if (connection->streaming && connection->socket) {
            connection->streaming = false;
            connection->socket->abort();
        }
    }
}

QByteArray SimulatedCalendarServer::autodiscoverAnswer(const QString& path, const QByteArray& body) const {
    const SimulatedCalendarRequest request = SimulatedCalendarRequest::read(body);
    AutodiscoverAnswer settings = m_autodiscover.value(path);
    // A path without a configured answer starts from a default one and is given this server's own
    // services URL.
    if (!m_autodiscover.contains(path)) {
        settings.externalURL = servicesURL();
    }
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("s:Envelope"));
    writer.writeAttribute(QStringLiteral("xmlns:s"), SimulatedCalendarSoap);
    writer.writeAttribute(QStringLiteral("xmlns:a"), QStringLiteral("http://www.w3.org/2005/08/addressing"));
    writer.writeStartElement(QStringLiteral("s:Header"));
    writer.writeTextElement(QStringLiteral("a:Action"),
                            QStringLiteral("http://schemas.microsoft.com/exchange/2010/Autodiscover/Autodiscover/"
                                           "GetUserSettingsResponse"));
    writer.writeStartElement(QStringLiteral("h:ServerVersionInfo"));
    writer.writeAttribute(QStringLiteral("xmlns:h"), SimulatedCalendarAutodiscover);
    writer.writeTextElement(QStringLiteral("h:MajorVersion"), QStringLiteral("15"));
    if (!settings.version.isEmpty()) {
        writer.writeTextElement(QStringLiteral("h:Version"), settings.version);
    }
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeStartElement(QStringLiteral("s:Body"));
    writer.writeStartElement(QStringLiteral("GetUserSettingsResponseMessage"));
    // Declared right after the start element, the default namespace applies to that element too,
    // so the unprefixed elements below all belong to Autodiscover.
    writer.writeDefaultNamespace(SimulatedCalendarAutodiscover);
    writer.writeStartElement(QStringLiteral("Response"));
    // This code is about the request as a whole and is NoError in each case; the outcome for the
    // user follows in UserResponse.
    writer.writeTextElement(QStringLiteral("ErrorCode"), QStringLiteral("NoError"));
    writer.writeTextElement(QStringLiteral("ErrorMessage"), QString());
    writer.writeStartElement(QStringLiteral("UserResponses"));
    writer.writeStartElement(QStringLiteral("UserResponse"));
    // For an Error answer, target holds the error code itself. For the two redirects it holds the
    // URL or address to go to, which is written as RedirectTarget below.
    const QString code = settings.kind == AutodiscoverAnswer::RedirectUrl       ? QStringLiteral("RedirectUrl")
                         : settings.kind == AutodiscoverAnswer::RedirectAddress ? QStringLiteral("RedirectAddress")
                         : settings.kind == AutodiscoverAnswer::Error           ? settings.target
                                                                                : QStringLiteral("NoError");
    writer.writeTextElement(QStringLiteral("ErrorCode"), code);
    writer.writeTextElement(QStringLiteral("ErrorMessage"), QString());
    writer.writeTextElement(QStringLiteral("RedirectTarget"),
                            settings.kind == AutodiscoverAnswer::Settings ? QString() : settings.target);
    if (settings.kind == AutodiscoverAnswer::Settings) {
        writer.writeStartElement(QStringLiteral("UserSettings"));
        const QList<std::pair<QString, QUrl>> values{{QStringLiteral("InternalEwsUrl"), settings.internalURL},
                                                     {QStringLiteral("ExternalEwsUrl"), settings.externalURL}};
        for (const auto& [name, value] : values) {
            // A URL that is not set is left out as a whole setting, so a client sees it as absent
            // and not as an empty value.
            if (value.isEmpty()) {
                continue;
            }
            writer.writeStartElement(QStringLiteral("UserSetting"));
            writer.writeTextElement(QStringLiteral("Name"), name);
            writer.writeTextElement(QStringLiteral("Value"), value.toString());
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    Q_UNUSED(request);
    writer.writeEndDocument();
    return bytes;
}

// Returns the main calendar whatever folder was asked for. Without a calendar that matches
// m_mainCalendar the answer is ErrorFolderNotFound.
QByteArray SimulatedCalendarServer::getFolder(const QByteArray& body) const {
    Q_UNUSED(body);
    SimulatedCalendarAnswer answer(m_serverVersion);
    answer.beginResponse(QStringLiteral("GetFolderResponse"));
    for (const Calendar& calendar : m_calendars) {
        if (calendar.id != m_mainCalendar) {
            continue;
        }
        answer.beginMessage(QStringLiteral("GetFolderResponseMessage"), QStringLiteral("NoError"));
        answer.begin(QStringLiteral("m:Folders"));
        answer.begin(QStringLiteral("t:CalendarFolder"));
        answer.id(QStringLiteral("t:FolderId"), calendar.id, calendar.changeKey);
        answer.text(QStringLiteral("t:DisplayName"), calendar.name);
        answer.end();
        answer.end();
        answer.end();
        return answer.finish();
    }
    answer.beginMessage(QStringLiteral("GetFolderResponseMessage"), QStringLiteral("ErrorFolderNotFound"));
    return answer.finish();
}

// Lists all calendars in one answer, without regard to paging or filters in the request.
QByteArray SimulatedCalendarServer::findFolder() const {
    SimulatedCalendarAnswer answer(m_serverVersion);
    answer.beginResponse(QStringLiteral("FindFolderResponse"));
    answer.beginMessage(QStringLiteral("FindFolderResponseMessage"), QStringLiteral("NoError"));
    answer.begin(QStringLiteral("m:RootFolder"));
    // Attributes have to be written straight after begin, before any child element or text.
    answer.writer().writeAttribute(QStringLiteral("TotalItemsInView"), QString::number(m_calendars.size()));
    answer.begin(QStringLiteral("t:Folders"));
    for (const Calendar& calendar : m_calendars) {
        answer.begin(QStringLiteral("t:CalendarFolder"));
        answer.id(QStringLiteral("t:FolderId"), calendar.id, calendar.changeKey);
        answer.text(QStringLiteral("t:DisplayName"), calendar.name);
        answer.end();
    }
    // Messages in the default namespace, the envelope and types under other prefixes.
    return SimulatedCalendarRespell(answer.finish(), {{SimulatedCalendarSoap, QStringLiteral("soap")},
                                                      {SimulatedCalendarMessages, QString()},
                                                      {SimulatedCalendarTypes, QStringLiteral("typ")}});
}

QByteArray SimulatedCalendarServer::findItem(const QByteArray& body) const {
    const SimulatedCalendarRequest request = SimulatedCalendarRequest::read(body);
    SimulatedCalendarAnswer answer(m_serverVersion);
    answer.beginResponse(QStringLiteral("FindItemResponse"));
    // An Associated search lists settings items instead of meetings, across all folders. The
    // constant in the request's restriction is compared with the item class; without one, all
    // items are listed. Only id and class are given, and the property itself comes from GetItem.
    if (request.attribute(QStringLiteral("FindItem"), QStringLiteral("Traversal")) == QLatin1String("Associated")) {
        const QString wanted = request.attribute(QStringLiteral("Constant"), QStringLiteral("Value"));
        answer.beginMessage(QStringLiteral("FindItemResponseMessage"), QStringLiteral("NoError"));
        answer.begin(QStringLiteral("m:RootFolder"));
        answer.begin(QStringLiteral("t:Items"));
        for (const SettingsItem& item : m_settingsItems) {
            if (wanted.isEmpty() || item.itemClass == wanted) {
                answer.begin(QStringLiteral("t:Message"));
                answer.id(QStringLiteral("t:ItemId"), item.id, item.changeKey);
                answer.text(QStringLiteral("t:ItemClass"), item.itemClass);
                answer.end();
            }
        }
        return answer.finish();
    }
    const QDateTime start = QDateTime::fromString(
        request.attribute(QStringLiteral("CalendarView"), QStringLiteral("StartDate")), Qt::ISODate);
    const QDateTime end = QDateTime::fromString(
        request.attribute(QStringLiteral("CalendarView"), QStringLiteral("EndDate")), Qt::ISODate);
    const int maximum = request.attribute(QStringLiteral("CalendarView"), QStringLiteral("MaxEntriesReturned")).toInt();
    // Each FolderId gets its own response message, in the order of the request, so a client can
    // match them by position. A folder without meetings gets a message with no items.
    for (const SimulatedCalendarElement* folder : request.all(QStringLiteral("FolderId"))) {
        const QString folderId = folder->attributes.value(QStringLiteral("Id")).toString();
        QList<const Meeting*> inView;
        for (const Meeting& meeting : m_meetings) {
            // A meeting is in view if it overlaps the range, with touching edges left out. For
            // 09:00 to 17:00, a meeting from 08:30 to 09:30 is in, while 08:00 to 09:00 and 17:00
            // to 18:00 are out. A missing or unreadable date leaves that side open.
            if (meeting.calendarId == folderId && !(start.isValid() && meeting.end <= start) &&
                !(end.isValid() && meeting.start >= end)) {
                inView.append(&meeting);
            }
        }
        // Sorted before the cut, so that a limit keeps the earliest meetings. Meetings with the
        // same start stay in the order in which they were added, which keeps answers repeatable.
        std::stable_sort(inView.begin(), inView.end(),
                         [](const Meeting* a, const Meeting* b) { return a->start < b->start; });
        // A limit of 0, or none in the request, means no limit. With 5 meetings and a limit of 3,
        // the answer holds the first 3, says 3 for TotalItemsInView and false for
        // IncludesLastItemInRange, which tells the client to ask again.
        const bool all = maximum <= 0 || inView.size() <= maximum;
        if (!all) {
            inView = inView.mid(0, maximum);
        }
        answer.beginMessage(QStringLiteral("FindItemResponseMessage"), QStringLiteral("NoError"));
        answer.begin(QStringLiteral("m:RootFolder"));
        answer.writer().writeAttribute(QStringLiteral("TotalItemsInView"), QString::number(inView.size()));
        answer.writer().writeAttribute(QStringLiteral("IncludesLastItemInRange"),
                                       all ? QStringLiteral("true") : QStringLiteral("false"));
        answer.begin(QStringLiteral("t:Items"));
        for (const Meeting* meeting : inView) {
            answer.begin(QStringLiteral("t:CalendarItem"));
            answer.id(QStringLiteral("t:ItemId"), meeting->id, meeting->changeKey);
            answer.text(QStringLiteral("t:Start"),
                        meeting->start.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")));
            answer.end();
        }
        // Closes Items, RootFolder and the message, so that the next folder's message starts
        // directly below ResponseMessages.
        answer.end();
        answer.end();
        answer.end();
    }
    return answer.finish();
}

QByteArray SimulatedCalendarServer::getItem(const QByteArray& body) const {
    const SimulatedCalendarRequest request = SimulatedCalendarRequest::read(body);
    SimulatedCalendarAnswer answer(m_serverVersion);
    answer.beginResponse(QStringLiteral("GetItemResponse"));
    // Answers each id in the order asked. An unknown id gives an error message in its place and
    // does not stop the others, so the number of messages equals the number of ids.
    for (const SimulatedCalendarElement* item : request.all(QStringLiteral("ItemId"))) {
        const QString id = item->attributes.value(QStringLiteral("Id")).toString();
        const std::optional<Meeting> found = meeting(id);
        if (!found) {
            answer.beginMessage(QStringLiteral("GetItemResponseMessage"), QStringLiteral("ErrorItemNotFound"));
            answer.end();
            continue;
        }
        answer.beginMessage(QStringLiteral("GetItemResponseMessage"), QStringLiteral("NoError"));
        answer.begin(QStringLiteral("m:Items"));
        answer.begin(QStringLiteral("t:CalendarItem"));
        answer.id(QStringLiteral("t:ItemId"), found->id, found->changeKey);
        answer.id(QStringLiteral("t:ParentFolderId"), found->calendarId, QStringLiteral("FCK"));
        answer.text(QStringLiteral("t:Subject"), found->subject);
        // Written through the writer because text() has no way to add the BodyType attribute.
        answer.begin(QStringLiteral("t:Body"));
        answer.writer().writeAttribute(QStringLiteral("BodyType"), QStringLiteral("Text"));
        answer.writer().writeCharacters(found->body);
        answer.end();
        answer.text(QStringLiteral("t:Start"), SimulatedCalendarDate(found->start));
        answer.text(QStringLiteral("t:End"), SimulatedCalendarDate(found->end));
        answer.text(QStringLiteral("t:IsAllDayEvent"),
                    found->allDay ? QStringLiteral("true") : QStringLiteral("false"));
        answer.text(QStringLiteral("t:IsCancelled"),
                    found->cancelled ? QStringLiteral("true") : QStringLiteral("false"));
        answer.text(QStringLiteral("t:Location"), found->location);
        answer.text(QStringLiteral("t:CalendarItemType"), found->type);
        SimulatedCalendarWriteMailbox(answer, QStringLiteral("t:Organizer"), found->organizer, false);
        for (const auto& [element, people] : {std::pair{QStringLiteral("t:RequiredAttendees"), found->required},
                                              std::pair{QStringLiteral("t:OptionalAttendees"), found->optional}}) {
            // An empty attendee list is left out altogether instead of being written as an empty
            // element.
            if (people.isEmpty()) {
                continue;
            }
            answer.begin(element);
            for (const Attendee& person : people) {
                SimulatedCalendarWriteMailbox(answer, QStringLiteral("t:Attendee"), person, true);
            }
            answer.end();
        }
        answer.end();
        answer.end();
        answer.end();
    }
    // Upper-case prefixes of the server's own choosing.
    return SimulatedCalendarRespell(answer.finish(), {{SimulatedCalendarSoap, QStringLiteral("S")},
                                                      {SimulatedCalendarMessages, QStringLiteral("M")},
                                                      {SimulatedCalendarTypes, QStringLiteral("T")}});
}

QByteArray SimulatedCalendarServer::subscribe(const QByteArray& body) {
    Q_UNUSED(body);
    // The number comes from the size of the set, so ids stay unique only as long as none is
    // removed from it. The first one is subscription-1.
    const QString id = QStringLiteral("subscription-%1").arg(m_subscriptions.size() + 1);
    m_subscriptions.insert(id);
    SimulatedCalendarAnswer answer(m_serverVersion);
    answer.beginResponse(QStringLiteral("SubscribeResponse"));
    answer.beginMessage(QStringLiteral("SubscribeResponseMessage"), QStringLiteral("NoError"));
    answer.text(QStringLiteral("m:SubscriptionId"), id);
    return answer.finish();
}

QByteArray SimulatedCalendarServer::simpleAnswer(const QString& operation) const {
    SimulatedCalendarAnswer answer(m_serverVersion);
    if (operation == QLatin1String("InstallApp") || operation == QLatin1String("UninstallApp")) {
        answer.begin(QStringLiteral("m:") + operation + QStringLiteral("Response"));
        answer.writer().writeAttribute(QStringLiteral("xmlns:m"), SimulatedCalendarMessages);
        answer.writer().writeAttribute(QStringLiteral("ResponseClass"), QStringLiteral("Success"));
        answer.text(QStringLiteral("m:ResponseCode"), QStringLiteral("NoError"));
        return answer.finish();
    }
    if (operation == QLatin1String("CreateItem")) {
        answer.beginResponse(QStringLiteral("CreateItemResponse"));
        answer.beginMessage(QStringLiteral("CreateItemResponseMessage"), QStringLiteral("NoError"));
        answer.begin(QStringLiteral("m:Items"));
        answer.begin(QStringLiteral("t:Message"));
        answer.id(QStringLiteral("t:ItemId"), QStringLiteral("settings-item"), QStringLiteral("CK1"));
        return answer.finish();
    }
    // Any other operation is acknowledged as successful without changing anything, with element
    // names derived from its own. Unsubscribe, for instance, gives UnsubscribeResponse and
    // UnsubscribeResponseMessage, and its subscription stays known.
    answer.beginResponse(operation + QStringLiteral("Response"));
    answer.beginMessage(operation + QStringLiteral("ResponseMessage"), QStringLiteral("NoError"));
    return answer.finish();
}

// Ids come from a running counter and not from the list size, so the id of a deleted item is not
// used again. Returns the id under which the item can be read, updated or deleted.
QString SimulatedCalendarServer::addSettingsItem(const QString& itemClass, const QByteArray& property) {
    SettingsItem item;
    item.id = QStringLiteral("settings-item-%1").arg(++m_itemCounter);
    item.changeKey = nextChangeKey();
    item.itemClass = itemClass;
    item.property = property;
    m_settingsItems.append(item);
    return item.id;
}

// Reads the first Id, Version and DisplayName of the manifest in document order; later elements of
// the same names are ignored. Returns false and leaves the installed apps as they were if the XML
// is broken or the id or version is missing. A missing display name is accepted.
bool SimulatedCalendarServer::installApp(const QByteArray& manifest) {
    QXmlStreamReader reader(manifest);
    InstalledApp app;
    app.manifest = manifest;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement()) {
            continue;
        }
        if (reader.name() == QLatin1String("Id") && app.id.isEmpty()) {
            app.id = reader.readElementText().trimmed();
        } else if (reader.name() == QLatin1String("Version") && app.version.isEmpty()) {
            app.version = reader.readElementText().trimmed();
        } else if (reader.name() == QLatin1String("DisplayName") && app.displayName.isEmpty()) {
            // The name is in the DefaultValue attribute and not in the element's text, unlike the
            // id and the version.
            app.displayName = reader.attributes().value(QStringLiteral("DefaultValue")).toString();
        }
    }
    if (reader.hasError() || app.id.isEmpty() || app.version.isEmpty()) {
        return false;
    }
    // Installing an id again replaces the earlier app, whatever the two versions are, so there is
    // at most one app per id.
    m_apps.removeIf([&](const InstalledApp& installed) { return installed.id == app.id; });
    m_apps.append(app);
    return true;
}

// The answers of the mail add-in operations on the mailbox; empty for other operations.
QByteArray SimulatedCalendarServer::mailboxAnswer(const QString& operation, const QByteArray& body) {
    const SimulatedCalendarRequest request = SimulatedCalendarRequest::read(body);
    const QString itemId = request.attribute(QStringLiteral("ItemId"), QStringLiteral("Id"));
    // Looks up the settings item named by the first ItemId, or the end of the list if there is
    // none. Adding or removing items makes this iterator invalid, so it must not be used after
    // either.
    const auto found = std::find_if(m_settingsItems.begin(), m_settingsItems.end(),
                                    [&](const SettingsItem& item) { return item.id == itemId; });
    SimulatedCalendarAnswer answer(m_serverVersion);
    auto simpleMessage = [&](const QString& name, bool ok) {
        answer.beginResponse(name + QStringLiteral("Response"));
        answer.beginMessage(name + QStringLiteral("ResponseMessage"),
                            ok ? QStringLiteral("NoError") : QStringLiteral("ErrorItemNotFound"));
        return answer.finish();
    };
    if (operation == QLatin1String("CreateItem")) {
        QByteArray property;
        // A Value whose text is exactly 4 is passed over. Of the others, the last one, decoded
        // from Base64, becomes the item's property.
        for (const SimulatedCalendarElement* value : request.all(QStringLiteral("Value"))) {
            const QByteArray decoded = QByteArray::fromBase64(value->text.trimmed().toLatin1());
            if (value->text.trimmed() != QLatin1String("4")) {
                property = decoded;
            }
        }
        const QString id = addSettingsItem(request.text(QStringLiteral("ItemClass")), property);
        answer.beginResponse(QStringLiteral("CreateItemResponse"));
        answer.beginMessage(QStringLiteral("CreateItemResponseMessage"), QStringLiteral("NoError"));
        answer.begin(QStringLiteral("m:Items"));
        answer.begin(QStringLiteral("t:Message"));
        answer.id(QStringLiteral("t:ItemId"), id, m_settingsItems.last().changeKey);
        return answer.finish();
    }
    // Without an ExtendedFieldURI the request is for a meeting; it falls through to the empty
    // result, and answer passes it on to getItem.
    if (operation == QLatin1String("GetItem") && !request.all(QStringLiteral("ExtendedFieldURI")).isEmpty()) {
        answer.beginResponse(QStringLiteral("GetItemResponse"));
        if (found == m_settingsItems.end()) {
            answer.beginMessage(QStringLiteral("GetItemResponseMessage"), QStringLiteral("ErrorItemNotFound"));
            return answer.finish();
        }
        answer.beginMessage(QStringLiteral("GetItemResponseMessage"), QStringLiteral("NoError"));
        answer.begin(QStringLiteral("m:Items"));
        answer.begin(QStringLiteral("t:Message"));
        answer.id(QStringLiteral("t:ItemId"), found->id, found->changeKey);
        answer.begin(QStringLiteral("t:ExtendedProperty"));
        answer.begin(QStringLiteral("t:ExtendedFieldURI"));
        answer.writer().writeAttribute(QStringLiteral("PropertyTag"), QStringLiteral("0x7c07"));
        answer.writer().writeAttribute(QStringLiteral("PropertyType"), QStringLiteral("Binary"));
        answer.end();
        answer.text(QStringLiteral("t:Value"), QString::fromLatin1(found->property.toBase64()));
        return answer.finish();
    }
    if (operation == QLatin1String("UpdateItem")) {
        if (found != m_settingsItems.end()) {
            // Replaces the whole property and gives the item a new change key. The reply does not
            // carry that key, so a client has to fetch the item to learn it.
            found->property = QByteArray::fromBase64(request.text(QStringLiteral("Value")).toLatin1());
            found->changeKey = nextChangeKey();
        }
        return simpleMessage(QStringLiteral("UpdateItem"), found != m_settingsItems.end());
    }
    if (operation == QLatin1String("DeleteItem")) {
        // Remembered before the erase, since found cannot be compared afterwards.
        const bool known = found != m_settingsItems.end();
        if (known) {
            m_settingsItems.erase(found);
        }
        return simpleMessage(QStringLiteral("DeleteItem"), known);
    }
    if (operation == QLatin1String("GetAppManifests")) {
        answer.begin(QStringLiteral("GetAppManifestsResponse"));
        answer.writer().writeAttribute(QStringLiteral("ResponseClass"), QStringLiteral("Success"));
        // Puts the unprefixed response elements into the messages namespace. This answer does not
        // use beginResponse, so m and t are declared further down, on the Apps element.
        answer.writer().writeAttribute(QStringLiteral("xmlns"), SimulatedCalendarMessages);
        answer.text(QStringLiteral("ResponseCode"), QStringLiteral("NoError"));
        answer.begin(QStringLiteral("m:Apps"));
        answer.writer().writeAttribute(QStringLiteral("xmlns:m"), SimulatedCalendarMessages);
        answer.writer().writeAttribute(QStringLiteral("xmlns:t"), SimulatedCalendarTypes);
        for (const InstalledApp& app : std::as_const(m_apps)) {
            answer.begin(QStringLiteral("t:App"));
            answer.text(QStringLiteral("t:Manifest"), QString::fromLatin1(app.manifest.toBase64()));
            answer.end();
        }
        return answer.finish();
    }
    if (operation == QLatin1String("InstallApp") || operation == QLatin1String("UninstallApp")) {
        bool ok = false;
        if (operation == QLatin1String("InstallApp")) {
            // The manifest arrives as Base64 and is decoded before it is parsed; GetAppManifests
            // encodes it again on the way out.
            ok = installApp(QByteArray::fromBase64(request.text(QStringLiteral("Manifest")).toLatin1()));
        } else {
            const QString id = request.text(QStringLiteral("ID"));
            // Uninstalling succeeds only if an app with that id was there.
            ok = m_apps.removeIf([&](const InstalledApp& app) { return app.id == id; }) > 0;
        }
        // These two operations put the class and code directly on the response, with no
        // ResponseMessages around them. A rejected manifest gets the same code as an unknown app
        // id.
        answer.begin(QStringLiteral("m:") + operation + QStringLiteral("Response"));
        answer.writer().writeAttribute(QStringLiteral("xmlns:m"), SimulatedCalendarMessages);
        answer.writer().writeAttribute(QStringLiteral("ResponseClass"),
                                       ok ? QStringLiteral("Success") : QStringLiteral("Error"));
        answer.text(QStringLiteral("m:ResponseCode"),
                    ok ? QStringLiteral("NoError") : QStringLiteral("ErrorItemNotFound"));
        return SimulatedCalendarRespell(answer.finish(), {{SimulatedCalendarSoap, QStringLiteral("soapenv")},
                                                          {SimulatedCalendarMessages, QString()},
                                                          {SimulatedCalendarTypes, QStringLiteral("ty")}});
    }
    // The empty result tells answer that the operation was not dealt with here, so the branches
    // that do handle one must return a document that is not empty.
    return {};
}
