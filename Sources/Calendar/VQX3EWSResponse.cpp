#include "VQX3EWSResponse.h"

#include "VQX3EWSError.h"
#include "VQX3EWSRequest.h"
#include "VQX3EWSResponseError.h"
#include "VQX3EWSXMLNode.h"

#include "Platform/KXU/VQX3Log.h"

#include <atomic>

namespace {

quint64 VQX3EWSResponseNextId() {
    static std::atomic<quint64> counter{0};
    return ++counter;
}

} // namespace

VQX3EWSResponse::VQX3EWSResponse(std::shared_ptr<VQX3EWSRequest> request, ParserMode parserMode)
    : m_request(std::move(request)), m_requestId(m_request ? m_request->requestId() : 0),
      m_responseId(VQX3EWSResponseNextId()), m_parserMode(parserMode) {}

VQX3EWSResponse::~VQX3EWSResponse() = default;

bool VQX3EWSResponse::appendData(const QByteArray& chunk) {
    if (isCompleted()) {
        VQX3Log::error(QStringLiteral("[%@] Response is already completed!"), className());
        return false;
    }
    if (m_parserMode != Collecting) {
        VQX3Log::error(QStringLiteral("[%@] Invalid parser mode!"), className());
        return false;
    }
    if (m_data.isNull()) {
        m_data.reserve(512);
    }
    m_data.append(chunk);
    return true;
}

std::optional<Error> VQX3EWSResponse::receiveStreamData(const QByteArray& chunk) {
    bool failed = false;
    const QList<QByteArray> documents = m_stream.append(chunk, &failed);
    for (const QByteArray& document : documents) {
        if (auto error = parseData(document)) {
            return error;
        }
    }
    if (failed) {
        const Error error = VQX3EWSError::errorWithCode(VQX3EWSErrorCode::InvalidResponse);
        VQX3Log::error(QStringLiteral("[%@] Parsing failed: %@"), className(), error);
        return error;
    }
    return std::nullopt;
}

std::optional<Error> VQX3EWSResponse::parseData(const QByteArray& bytes) {
    VQX3Log::debug(QStringLiteral("[%@] Parsing: %ld bytes of data"), className(), qint64(bytes.size()));
    const std::optional<VQX3EWSXMLNode> root = VQX3EWSXMLNode::parse(bytes);
    if (!root) {
        const Error error = VQX3EWSError::errorWithCode(VQX3EWSErrorCode::InvalidResponse);
        VQX3Log::error(QStringLiteral("[%@] Parsing failed: %@"), className(), error);
        return error;
    }
    return parseXMLData(*root);
}

std::optional<Error> VQX3EWSResponse::parseXMLData(const VQX3EWSXMLNode& root) {
    VQX3Log::debug(QStringLiteral("[%@] Parsing XML data"), className());
    const QString path = XMLResponseMessagesPath();
    if (path.isEmpty()) {
        return std::nullopt;
    }
    const QList<const VQX3EWSXMLNode*> messages = root.list(path);
    const int maximum = maximumNumberOfMessages();
    if (messages.isEmpty() || (maximum > 0 && messages.size() > maximum)) {
        const Error error = VQX3EWSError::errorWithCode(VQX3EWSErrorCode::InvalidResponse);
        VQX3Log::error(QStringLiteral("[%@] Parsing failed: %@"), className(), error);
        return error;
    }
    for (int index = 0; index < messages.size(); ++index) {
        if (auto error = parseXMLResponseMessage(*messages[index], index, int(messages.size()))) {
            VQX3Log::error(QStringLiteral("[%@] Parsing failed: %@"), className(), *error);
            return error;
        }
    }
    return std::nullopt;
}

std::optional<Error> VQX3EWSResponse::parseXMLResponseMessage(const VQX3EWSXMLNode& message, int index, int total) {
    VQX3Log::debug(QStringLiteral("[%@] Parsing XML response message: %ld/%ld"), className(), qint64(index + 1),
                   qint64(total));
    return VQX3EWSResponseError::errorWithCode(message.string(QStringLiteral("m:ResponseCode")),
                                               message.string(QStringLiteral("m:MessageText")));
}

bool VQX3EWSResponse::completeWithError(const std::optional<Error>& error) {
    std::lock_guard lock(m_mutex);
    if (m_completed) {
        VQX3Log::error(QStringLiteral("[%@] Response already completed!"), className());
        return false;
    }
    m_completed = true;
    m_error = error;
    if (error) {
        VQX3Log::info(QStringLiteral("[%@] Response completed with error: %@"), className(), *error);
    }
    return true;
}

bool VQX3EWSResponse::isCompleted() const {
    std::lock_guard lock(m_mutex);
    return m_completed;
}

std::optional<Error> VQX3EWSResponse::error() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}

QString VQX3EWSResponse::description() const {
    return cocoaFormat(QStringLiteral("{ ResponseType=%@ ResponseId=%lu RequestId=%lu }"), className(), m_responseId,
                       m_requestId);
}
