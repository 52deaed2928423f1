#include "AddressBookStore.h"
#include "LocalStoresModule.h"
#include "SessionBusName.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"

#include <utility>

namespace {

LocalStoresEntry::Error bookError() {
    return [](const QString& text) { VQX3Log::error("[%@] %@", EDSAddressBookStore::ClassName, text); };
}

} // namespace

// The vCard texts are read and written where the user imports or exports them; the
// first one loads the module.
namespace AddressBookVCard {

QList<AddressBookPerson> read(const QString& text, QString* error) {
    if (const LocalStoresEntry* stores = LocalStoresModule::entry()) {
        return stores->readVCards(text, error);
    }
    if (error) {
        *error = QStringLiteral("vCards cannot be read: the address book module is missing");
    }
    return {};
}

QString write(const QList<AddressBookPerson>& persons) {
    const LocalStoresEntry* stores = LocalStoresModule::entry();
    return stores ? stores->writeVCards(persons) : QString();
}

} // namespace AddressBookVCard

EDSAddressBookStore::EDSAddressBookStore(QString registryService) : m_registryService(std::move(registryService)) {
    // A run may name another registry, or none ("") to keep the desktop's contacts out.
    if (qEnvironmentVariableIsSet("LORIMEL_ADDRESS_BOOK_REGISTRY_SERVICE")) {
        m_registryService = qEnvironmentVariable("LORIMEL_ADDRESS_BOOK_REGISTRY_SERVICE");
    }
}

void EDSAddressBookStore::fetch(Completion completion) {
    askWhetherSessionBusNameHasOwner(m_registryService, [completion = std::move(completion)](bool running) {
        if (!running) {
            VQX3Log::info("[%@] No desktop address book service on the session bus", ClassName);
            completion(AddressBookSnapshot());
            return;
        }
        dispatchGlobal([completion] {
            // Without the module there are no desktop contacts, as without the service.
            const LocalStoresEntry* stores = LocalStoresModule::entry();
            AddressBookSnapshot snapshot = stores ? stores->readAddressBooks(bookError()) : AddressBookSnapshot();
            dispatchMain([completion, snapshot = std::move(snapshot)] { completion(snapshot); });
        });
    });
}
