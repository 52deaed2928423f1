#include "KXNetworkErrors.h"

#include "Platform/VornuKexcore/KXErrorDomain.h"

int KXErrorCodeForNetworkError(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::NoError:
        return KXErrorNone;
    case QNetworkReply::SslHandshakeFailedError:
        return KXErrorServerUntrusted;
    case QNetworkReply::TimeoutError:
        return KXErrorTimeout;
    case QNetworkReply::OperationCanceledError:
        return KXErrorCancelled;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return KXErrorConnectionFailure;
    default:
        return KXErrorFailed;
    }
}
