#include "SecretStoreTesting.h"

#include "TestSupport.h"

#include "Platform/Desktop/SecretStore.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace SecretStoreTesting {

namespace {

// Longer than the store's own time-out, so that every request is answered in time.
constexpr int WaitMs = SecretStore::TimeoutMs + 5000;

bool removeAccount(const QString& service, const QString& account) {
    std::optional<bool> result;
    SecretStore::remove(service, account, [&result](bool succeeded, const QString&) { result = succeeded; });
    TestSupport::runUntil([&result] { return result.has_value(); }, WaitMs);
    return result.value_or(false);
}

} // namespace

bool store(const QString& service, const QString& account, const QString& secret) {
    std::optional<bool> result;
    SecretStore::store(service, account, secret, [&result](bool succeeded, const QString& errorText) {
        if (!succeeded) {
            qWarning("The Secret Service did not store the secret: %s", qPrintable(errorText));
        }
        result = succeeded;
    });
    TestSupport::runUntil([&result] { return result.has_value(); }, WaitMs);
    return result.value_or(false);
}

std::optional<QString> lookup(const QString& service, const QString& account) {
    bool answered = false;
    std::optional<QString> found;
    SecretStore::lookup(service, account, [&](std::optional<QString> secret, const QString&) {
        found = std::move(secret);
        answered = true;
    });
    TestSupport::runUntil([&answered] { return answered; }, WaitMs);
    return found;
}

bool remove(const QString& service, const QString& account) {
    return removeAccount(service, account.isNull() ? QStringLiteral("") : account);
}

bool removeAll(const QString& service) { return removeAccount(service, QString()); }

namespace {

const QString SecretsName = QStringLiteral("org.freedesktop.secrets");
const QString SecretsPath = QStringLiteral("/org/freedesktop/secrets");
const QString ServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");

QDBusMessage callService(const QString& interface, const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(SecretsName, SecretsPath, interface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 10000);
}

QString defaultCollection() {
    const QDBusMessage reply = callService(ServiceInterface, QStringLiteral("ReadAlias"), {QStringLiteral("default")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    const QString path = reply.arguments().first().value<QDBusObjectPath>().path();
    return path == QLatin1String("/") ? QString() : path;
}

} // namespace

bool lockKeyring() {
    const QString collection = defaultCollection();
    if (collection.isEmpty()) {
        return false;
    }
    const QDBusMessage reply = callService(ServiceInterface, QStringLiteral("Lock"),
                                           {QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(collection)})});
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool unlockKeyring(const QByteArray& password) {
    const QString collection = defaultCollection();
    if (collection.isEmpty()) {
        return false;
    }
    // A plain session: the password goes over the private bus of the test only.
    const QDBusMessage opened = callService(ServiceInterface, QStringLiteral("OpenSession"),
                                            {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() < 2) {
        return false;
    }
    const QDBusObjectPath session = opened.arguments().at(1).value<QDBusObjectPath>();
    QDBusArgument secret;
    secret.beginStructure();
    secret << session << QByteArray() << password << QStringLiteral("text/plain");
    secret.endStructure();
    const QDBusMessage reply =
        callService(QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                    QStringLiteral("UnlockWithMasterPassword"),
                    {QVariant::fromValue(QDBusObjectPath(collection)), QVariant::fromValue(secret)});
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace SecretStoreTesting
