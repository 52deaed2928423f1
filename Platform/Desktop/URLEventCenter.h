#pragma once

#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

// Where the URLs opened with the program arrive. The desktop starts the program with
// the URL as an argument; the first start of a user's session keeps a local socket
// open, and every later start hands its URLs to that socket and exits. The receiver
// gets the URL texts on the main thread, unparsed. A later start without URLs asks the
// running instance to show itself instead, with the activation token the desktop gave
// that start.
class URLEventCenter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString& urlText)>;
    // Hears a request to show the program, with the requesting start's activation token
    // (empty when it had none).
    using ShowHandler = std::function<void(const QString& activationToken)>;

    URLEventCenter();
    ~URLEventCenter() override;

    // The socket and handler of the process.
    static URLEventCenter& shared();

    void setHandler(Handler handler);
    // Hands one URL text to the handler (nothing without one, or when it is longer than
    // MaximumLength).
    void post(const QString& urlText);
    void setShowHandler(ShowHandler handler);
    // Hears of a link refused for its length (longer than MaximumLength, in bytes of
    // UTF-8), from the program's arguments or a later start, so that the user is told.
    // Refusals before a handler was set reach the first one set.
    using RefusalHandler = std::function<void(qsizetype length)>;
    void setRefusalHandler(RefusalHandler handler);

    // The line that asks the running instance to show itself: "!show", then a blank and
    // the percent-encoded token when there is one. No URL text begins with "!".
    static QString showRequest(const QString& activationToken);
    // What a later start sends in place of a link longer than MaximumLength, which no
    // connection may carry: the running instance refuses it as if it had come, so that
    // the person hears why nothing opened.
    static QString refusedLinkNotice(qsizetype length);
    // The texts to send for links: each too long a link as its notice.
    static QStringList forwardedTexts(const QStringList& urlTexts);

    // The user's private folder for a program's lock and socket: XDG_RUNTIME_DIR when it
    // is set, a folder of the user's own, mode 0700; otherwise "<identifier>-<uid>" in the
    // temporary folder, made 0700 and checked (a folder, no link, the user's, 0700). When
    // that name is taken by anything else the process gets a fresh folder of its own for
    // the rest of its life: it still runs, but no other start can hand it links.
    static QString runtimeFolder(const QString& identifier);
    // The per-user socket of a program: "<identifier>.urls" in its runtime folder.
    static QString socketPath(const QString& identifier);
    // Whether the peer of a connected local socket runs as this process's user.
    static bool peerIsOwnUser(qintptr socketDescriptor);
    // Gives the texts to the program's running instance; the completion hears true when
    // one took them. It answers later on the main thread, within the time-out.
    static void forward(const QString& identifier, const QStringList& urlTexts, std::function<void(bool)> completion,
                        int timeoutMs = 3000);
    // Starts receiving the URLs of later starts; false with the error when the socket
    // cannot be opened.
    bool listen(const QString& identifier, QString* error = nullptr);
    bool isListening() const;
    void close();

    // The longest URL text a connection may send; a longer one is refused (the refusal
    // handler hears of it) and drops the connection.
    static constexpr qsizetype MaximumLength = 64 * 1024;

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket, bool finished);
    void receive(const QString& line);
    void refuse(qsizetype length);

    Handler m_handler;
    ShowHandler m_showHandler;
    RefusalHandler m_refusalHandler;
    QList<qsizetype> m_refusedEarlier;
    std::unique_ptr<QLocalServer> m_server;
};
