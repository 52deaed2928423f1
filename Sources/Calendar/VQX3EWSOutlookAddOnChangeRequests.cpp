#include "VQX3EWSOutlookAddOnChangeRequests.h"

#include "VQX3EWSOutlookAddOnRequests.h"
#include "VQX3EWSServerInfo.h"
#include "VQX3EWSSoapWriter.h"
#include "VQX3EWSXMLNode.h"

namespace {

void VQX3EWSOutlookChangeBegin(VQX3EWSSoapWriter& writer, const QString& version) {
    writer.beginHeader(version);
    writer.endHeader();
    writer.beginBody();
}

QString VQX3EWSOutlookChangeAddOnVersion() {
    return VQX3EWSServerInfo::stringWithServerVersion(VQX3EWSServerInfo::outlookAddonSupportedVersion());
}

QByteArray VQX3EWSOutlookInstallBody(const QByteArray& manifest) {
    VQX3EWSSoapWriter writer(true, VQX3EWSSoapWriter::standardNamespaces());
    VQX3EWSOutlookChangeBegin(writer, VQX3EWSOutlookChangeAddOnVersion());
    writer.begin(QStringLiteral("m:InstallApp"));
    writer.text(QStringLiteral("m:Manifest"), QString::fromLatin1(manifest.toBase64()));
    return writer.finish();
}

QByteArray VQX3EWSOutlookUninstallBody(const QString& identifier) {
    VQX3EWSSoapWriter writer(true, VQX3EWSSoapWriter::standardNamespaces());
    VQX3EWSOutlookChangeBegin(writer, VQX3EWSOutlookChangeAddOnVersion());
    writer.begin(QStringLiteral("m:UninstallApp"));
    writer.text(QStringLiteral("m:ID"), identifier);
    return writer.finish();
}

void VQX3EWSOutlookWriteProperty(VQX3EWSSoapWriter& writer) {
    writer.empty(QStringLiteral("t:ExtendedFieldURI"), {{QStringLiteral("PropertyTag"), QStringLiteral("31751")},
                                                        {QStringLiteral("PropertyType"), QStringLiteral("Binary")}});
}

QByteArray VQX3EWSOutlookUpdateBody(const VQX3EWSServerInfo& serverInfo, const VQX3EWSId& item, const QString& value) {
    VQX3EWSSoapWriter writer(true, VQX3EWSSoapWriter::standardNamespaces());
    VQX3EWSOutlookChangeBegin(writer, serverInfo.versionString());
    writer.begin(QStringLiteral("m:UpdateItem"),
                 {{QStringLiteral("ConflictResolution"), QStringLiteral("AlwaysOverwrite")},
                  {QStringLiteral("MessageDisposition"), QStringLiteral("SaveOnly")}});
    writer.begin(QStringLiteral("m:ItemChanges"));
    writer.begin(QStringLiteral("t:ItemChange"));
    writer.empty(QStringLiteral("t:ItemId"),
                 {{QStringLiteral("Id"), item.Id()}, {QStringLiteral("ChangeKey"), item.changeKey()}});
    writer.begin(QStringLiteral("t:Updates"));
    writer.begin(QStringLiteral("t:SetItemField"));
    VQX3EWSOutlookWriteProperty(writer);
    writer.begin(QStringLiteral("t:Message"));
    writer.begin(QStringLiteral("t:ExtendedProperty"));
    VQX3EWSOutlookWriteProperty(writer);
    writer.text(QStringLiteral("t:Value"), value);
    return writer.finish();
}

QByteArray VQX3EWSOutlookCreateBody(const VQX3EWSServerInfo& serverInfo) {
    VQX3EWSSoapWriter writer(true, VQX3EWSSoapWriter::standardNamespaces());
    VQX3EWSOutlookChangeBegin(writer, serverInfo.versionString());
    writer.begin(QStringLiteral("m:CreateItem"), {{QStringLiteral("MessageDisposition"), QStringLiteral("SaveOnly")}});
    writer.begin(QStringLiteral("m:SavedItemFolderId"));
    writer.empty(QStringLiteral("t:DistinguishedFolderId"), {{QStringLiteral("Id"), QStringLiteral("inbox")}});
    writer.end();
    writer.begin(QStringLiteral("m:Items"));
    writer.begin(QStringLiteral("t:Message"));
    writer.text(QStringLiteral("t:ItemClass"),
                VQX3EWSOutlookFindItemRequest::settingsItemClass(VQX3EWSGetManifestsResponse::lorimelAppIdentifier()));
    writer.text(QStringLiteral("t:Subject"),
                VQX3EWSOutlookFindItemRequest::settingsItemClass(VQX3EWSGetManifestsResponse::lorimelAppIdentifier()));
    writer.begin(QStringLiteral("t:ExtendedProperty"));
    writer.empty(QStringLiteral("t:ExtendedFieldURI"), {{QStringLiteral("PropertyTag"), QStringLiteral("31750")},
                                                        {QStringLiteral("PropertyType"), QStringLiteral("Integer")}});
    writer.text(QStringLiteral("t:Value"), QStringLiteral("4"));
    writer.end();
    writer.begin(QStringLiteral("t:ExtendedProperty"));
    VQX3EWSOutlookWriteProperty(writer);
    writer.text(QStringLiteral("t:Value"),
                QString::fromLatin1(VQX3EWSOutlookCreateItemRequest::initialSettingsDocument().toBase64()));
    writer.end();
    writer.text(QStringLiteral("t:IsAssociated"), QStringLiteral("true"));
    return writer.finish();
}

} // namespace

