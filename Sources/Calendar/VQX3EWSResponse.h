#pragma once

#include "VQX3EWSStreamSplitter.h"

#include "Platform/Foundation/Error.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

class VQX3EWSRequest;
class VQX3EWSXMLNode;

// The answer to one calendar-server request. A collecting response gathers the body
// and is parsed once at the end; a streaming response is parsed document by document
// while the body arrives. Parsing runs on the HTTP session's thread; readers on the
// main thread look only after completion.
class VQX3EWSResponse {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSResponse");
    enum ParserMode { Collecting = 0, Streaming = 1 };

    explicit VQX3EWSResponse(std::shared_ptr<VQX3EWSRequest> request, ParserMode parserMode = Collecting);
    virtual ~VQX3EWSResponse();
    VQX3EWSResponse(const VQX3EWSResponse&) = delete;
    VQX3EWSResponse& operator=(const VQX3EWSResponse&) = delete;

    std::shared_ptr<VQX3EWSRequest> request() const { return m_request; }
    quint64 requestId() const { return m_requestId; }
    quint64 responseId() const { return m_responseId; }
    ParserMode parserMode() const { return m_parserMode; }
    virtual QString className() const { return ClassName; }

    // Collecting mode only, and only before completion.
    bool appendData(const QByteArray& chunk);
    const QByteArray& data() const { return m_data; }
    // Streaming mode: the chunk joins the stream, and every document it completes is
    // parsed in order; the first error ends the stream.
    std::optional<Error> receiveStreamData(const QByteArray& chunk);

    // One whole document.
    std::optional<Error> parseData(const QByteArray& bytes);
    virtual std::optional<Error> parseXMLData(const VQX3EWSXMLNode& root);
    virtual std::optional<Error> parseXMLResponseMessage(const VQX3EWSXMLNode& message, int index, int total);
    virtual QString XMLResponseMessagesPath() const { return {}; }
    virtual int maximumNumberOfMessages() const { return 0; }

    // Once only; false (logged) for a second call.
    bool completeWithError(const std::optional<Error>& error);
    bool isCompleted() const;
    std::optional<Error> error() const;
    QString description() const;

    int statusCode() const { return m_statusCode; }
    void setStatusCode(int statusCode) { m_statusCode = statusCode; }

private:
    std::shared_ptr<VQX3EWSRequest> m_request;
    quint64 m_requestId;
    quint64 m_responseId;
    ParserMode m_parserMode;
    QByteArray m_data;
    VQX3EWSStreamSplitter m_stream;
    int m_statusCode = 0;
    mutable std::mutex m_mutex;
    bool m_completed = false;
    std::optional<Error> m_error;
};
