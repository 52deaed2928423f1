#pragma once

#include <QString>

#include <optional>

// The Secret Service's requests (SecretStore), each run on the event loop until its
// completion arrives: for tests only, where a step must see the stored state.
namespace SecretStoreTesting {

bool store(const QString& service, const QString& account, const QString& secret);
// No value when nothing is stored or the request failed.
std::optional<QString> lookup(const QString& service, const QString& account);
// True also when there was nothing to delete.
bool remove(const QString& service, const QString& account);
// Deletes every secret of the service.
bool removeAll(const QString& service);

// Locks the Service's default collection (the keyring that tests/run-isolated made and
// unlocked), as a desktop does after a while or at a screen lock; false when it cannot.
bool lockKeyring();
// Unlocks it again with its password, without a prompt (none can show in a test).
bool unlockKeyring(const QByteArray& password = QByteArrayLiteral("lorimel-test"));

} // namespace SecretStoreTesting
