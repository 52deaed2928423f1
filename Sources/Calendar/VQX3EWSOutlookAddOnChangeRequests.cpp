#include "VQX3EWSOutlookAddOnChangeRequests.h"

#include "VQX3EWSOutlookAddOnRequests.h"
#include "VQX3EWSServerInfo.h"
#include "VQX3EWSSoapWriter.h"
#include "VQX3EWSResponseError.h"
#include "VQX3EWSXMLNode.h"

#include "Platform/KXU/VQX3Log.h"

namespace {

void VQX3EWSOutlookChangeBegin(VQX3EWSSoapWriter& writer, const QString& version) {
    writer.beginHeader(version);
    writer.endHeader();
    writer.beginBody();
}

QString VQX3EWSOutlookChangeAddOnVersion() {
    return VQX3EWSServerInfo::stringWithServerVersion(VQX3EWSServerInfo::outlookAddonSupportedVersion());
}

// soap, t and m, after a declaration naming "UTF-8", as the two add-in templates write it.
VQX3EWSSoapWriter::Attributes VQX3EWSOutlookAppNamespaces() {
    static const std::initializer_list<std::pair<QString, QString>> namespaces{
        {QStringLiteral("soap"), VQX3EWSSoapWriter::SoapNamespace},
        {QStringLiteral("t"), VQX3EWSSoapWriter::TypesNamespace},
        {QStringLiteral("m"), VQX3EWSSoapWriter::MessagesNamespace}};
    return namespaces;
}

QByteArray VQX3EWSOutlookInstallBody(const QByteArray& manifest) {
    VQX3EWSSoapWriter writer(true, VQX3EWSOutlookAppNamespaces(), QStringLiteral("UTF-8"));
    VQX3EWSOutlookChangeBegin(writer, VQX3EWSOutlookChangeAddOnVersion());
    writer.begin(QStringLiteral("m:InstallApp"));
    writer.text(QStringLiteral("m:Manifest"), QString::fromLatin1(manifest.toBase64()));
    return writer.finish();
}

QByteArray VQX3EWSOutlookUninstallBody(const QString& identifier) {
    VQX3EWSSoapWriter writer(true, VQX3EWSOutlookAppNamespaces(), QStringLiteral("UTF-8"));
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
    return std::make_shared<VQX3EWSOutlookChangeResponse>(shared_from_this(), VQX3EWSOutlookChangeResponse::Install);
}

VQX3EWSOutlookAddOnUninstallRequest::VQX3EWSOutlookAddOnUninstallRequest(const VQX3EWSServerInfo& serverInfo,
                                                                         const QString& addOnIdentifier)
    : VQX3EWSRequest(serverInfo.URL(), VQX3EWSOutlookUninstallBody(addOnIdentifier)) {}

std::shared_ptr<VQX3EWSResponse> VQX3EWSOutlookAddOnUninstallRequest::createResponse() {
    return std::make_shared<VQX3EWSOutlookChangeResponse>(shared_from_this(), VQX3EWSOutlookChangeResponse::Uninstall);
}

VQX3EWSOutlookUpdateItemExtendedPropertiesRequest::VQX3EWSOutlookUpdateItemExtendedPropertiesRequest(
    const VQX3EWSServerInfo& serverInfo, const VQX3EWSId& item, const QString& base64Properties)
    : VQX3EWSRequest(serverInfo.URL(), VQX3EWSOutlookUpdateBody(serverInfo, item, base64Properties)) {}

std::shared_ptr<VQX3EWSResponse> VQX3EWSOutlookUpdateItemExtendedPropertiesRequest::createResponse() {
    return std::make_shared<VQX3EWSOutlookChangeResponse>(shared_from_this(), VQX3EWSOutlookChangeResponse::Update);
}

VQX3EWSOutlookCreateItemRequest::VQX3EWSOutlookCreateItemRequest(const VQX3EWSServerInfo& serverInfo)
    : VQX3EWSRequest(serverInfo.URL(), VQX3EWSOutlookCreateBody(serverInfo)) {}

QByteArray VQX3EWSOutlookCreateItemRequest::initialSettingsDocument() {
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><UserConfiguration><Info "
                             "version=\"Exchange.12\" /><Data><e k=\"18-ExtensionSettings\" v=\"18-{}\" "
                             "/></Data></UserConfiguration>");
}

std::shared_ptr<VQX3EWSResponse> VQX3EWSOutlookCreateItemRequest::createResponse() {
    return std::make_shared<VQX3EWSOutlookChangeResponse>(shared_from_this(), VQX3EWSOutlookChangeResponse::Create);
}

QString VQX3EWSOutlookChangeResponse::className() const {
    switch (m_kind) {
    case Create:
        return QStringLiteral("VQX3EWSOutlookCreateItemResponse");
    case Update:
        return QStringLiteral("VQX3EWSOutlookUpdateItemExtendedPropertiesResponse");
    case Install:
        return QStringLiteral("VQX3OutlookAddOnInstallResponse");
    case Uninstall:
        break;
    }
    return QStringLiteral("VQX3EWSOutlookAddOnUninstallResponse");
}

QString VQX3EWSOutlookChangeResponse::XMLResponseMessagesPath() const {
    switch (m_kind) {
    case Create:
        return QStringLiteral("s:Body.m:CreateItemResponse.m:ResponseMessages.m:CreateItemResponseMessage");
    case Update:
        return QStringLiteral("s:Body.m:UpdateItemResponse.m:ResponseMessages.m:UpdateItemResponseMessage");
    case Install:
        return QStringLiteral("s:Body.InstallAppResponse");
    case Uninstall:
        break;
    }
    return QStringLiteral("s:Body.UninstallAppResponse");
}

std::optional<Error> VQX3EWSOutlookChangeResponse::parseXMLResponseMessage(const VQX3EWSXMLNode& message, int index,
                                                                           int total) {
    if (m_kind != Create) {
        // The outcome is the response code alone: its text is the description.
        VQX3Log::debug(QStringLiteral("[%@] Parsing XML response message: %ld/%ld"), className(), qint64(index + 1),
                       qint64(total));
        const QString code =
            message.string(m_kind == Update ? QStringLiteral("m:ResponseCode") : QStringLiteral("ResponseCode"));
        return VQX3EWSResponseError::errorWithCode(code, QString());
    }
    if (auto error = VQX3EWSResponse::parseXMLResponseMessage(message, index, total)) {
        return error;
    }
    const VQX3EWSXMLNode* item = message.node(QStringLiteral("m:Items.t:Message"));
    if (!item) {
        VQX3Log::warn(QStringLiteral("[%@] created message item has not been found!"), className());
        return std::nullopt;
    }
    m_messageItemId = VQX3EWSId::make(item->string(QStringLiteral("t:ItemId._Id")),
                                      item->string(QStringLiteral("t:ItemId._ChangeKey")));
    if (!m_messageItemId) {
        VQX3Log::warn(
            QStringLiteral("[%@] Failed to parse XML message item data. Message omitted due to privacy restrictions"),
            className());
    }
    return std::nullopt;
}
