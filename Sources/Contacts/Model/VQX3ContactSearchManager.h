#pragma once

#include "VQX3Contact.h"
#include "VQX3ContactSearchRequest.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class KXContactService;
class VQX3ContactsManager;

// The searches for people by a typed phrase, or by name, location and department: one
// request per searching party (its delegate), kept from that party's first search until
// it cancels. A new search of a party first cancels its running one (the party hears the
// cancel) and reuses its request. The contacts manager's unified search is one of these
// parties.
class VQX3ContactSearchManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactSearchManager");
    static constexpr int MaxResults = VQX3ContactSearchRequest::MaxResults;
    static constexpr int ChunkSize = VQX3ContactSearchRequest::ChunkSize;
    using Delegate = VQX3ContactsSearchManagerDelegate;

    explicit VQX3ContactSearchManager(VQX3ContactsManager& manager);
    ~VQX3ContactSearchManager();

    void searchPhrase(const QString& phrase, const std::shared_ptr<Delegate>& delgate);
    void enhancedSearch(const QString& name, const QString& location, const QString& department,
                        const std::shared_ptr<Delegate>& delgate);
    void cancelSearchWithDelegate(const std::shared_ptr<Delegate>& delegate);
    // The contact service allows network contact search (the test an ENTERPRISE part makes).
    bool isEnterpriseSearchAllowed() const;
    std::shared_ptr<VQX3ContactSearchRequest> requestForDelegate(const std::shared_ptr<Delegate>& delegate) const;

    // A new service (or none) ends every party's search.
    void setContactService(const std::shared_ptr<KXContactService>& service);

private:
    std::shared_ptr<VQX3ContactSearchRequest> requestFor(const std::shared_ptr<Delegate>& delegate);

    VQX3ContactsManager& m_manager;
    QHash<quintptr, std::shared_ptr<VQX3ContactSearchRequest>> m_requestsDictionary;
};
