#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

// Receives the URLs of the program's schemes and hands them to the program. While
// paused it keeps the last URL that arrived, with its arrival time, and delivers it
// at start. It also makes the program the desktop's default handler of its schemes
// (through its desktop entry and xdg-mime), tells whether it is, and gives a scheme
// back to another handler. It does not interpret URLs.
class VQX3ProtocolHandler {
public:
    using EventBlock = std::function<void(const QUrl& url, const QDateTime& date)>;
    using BufferBlock = std::function<void(const QUrl& url)>;
    using LoggerBlock = std::function<void(const QString& message)>;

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

    // Every scheme of every "CFBundleURLSchemes" of the main bundle's "CFBundleURLTypes".
    static QSet<QString> bundleURLSchemes();
    QSet<QString> supportedURLSchemes() const { return m_supportedURLSchemes; }
    // The main bundle's identifier in lower case; the program's desktop entry is
    // "<bundleIdentifier>.desktop".
    QString bundleIdentifier() const;
    QString desktopEntryId() const;
    bool isValidScheme(const QString& scheme) const;

    bool registerForURLScheme(const QString& scheme);
    bool unregisterFromURLScheme(const QString& scheme);
    bool isRegisteredForURLScheme(const QString& scheme) const;
    bool registerForURLSchemes(const QStringList& schemes);
    bool unregisterFromURLSchemes(const QStringList& schemes);
    bool isRegisteredForURLSchemes(const QStringList& schemes) const;
    bool registerForAllSupportedURLSchemes();
    bool unregisterFromAllSupportedURLSchemes();
    bool isRegisteredForAllSupportedURLSchemes() const;

    // A URL as the log shows it: the values of its query and its user info masked,
    // since links carry passcodes, tokens and session ids.
    static QString logDescription(const QUrl& url);

private:
    VQX3ProtocolHandler();
    void log(const QString& message) const;
    QStringList sortedSupportedSchemes() const;
    // The program's desktop entry in the user's applications folder, listing every
    // supported scheme and starting the running executable; 0 when it is in place.
    int installDesktopEntry() const;

    bool m_paused = true;
    EventBlock m_eventBlock;
    BufferBlock m_bufferBlock;
    LoggerBlock m_loggerBlock;
    QSet<QString> m_supportedURLSchemes;
    QUrl m_bufferURL;
    QDateTime m_bufferDate;
};
