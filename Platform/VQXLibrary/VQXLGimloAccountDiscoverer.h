#pragma once

#include "Platform/Foundation/Error.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

// Finds the online-meetings portal of an e-mail address. Error codes 2 (no account)
// and 3 (no service) both mean there is nothing to sign in to. The simulated
// deployment answers for its domains; otherwise the discovery address is asked with
// "?email=<address>" and answers {"portalUrl": "..."} (README.md).
class VQXLGimloAccountDiscoverer : public QObject {
public:
    using Completion = std::function<void(const QUrl& portal, std::optional<Error> error)>;

    explicit VQXLGimloAccountDiscoverer(QObject* parent = nullptr);

    // The completion runs later on the main thread.
    void discoverConferencePortalURIWithEmailAddress(const QString& emailAddress,
                                                     const QString& lorimelMeetingAccountDiscoveryURL,
                                                     Completion completion);

private:
    QPointer<QNetworkAccessManager> m_network;
};
