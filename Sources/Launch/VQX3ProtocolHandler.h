#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

// Posted (no object) for each URL the handler delivers, with the URL and its arrival date.
inline const QString VQX3ProtocolHandlerDidReceiveURLNotification =
    QStringLiteral("VQX3ProtocolHandlerDidReceiveURLNotification");
inline const QString VQX3ProtocolHandlerDidReceiveURLNotificationURLKey =
    QStringLiteral("VQX3ProtocolHandlerDidReceiveURLNotificationURLKey");
inline const QString VQX3ProtocolHandlerDidReceiveURLNotificationDateKey =
    QStringLiteral("VQX3ProtocolHandlerDidReceiveURLNotificationDateKey");

// Receives the URLs of the program's schemes and hands them to the program. While
// paused it keeps the last URL that arrived, with its arrival time, and delivers it
// at start. It also makes the program the desktop's default handler of its schemes
// (through its desktop entry and xdg-mime), tells whether it is, and gives a scheme
// back to another handler. It does not interpret URLs; it only keeps a telephone
// link's number from being read as a host (urlFromEventText).
//
// The registration operations ask the desktop through xdg-mime and never wait for it:
// each answers through its completion, once, later on the main thread (never inside
// the call). A completion is dropped when the handler is gone by then.
class VQX3ProtocolHandler : public std::enable_shared_from_this<VQX3ProtocolHandler> {
public:
    using EventBlock = std::function<void(const QUrl& url, const QDateTime& date)>;
    using BufferBlock = std::function<void(const QUrl& url)>;
    using LoggerBlock = std::function<void(const QString& message)>;
    // Whether the operation succeeded (for the "isRegistered" forms: whether it is).
    using CompletionBlock = std::function<void(bool result)>;

    inline static const QString ClassName = QStringLiteral("VQX3ProtocolHandler");

    // The one handler of the process. Its creation makes it the receiver of the URLs
    // that reach the program (URLEventCenter).
    static std::shared_ptr<VQX3ProtocolHandler> sharedInstance();
    ~VQX3ProtocolHandler();

    void setEventBlock(EventBlock block) { m_eventBlock = std::move(block); }
    void setBufferBlock(BufferBlock block) { m_bufferBlock = std::move(block); }
    void setLoggerBlock(LoggerBlock block) { m_loggerBlock = std::move(block); }

    void start();
    void pause();
    void resetBufferURL();
    bool isPaused() const { return m_paused; }
    QUrl bufferURL() const { return m_bufferURL; }
    QDateTime bufferDate() const { return m_bufferDate; }

    // The receiver of one URL text.
    void getUrl(const QString& eventText);
    // The URL of a received text. A telephone link ("tel", "callto", any case) carries
    // a number, not a host, even with slashes after its colon: those slashes stay
    // percent-encoded, so that "callto://4711" is not read as the host 0.0.18.103. The
    // URL's decoded text is then the link's own text.
    static QUrl urlFromEventText(const QString& eventText, QUrl::ParsingMode mode = QUrl::StrictMode);

    // Every scheme of every "CFBundleURLSchemes" of the main bundle's "CFBundleURLTypes".
    static QSet<QString> bundleURLSchemes();
    QSet<QString> supportedURLSchemes() const { return m_supportedURLSchemes; }
    // The main bundle's identifier in lower case; the program's desktop entry is
    // "<bundleIdentifier>.desktop".
    QString bundleIdentifier() const;
    QString desktopEntryId() const;
    bool isValidScheme(const QString& scheme) const;

    void registerForURLScheme(const QString& scheme, CompletionBlock completion);
    void unregisterFromURLScheme(const QString& scheme, CompletionBlock completion);
    void isRegisteredForURLScheme(const QString& scheme, CompletionBlock completion) const;
    // The collection forms take the schemes one after another and stop at the first
    // that fails (or is not registered); true for no schemes.
    void registerForURLSchemes(const QStringList& schemes, CompletionBlock completion);
    void unregisterFromURLSchemes(const QStringList& schemes, CompletionBlock completion);
    void isRegisteredForURLSchemes(const QStringList& schemes, CompletionBlock completion) const;
    void registerForAllSupportedURLSchemes(CompletionBlock completion);
    void unregisterFromAllSupportedURLSchemes(CompletionBlock completion);
    void isRegisteredForAllSupportedURLSchemes(CompletionBlock completion) const;

    // A URL as the log shows it: the values of its query and its user info masked,
    // since links carry passcodes, tokens and session ids.
    static QString logDescription(const QUrl& url);

private:
    VQX3ProtocolHandler();
    void log(const QString& message) const;
    QStringList sortedSupportedSchemes() const;
    // The program's desktop entry in the user's applications folder, listing every
    // supported scheme and starting the running executable; 0 when it is in place.
    // An installed program has its entry from the installation and writes none.
    int installDesktopEntry() const;
    // Whether the desktop entry of this id that the system's software installed starts
    // the running executable.
    bool isInstalledProgram() const;
    // Calls the completion later on the main thread, unless the handler is gone by then.
    void answerLater(CompletionBlock completion, bool result) const;
    // Offers the scheme to the other handlers, last listed first, until one takes it.
    void promoteOtherHandler(const QString& scheme, QStringList candidates, CompletionBlock completion);
    // Runs the operation on each scheme in turn while it answers true.
    using SchemeOperation = std::function<void(const QString& scheme, CompletionBlock completion)>;
    static void forEachScheme(QStringList schemes, SchemeOperation operation, CompletionBlock completion);
    // Runs one of the single-scheme operations on each scheme in turn, while the
    // handler lives; an empty list answers true.
    template <class Self, class Operation>
    static void onEachScheme(Self& self, const QStringList& schemes, Operation operation, CompletionBlock completion);

    bool m_paused = true;
    EventBlock m_eventBlock;
    BufferBlock m_bufferBlock;
    LoggerBlock m_loggerBlock;
    QSet<QString> m_supportedURLSchemes;
    QUrl m_bufferURL;
    QDateTime m_bufferDate;
};
