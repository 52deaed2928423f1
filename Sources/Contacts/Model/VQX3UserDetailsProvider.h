#pragma once

#include "VQX3UserDetails.h"

#include "Platform/Foundation/Error.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class KXContact;
class KXContactService;
class VQX3QuickContactSearchProvider;

// Who the signed-in user is, for every screen that shows it: one record chosen from
// six sources in a fixed order (the SDK's own contact, directory searches by the
// single-sign-on name and by the configured e-mail address, the user's own card in the
// local address book, a local-cache search by the e-mail address, a search by the SIP
// user name). A refresh tries them best first and takes the first that answers, unless
// the record it holds came from a better source. Readers observe
// VQX3UserDetailsDidChangeNotification. Main thread only.
class VQX3UserDetailsProvider : public std::enable_shared_from_this<VQX3UserDetailsProvider> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3UserDetailsProvider");
    using Completion = std::function<void(const VQX3UserDetailsPtr& details, const std::optional<Error>& error)>;
    // The user's own card of the local address book: names and picture data.
    struct OwnCard {
        QString firstName;
        QString lastName;
        QByteArray imageData;
    };

    VQX3UserDetailsProvider();
    // The region source answers the region the user's numbers are read in, asked at each
    // match (the locale's when there is none).
    VQX3UserDetailsProvider(std::shared_ptr<KXContactService> service, QString configurationEmailAddress,
                            QString ssoUsername, QString sipUsername, unsigned displayOrder,
                            std::function<QString()> numberRegion = {});
    ~VQX3UserDetailsProvider();
    VQX3UserDetailsProvider(const VQX3UserDetailsProvider&) = delete;
    VQX3UserDetailsProvider& operator=(const VQX3UserDetailsProvider&) = delete;

    // Never empty: the empty record (source None) until a refresh finds the user.
    VQX3UserDetailsPtr userDetails() const { return m_userDetails; }
    // Stores the record and posts the change when it differs from the one held.
    void setUserDetails(const VQX3UserDetailsPtr& details);
    // The shown name: the record's display name, else its first and last names.
    QString displayName() const;
    void refresh();
    void clear();

    std::shared_ptr<KXContactService> contactService() const { return m_service; }
    std::shared_ptr<VQX3QuickContactSearchProvider> searchProvider() const { return m_searchProvider; }
    unsigned displayOrder() const { return m_displayOrder; }
    QString configurationEmailAddress() const { return m_configurationEmailAddress; }
    QString SSOUsername() const { return m_ssoUsername; }
    QString SIPUsername() const { return m_sipUsername; }

    // The sources best first: 0 to 5.
    static const QList<unsigned>& supportedSources();
    // Tries the sources in order until one gives a record; the list is consumed.
    void retrieveUserDetailsWithFromSources(std::shared_ptr<QList<unsigned>> sources, Completion completionHandler);
    void retrieveUserDetailsFromSource(unsigned source, Completion completionHandler);
    // One search's answer for the query: its error, its one contact, or no match.
    void completeSearchWithQuery(const QString& query, VQX3UserDetailsSource source,
                                 const QHash<QString, Error>& errors,
                                 const QHash<QString, QList<std::shared_ptr<KXContact>>>& contacts,
                                 Completion completionHandler);
    // The user's own card: a contact of the local address book with the user's address
    // (the configured e-mail address or the service's user address). None without one.
    std::optional<OwnCard> ownCard() const;

private:
    void search(const QString& query, VQX3UserDetailsSource source, unsigned scope, unsigned location,
                Completion completion);
    static void detailsFromContact(const std::shared_ptr<KXContact>& contact, VQX3UserDetailsSource source,
                                   Completion completion);

    std::shared_ptr<KXContactService> m_service;
    std::shared_ptr<VQX3QuickContactSearchProvider> m_searchProvider;
    QString m_configurationEmailAddress;
    QString m_ssoUsername;
    QString m_sipUsername;
    unsigned m_displayOrder = 0;
    std::function<QString()> m_numberRegion;
    VQX3UserDetailsPtr m_userDetails;
};
