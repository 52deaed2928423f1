#pragma once

#include <QString>
#include <QUrl>

#include <memory>

// What a configuration link asks for.
class VQX3ConfigurationURLData {
public:
    enum Action : unsigned { ActionNone = 0, ActionConfiguration = 1 };

    unsigned action = ActionNone;
    // The settings-file address, with a scheme added when it had none.
    QString configurationFileURL;
    bool shouldReset = false;
};

// Reads "vornu:[//]config[?]<settings-file address>[&reset]". The fields are split at
// "&" before each is percent-decoded, so an encoded "&" stays part of the address.
class VQX3ConfigurationURLParser {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConfigurationURLParser");
    inline static const QString Scheme = QStringLiteral("vornu");
    inline static const QString ConfigAction = QStringLiteral("config");
    inline static const QString ResetParameter = QStringLiteral("reset");

    static std::shared_ptr<VQX3ConfigurationURLData> parse(const QUrl& url);
    static std::shared_ptr<VQX3ConfigurationURLData> parse(const QString& absoluteText);
    static unsigned actionForString(const QString& text);
    // "https://" in front of a dotted host name without a scheme.
    static QString addingSchemeIfMissing(const QString& address);
};
