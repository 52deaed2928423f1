#pragma once

#include "VQX3Contact.h"

#include "Platform/VornuKexcore/Contacts/KXContactService.h"

#include <QString>
#include <QStringList>

#include <memory>

// The signed-in user's own details, found in the directory by the configured e-mail
// address, the single-sign-on user name or the SIP user name (in that order, the first
// found wins). Main thread only.
class VQX3UserDetailsProvider : public KXContactDataRetrievalWatcherDelegate,
                                public std::enable_shared_from_this<VQX3UserDetailsProvider> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3UserDetailsProvider");

    VQX3UserDetailsProvider() = default;
    VQX3UserDetailsProvider(std::shared_ptr<KXContactService> service, QString configurationEmailAddress,
                            QString ssoUsername, QString sipUsername, unsigned displayOrder);
    ~VQX3UserDetailsProvider() override;
    VQX3UserDetailsProvider(const VQX3UserDetailsProvider&) = delete;
    VQX3UserDetailsProvider& operator=(const VQX3UserDetailsProvider&) = delete;

    // Searches the details again from all the sources; a search still running ends.
    void refresh();
    // Empty until they are known.
    VQX3ContactPtr userDetails() const { return m_userDetails; }
    QString displayName() const;
    unsigned displayOrder() const { return m_displayOrder; }

    // KXContactDataRetrievalWatcherDelegate
    void dataRetrievalWatcherDidComplete(const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher) override;
    void dataRetrievalWatcherDidFailWithError(const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher,
                                              const Error& error) override;

private:
    void searchNext();

    std::shared_ptr<KXContactService> m_service;
    // The sources still to ask in this refresh, with their search scopes.
    QList<std::pair<QString, KXContactSearchScope>> m_sources;
    QList<std::pair<QString, KXContactSearchScope>> m_pending;
    unsigned m_displayOrder = 0;
    std::shared_ptr<KXContactDataRetrievalWatcher> m_watcher;
    VQX3ContactPtr m_userDetails;
};
