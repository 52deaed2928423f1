#include "VQX3ContactSearchManager.h"

#include "VQX3ContactsManager.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Support/VQX3NSString.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace {

QString searchDelegateClassName(const VQX3ContactsSearchManagerDelegate* delegate) {
    if (!delegate) {
        return QStringLiteral("(null)");
    }
    const char* mangled = typeid(*delegate).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    return name;
}

quintptr searchDelegateKey(const std::shared_ptr<VQX3ContactsSearchManagerDelegate>& delegate) {
    return reinterpret_cast<quintptr>(delegate.get());
}

} // namespace

VQX3ContactSearchManager::VQX3ContactSearchManager(VQX3ContactsManager& manager) : m_manager(manager) {}

VQX3ContactSearchManager::~VQX3ContactSearchManager() = default;

// --- One request per party ----------------------------------------------------------------

std::shared_ptr<VQX3ContactSearchRequest>
VQX3ContactSearchManager::requestForDelegate(const std::shared_ptr<Delegate>& delegate) const {
    return m_requestsDictionary.value(searchDelegateKey(delegate));
}

std::shared_ptr<VQX3ContactSearchRequest>
VQX3ContactSearchManager::requestFor(const std::shared_ptr<Delegate>& delegate) {
    if (auto request = requestForDelegate(delegate)) {
        request->cancelSearch();
        return request;
    }
    auto request = VQX3ContactSearchRequest::create(m_manager, delegate);
    m_requestsDictionary.insert(searchDelegateKey(delegate), request);
    return request;
}

void VQX3ContactSearchManager::searchPhrase(const QString& phrase, const std::shared_ptr<Delegate>& delgate) {
    VQX3Log::debug(QStringLiteral("[%@] Search for phrase '%@' with delegate: %@=%p"), ClassName,
                   VQX3NSString::encodeConfidentialDataWithDefaultMethod(phrase),
                   searchDelegateClassName(delgate.get()), static_cast<const void*>(delgate.get()));
    if (!delgate) {
        return;
    }
    requestFor(delgate)->searchPhrase(phrase);
}

void VQX3ContactSearchManager::enhancedSearch(const QString& name, const QString& location, const QString& department,
                                              const std::shared_ptr<Delegate>& delgate) {
    VQX3Log::debug(QStringLiteral("[%@] Search for name '%@' locaction '%@' department '%@' with delegate: %@=%p"),
                   ClassName, VQX3NSString::encodeConfidentialDataWithDefaultMethod(name),
                   VQX3NSString::encodeConfidentialDataWithDefaultMethod(location),
                   VQX3NSString::encodeConfidentialDataWithDefaultMethod(department),
                   searchDelegateClassName(delgate.get()), static_cast<const void*>(delgate.get()));
    if (!delgate) {
        return;
    }
    requestFor(delgate)->enhancedSearch(name, location, department);
}

void VQX3ContactSearchManager::cancelSearchWithDelegate(const std::shared_ptr<Delegate>& delegate) {
    VQX3Log::debug(QStringLiteral("[%@] Cancel search with delegate: %@=%p"), ClassName,
                   searchDelegateClassName(delegate.get()), static_cast<const void*>(delegate.get()));
    if (const auto request = m_requestsDictionary.take(searchDelegateKey(delegate))) {
        request->cancelSearch();
    }
}

bool VQX3ContactSearchManager::isEnterpriseSearchAllowed() const {
    const auto service = m_manager.contactService();
    return service && KXCapability::isAllowed(service->networkSearchContactCapability());
}

void VQX3ContactSearchManager::setContactService(const std::shared_ptr<KXContactService>&) {
    // The requests search through the contacts manager's service, which has just changed.
    const auto requests = std::exchange(m_requestsDictionary, {});
    for (const auto& request : requests) {
        request->cancelSearch();
    }
}
