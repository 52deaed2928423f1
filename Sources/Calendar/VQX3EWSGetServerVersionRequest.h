#pragma once

#include "VQX3EWSRequest.h"
#include "VQX3EWSResponse.h"

#include <optional>

class VQX3EWSServerInfo;

// GetFolder of the calendar, sent only for the version header of its answer.
class VQX3EWSGetServerVersionRequest : public VQX3EWSRequest {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSGetServerVersionRequest");
    VQX3EWSGetServerVersionRequest(const VQX3EWSServerInfo& serverInfo, quint32 caller);
    QString className() const override { return ClassName; }
    std::shared_ptr<VQX3EWSResponse> createResponse() override;
    quint32 caller() const { return m_caller; }

private:
    quint32 m_caller;
};

class VQX3EWSGetServerVersionResponse : public VQX3EWSResponse {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSGetServerVersionResponse");
    VQX3EWSGetServerVersionResponse(std::shared_ptr<VQX3EWSRequest> request, quint32 caller)
        : VQX3EWSResponse(std::move(request)), m_caller(caller) {}
    QString className() const override { return ClassName; }
    std::optional<Error> parseXMLData(const VQX3EWSXMLNode& root) override;
    std::optional<quint32> serverVersion() const { return m_serverVersion; }
    quint32 caller() const { return m_caller; }

private:
    quint32 m_caller;
    std::optional<quint32> m_serverVersion;
};
