#include "VQX3EWSGetServerVersionRequest.h"

#include "VQX3EWSServerInfo.h"
#include "VQX3EWSSoapWriter.h"
#include "VQX3EWSXMLNode.h"

#include "Platform/KXU/VQX3Log.h"

namespace {

QByteArray VQX3EWSGetServerVersionBody(const VQX3EWSServerInfo& serverInfo) {
    VQX3EWSSoapWriter writer(true, {{QStringLiteral("soap"), VQX3EWSSoapWriter::SoapNamespace},
                                    {QStringLiteral("t"), VQX3EWSSoapWriter::TypesNamespace}});
    writer.beginHeader(serverInfo.versionString());
    writer.endHeader();
    writer.beginBody();
    writer.begin(QStringLiteral("GetFolder"), {{QStringLiteral("xmlns"), VQX3EWSSoapWriter::MessagesNamespace},
                                               {QStringLiteral("xmlns:t"), VQX3EWSSoapWriter::TypesNamespace}});
    writer.begin(QStringLiteral("FolderShape"));
    writer.text(QStringLiteral("t:BaseShape"), QStringLiteral("Default"));
    writer.end();
    writer.begin(QStringLiteral("FolderIds"));
    writer.empty(QStringLiteral("t:DistinguishedFolderId"), {{QStringLiteral("Id"), QStringLiteral("calendar")}});
    return writer.finish();
}

} // namespace

VQX3EWSGetServerVersionRequest::VQX3EWSGetServerVersionRequest(const VQX3EWSServerInfo& serverInfo, quint32 caller)
    : VQX3EWSRequest(serverInfo.URL(), VQX3EWSGetServerVersionBody(serverInfo)), m_caller(caller) {}

std::shared_ptr<VQX3EWSResponse> VQX3EWSGetServerVersionRequest::createResponse() {
    return std::make_shared<VQX3EWSGetServerVersionResponse>(shared_from_this(), m_caller);
}

std::optional<Error> VQX3EWSGetServerVersionResponse::parseXMLData(const VQX3EWSXMLNode& root) {
    if (auto error = VQX3EWSResponse::parseXMLData(root)) {
        return error;
    }
    const QString version = root.string(QStringLiteral("s:Header.h:ServerVersionInfo._Version"));
    if (version.isEmpty()) {
        VQX3Log::warn(QStringLiteral("[%@] Server version is empty!"), className());
        return std::nullopt;
    }
    m_serverVersion = VQX3EWSServerInfo::serverVersionWithString(version, m_caller);
    return std::nullopt;
}
