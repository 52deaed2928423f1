#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class VQX3EWSResponse;

// Where a followed redirect goes, and the body it sends there.
struct VQX3EWSRedirect {
    QUrl URL;
    QByteArray body;
};

// One calendar-server request: a SOAP document posted to a services URL. Requests are
// made once and sent through the HTTP session; a request object may be sent again
// only after its previous run completed.
class VQX3EWSRequest : public std::enable_shared_from_this<VQX3EWSRequest> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSRequest");
    enum Method { POST = 0, GET = 1 };
    // "POST" and "GET"; a null text for any other value.
    static QString stringWithRequestMethod(int method);

    VQX3EWSRequest(const QUrl& URL, const QByteArray& body, Method method = POST);
    virtual ~VQX3EWSRequest();
    VQX3EWSRequest(const VQX3EWSRequest&) = delete;
    VQX3EWSRequest& operator=(const VQX3EWSRequest&) = delete;

    // False (logged) when the URL is missing; the session refuses such a request.
    bool isValid() const { return !m_URL.isEmpty(); }
    const QUrl& URL() const { return m_URL; }
    Method method() const { return m_method; }
    const QByteArray& body() const { return m_body; }
    quint64 requestId() const { return m_requestId; }
    // The HTTP request: content type "text/xml; charset=utf-8", the body's length.
    QNetworkRequest request() const;

    virtual QString className() const { return ClassName; }
    virtual std::shared_ptr<VQX3EWSResponse> createResponse();
    // The redirect to follow for a redirect answer, or nothing to refuse it. The base
    // follows any redirect with the same body.
    virtual std::optional<VQX3EWSRedirect> createRedirectRequest(const QUrl& proposedURL, int statusCode);
    QString description() const;

private:
    QUrl m_URL;
    QByteArray m_body;
    Method m_method;
    quint64 m_requestId;
};