VQX3EWSOutlookAddOnInstallRequest::VQX3EWSOutlookAddOnInstallRequest(const VQX3EWSServerInfo& serverInfo,
                                                                     const QByteArray& manifest)
    : VQX3EWSRequest(serverInfo.URL(), VQX3EWSOutlookInstallBody(manifest)) {}

std::shared_ptr<VQX3EWSResponse> VQX3EWSOutlookAddOnInstallRequest::createResponse() {
    return std::make_shared<VQX3EWSOutlookChangeResponse>(shared_from_this(),
                                                          QStringLiteral("s:Body.m:InstallAppResponse"));
}

VQX3EWSOutlookAddOnUninstallRequest::VQX3EWSOutlookAddOnUninstallRequest(const VQX3EWSServerInfo& serverInfo,
                                                                         const QString& addOnIdentifier)
    : VQX3EWSRequest(serverInfo.URL(), VQX3EWSOutlookUninstallBody(addOnIdentifier)) {}

std::shared_ptr<VQX3EWSResponse> VQX3EWSOutlookAddOnUninstallRequest::createResponse() {
    return std::make_shared<VQX3EWSOutlookChangeResponse>(shared_from_this(),
                                                          QStringLiteral("s:Body.m:UninstallAppResponse"));
}

VQX3EWSOutlookUpdateItemExtendedPropertiesRequest::VQX3EWSOutlookUpdateItemExtendedPropertiesRequest(
    const VQX3EWSServerInfo& serverInfo, const VQX3EWSId& item, const QString& base64Properties)
    : VQX3EWSRequest(serverInfo.URL(), VQX3EWSOutlookUpdateBody(serverInfo, item, base64Properties)) {}

std::shared_ptr<VQX3EWSResponse> VQX3EWSOutlookUpdateItemExtendedPropertiesRequest::createResponse() {
    return std::make_shared<VQX3EWSOutlookChangeResponse>(
        shared_from_this(),
        QStringLiteral("s:Body.m:UpdateItemResponse.m:ResponseMessages.m:UpdateItemResponseMessage"));
}

VQX3EWSOutlookCreateItemRequest::VQX3EWSOutlookCreateItemRequest(const VQX3EWSServerInfo& serverInfo)
    : VQX3EWSRequest(serverInfo.URL(), VQX3EWSOutlookCreateBody(serverInfo)) {}

QByteArray VQX3EWSOutlookCreateItemRequest::initialSettingsDocument() {
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><UserConfiguration><Info "
                             "version=\"Exchange.12\" /><Data><e k=\"18-ExtensionSettings\" v=\"18-{}\" "
                             "/></Data></UserConfiguration>");
}

std::shared_ptr<VQX3EWSResponse> VQX3EWSOutlookCreateItemRequest::createResponse() {
    return std::make_shared<VQX3EWSOutlookChangeResponse>(
        shared_from_this(),
        QStringLiteral("s:Body.m:CreateItemResponse.m:ResponseMessages.m:CreateItemResponseMessage"));
}

std::optional<Error> VQX3EWSOutlookChangeResponse::parseXMLResponseMessage(const VQX3EWSXMLNode& message, int index,
                                                                           int total) {
    if (auto error = VQX3EWSResponse::parseXMLResponseMessage(message, index, total)) {
        return error;
    }
    const QString id = message.string(QStringLiteral("m:Items.t:Message.t:ItemId._Id"));
    if (!id.isEmpty()) {
        m_messageItemId = VQX3EWSId::make(id, message.string(QStringLiteral("m:Items.t:Message.t:ItemId._ChangeKey")));
    }
    return std::nullopt;
}
