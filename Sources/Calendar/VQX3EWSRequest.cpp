#include "VQX3EWSRequest.h"

#include "VQX3EWSResponse.h"

#include "Platform/KXU/VQX3Log.h"

#include <atomic>

namespace {

quint64 VQX3EWSRequestNextId() {
    static std::atomic<quint64> counter{0};
    return ++counter;
}

} // namespace

VQX3EWSRequest::VQX3EWSRequest(const QUrl& URL, const QByteArray& body, Method method)
    : m_URL(URL), m_body(body), m_method(method), m_requestId(VQX3EWSRequestNextId()) {
    if (URL.isEmpty()) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("initWithURL:HTTPBody:requestMethod:"),
                                  QStringLiteral("URL"));
    }
}

VQX3EWSRequest::~VQX3EWSRequest() = default;

QString VQX3EWSRequest::stringWithRequestMethod(int method) {
    switch (method) {
    case POST:
        return QStringLiteral("POST");
    case GET:
        return QStringLiteral("GET");
    default:
        return {};
    }
}

QNetworkRequest VQX3EWSRequest::request() const {
    QNetworkRequest request(m_URL);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml; charset=utf-8"));
    if (!m_body.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentLengthHeader, qint64(m_body.size()));
    }
    return request;
}

std::shared_ptr<VQX3EWSResponse> VQX3EWSRequest::createResponse() {
    return std::make_shared<VQX3EWSResponse>(shared_from_this(), VQX3EWSResponse::Collecting);
}

std::optional<VQX3EWSRedirect> VQX3EWSRequest::createRedirectRequest(const QUrl& proposedURL, int) {
    if (proposedURL.isEmpty()) {
        VQX3Log::invalidParameter(className(), QStringLiteral("createRedirectRequest:response:"),
                                  QStringLiteral("request"));
        return std::nullopt;
    }
    return VQX3EWSRedirect{proposedURL, m_body};
}

QString VQX3EWSRequest::description() const {
    return cocoaFormat(QStringLiteral("{ RequestType=%@ RequestId=%lu }"), className(), m_requestId);
}
