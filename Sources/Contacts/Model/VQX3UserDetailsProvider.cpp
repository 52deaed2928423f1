#include "VQX3UserDetailsProvider.h"

#include "Platform/KXU/VQX3Log.h"

VQX3UserDetailsProvider::VQX3UserDetailsProvider(std::shared_ptr<KXContactService> service,
                                                 QString configurationEmailAddress, QString ssoUsername,
                                                 QString sipUsername, unsigned displayOrder)
    : m_service(std::move(service)), m_displayOrder(displayOrder) {
    // The e-mail address and the SSO user name name the person; the SIP user name is
    // most often a number.
    for (const auto& [text, scope] :
         {std::pair{configurationEmailAddress, KXContactSearchScope::Handle},
          std::pair{ssoUsername, KXContactSearchScope::Handle}, std::pair{sipUsername, KXContactSearchScope::All}}) {
        if (!text.trimmed().isEmpty()) {
            m_sources.append({text.trimmed(), scope});
        }
    }
}

VQX3UserDetailsProvider::~VQX3UserDetailsProvider() {
    if (m_watcher) {
        m_watcher->cancel();
    }
}

QString VQX3UserDetailsProvider::displayName() const {
    if (!m_userDetails) {
        return {};
    }
    const QString name = m_userDetails->displayName();
    return name.isEmpty() ? m_userDetails->contactFirstLastNameInOrder(m_displayOrder) : name;
}

void VQX3UserDetailsProvider::refresh() {
    if (m_watcher) {
        m_watcher->cancel();
        m_watcher.reset();
    }
    m_pending = m_sources;
    searchNext();
}

void VQX3UserDetailsProvider::searchNext() {
    if (!m_service || m_pending.isEmpty()) {
        return;
    }
    const auto [text, scope] = m_pending.takeFirst();
    m_watcher = std::make_shared<KXContactDataRetrievalWatcher>();
    m_watcher->addDelegate(weak_from_this());
    m_service->searchContacts(text, scope, KXContactSearchLocation::All, 1, 1, m_watcher);
}

void VQX3UserDetailsProvider::dataRetrievalWatcherDidComplete(
    const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher) {
    if (watcher != m_watcher) {
        return;
    }
    m_watcher.reset();
    if (const auto found = watcher->snapshot().value(0)) {
        m_userDetails = VQX3Contact::create(found, true);
        VQX3Log::debug(QStringLiteral("[%@] User details found. { Called from: %@ }"), ClassName, ClassName);
        return;
    }
    searchNext();
}

void VQX3UserDetailsProvider::dataRetrievalWatcherDidFailWithError(
    const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher, const Error& error) {
    if (watcher != m_watcher) {
        return;
    }
    VQX3Log::warn(QStringLiteral("[%@] User details search failed: %@. { Called from: %@ }"), ClassName,
                  error.description(), ClassName);
    m_watcher.reset();
    searchNext();
}
