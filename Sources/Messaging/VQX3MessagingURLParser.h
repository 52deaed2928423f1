#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

// What a messaging link asks for.
struct VQX3MessagingURLData {
    unsigned action = 0; // 0 none, 1 message
    QStringList participants;
    std::optional<QString> subject;
    std::optional<QString> messageBody; // at most 280 characters
    QUrl callbackURL;                   // http or https only; empty otherwise
};

// Parses "vornu:message?addr1,addr2&subject=..&MessageBody=..&callbackURL=..". The link
// is split into its participant list and parameters first, and only then is each
// address, name and value percent-decoded, so that an encoded "&", "=", "," or "?" stays
// inside its value. The action name must be followed by the end, "?" or "/".
class VQX3MessagingURLParser {
public:
    inline static const QString ClassName = QStringLiteral("VQX3MessagingURLParser");
    static constexpr int MaxMessageBodyLength = 280;

    static std::optional<VQX3MessagingURLData> parse(const QUrl& url);
    static std::optional<VQX3MessagingURLData> parse(const QString& link);
    static unsigned actionForString(const QString& name) { return name == QLatin1String("message") ? 1u : 0u; }
    // The text cut to at most 280 characters without splitting a composed character.
    static QString limitedMessageBody(const QString& body);
};
