#include "VQX3EWSOutlookAddOnRequests.h"

#include "VQX3EWSServerInfo.h"
#include "VQX3EWSSoapWriter.h"
#include "VQX3EWSXMLNode.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"

#include <QUuid>

namespace {

QString& VQX3EWSOutlookAddOnIdentifier() {
    static SharedSlot<QString> identifier;
    return *identifier;
}

void VQX3EWSOutlookAddOnHeader(VQX3EWSSoapWriter& writer, const QString& version) {
    writer.beginHeader(version);
    writer.endHeader();
    writer.beginBody();
}

QByteArray VQX3EWSGetManifestsBody() {
    VQX3EWSSoapWriter writer(true, {{QStringLiteral("soap"), VQX3EWSSoapWriter::SoapNamespace},
                                    {QStringLiteral("t"), VQX3EWSSoapWriter::TypesNamespace},
                                    {QStringLiteral("m"), VQX3EWSSoapWriter::MessagesNamespace}});
    writer.beginHeader(VQX3EWSServerInfo::stringWithServerVersion(VQX3EWSServerInfo::outlookAddonSupportedVersion()));
    writer.text(QStringLiteral("t:MailboxCulture"), QStringLiteral("en-US"));
    writer.endHeader();
    writer.beginBody();
    writer.begin(QStringLiteral("m:GetAppManifests"));
    writer.text(QStringLiteral("m:ApiVersionSupported"), QStringLiteral("1.5"));
    writer.text(QStringLiteral("m:SchemaVersionSupported"), QStringLiteral("1.1"));
    return writer.finish();
}

QByteArray VQX3EWSOutlookFindItemBody(const VQX3EWSServerInfo& serverInfo) {
    VQX3EWSSoapWriter writer(true, VQX3EWSSoapWriter::standardNamespaces());
    VQX3EWSOutlookAddOnHeader(writer, serverInfo.versionString());
    writer.begin(QStringLiteral("m:FindItem"), {{QStringLiteral("Traversal"), QStringLiteral("Associated")}});
    writer.begin(QStringLiteral("m:ItemShape"));
    writer.text(QStringLiteral("t:BaseShape"), QStringLiteral("AllProperties"));
    writer.end();
    writer.empty(QStringLiteral("m:IndexedPageItemView"),
                 {{QStringLiteral("MaxEntriesReturned"), QStringLiteral("500")},
                  {QStringLiteral("Offset"), QStringLiteral("0")},
                  {QStringLiteral("BasePoint"), QStringLiteral("Beginning")}});
    writer.begin(QStringLiteral("m:Restriction"));
    writer.begin(QStringLiteral("t:IsEqualTo"));
    writer.empty(QStringLiteral("t:FieldURI"), {{QStringLiteral("FieldURI"), QStringLiteral("item:ItemClass")}});
    writer.begin(QStringLiteral("t:FieldURIOrConstant"));
    writer.empty(QStringLiteral("t:Constant"),
                 {{QStringLiteral("Value"), VQX3EWSOutlookFindItemRequest::settingsItemClass(
                                                VQX3EWSGetManifestsResponse::lorimelAppIdentifier())}});
    writer.end();
    writer.end();
    writer.end();
    writer.begin(QStringLiteral("m:ParentFolderIds"));
    writer.empty(QStringLiteral("t:DistinguishedFolderId"), {{QStringLiteral("Id"), QStringLiteral("inbox")}});
    return writer.finish();
}

QByteArray VQX3EWSGetExtendedPropertiesBody(const VQX3EWSServerInfo& serverInfo, const VQX3EWSId& item) {
    VQX3EWSSoapWriter writer(true, VQX3EWSSoapWriter::standardNamespaces());
    VQX3EWSOutlookAddOnHeader(writer, serverInfo.versionString());
    writer.begin(QStringLiteral("m:GetItem"));
    writer.begin(QStringLiteral("m:ItemShape"));
    writer.text(QStringLiteral("t:BaseShape"), QStringLiteral("IdOnly"));
    writer.begin(QStringLiteral("t:AdditionalProperties"));
    writer.empty(QStringLiteral("t:ExtendedFieldURI"), {{QStringLiteral("PropertyTag"), QStringLiteral("31751")},
                                                        {QStringLiteral("PropertyType"), QStringLiteral("Binary")}});
    writer.end();
    writer.end();
    writer.begin(QStringLiteral("m:ItemIds"));
    writer.empty(QStringLiteral("t:ItemId"),
                 {{QStringLiteral("Id"), item.Id()}, {QStringLiteral("ChangeKey"), item.changeKey()}});
    return writer.finish();
}

QByteArray VQX3EWSOutlookDeleteItemBody(const VQX3EWSServerInfo& serverInfo, const VQX3EWSId& item) {
    VQX3EWSSoapWriter writer(true, VQX3EWSSoapWriter::standardNamespaces());
    VQX3EWSOutlookAddOnHeader(writer, serverInfo.versionString());
    writer.begin(QStringLiteral("m:DeleteItem"), {{QStringLiteral("DeleteType"), QStringLiteral("HardDelete")}});
    writer.begin(QStringLiteral("m:ItemIds"));
    writer.empty(QStringLiteral("t:ItemId"),
                 {{QStringLiteral("Id"), item.Id()}, {QStringLiteral("ChangeKey"), item.changeKey()}});
    return writer.finish();
}

} // namespace

std::optional<QByteArray> VQX3EWSStrictBase64(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || text.contains(u'\n') || text.contains(u'\r') || text.contains(u' ')) {
        return std::nullopt;
    }
    return *decoded;
}

std::shared_ptr<VQX3EWSAppManifest> VQX3EWSAppManifest::make(const QString& identifier, const QString& displayName,
                                                             const QString& version) {
    const QString operation = QStringLiteral("initWithIdentifier:displayName:andVersion:");
    const char* missing = identifier.isEmpty()    ? "appIdentifier"
                          : displayName.isEmpty() ? "displayName"
                          : version.isEmpty()     ? "appVersion"
                                                  : nullptr;
    if (missing) {
        VQX3Log::invalidParameter(ClassName, operation, QString::fromLatin1(missing));
        return nullptr;
    }
    return std::make_shared<VQX3EWSAppManifest>(identifier, displayName, version);
}

QString VQX3EWSAppManifest::description() const {
    return cocoaFormat(QStringLiteral("{ Identifier=%@, displayName=%@, appVersion=%@ }"), m_identifier, m_displayName,
                       m_version);
}

VQX3EWSGetManifestsRequest::VQX3EWSGetManifestsRequest(const VQX3EWSServerInfo& serverInfo)
    : VQX3EWSRequest(serverInfo.URL(), VQX3EWSGetManifestsBody()) {}

std::shared_ptr<VQX3EWSResponse> VQX3EWSGetManifestsRequest::createResponse() {
    return std::make_shared<VQX3EWSGetManifestsResponse>(shared_from_this());
}

QString VQX3EWSGetManifestsResponse::lorimelAppIdentifier() {
    const QString& set = VQX3EWSOutlookAddOnIdentifier();
    if (!set.isNull()) {
        return set;
    }
    return Bundle::mainBundle().objectForInfoDictionaryKey(ApplicationIdentifierInfoKey).toString().trimmed();
}

void VQX3EWSGetManifestsResponse::setLorimelAppIdentifier(const QString& identifier) {
    VQX3EWSOutlookAddOnIdentifier() = identifier;
}

QString VQX3EWSGetManifestsResponse::XMLResponseMessagesPath() const {
    return QStringLiteral("s:Body.GetAppManifestsResponse.m:Apps.t:App");
}

std::optional<Error> VQX3EWSGetManifestsResponse::parseXMLResponseMessage(const VQX3EWSXMLNode& app, int, int) {
    const auto bytes = VQX3EWSStrictBase64(app.string(QStringLiteral("t:Manifest")));
    const auto manifest = bytes ? VQX3EWSXMLNode::parse(*bytes) : std::nullopt;
    std::shared_ptr<VQX3EWSAppManifest> record;
    if (manifest) {
        record = VQX3EWSAppManifest::make(manifest->string(QStringLiteral("Id")),
                                          manifest->string(QStringLiteral("DisplayName._DefaultValue")),
                                          manifest->string(QStringLiteral("Version")));
    }
    if (!record) {
        VQX3Log::warn(
            QStringLiteral("[%@] Failed to parse XML manifest data. Manifest omitted due to privacy restrictions."),
            className());
    } else {
        m_manifests.append(record);
    }
    if (m_manifests.isEmpty()) {
        VQX3Log::warn(QStringLiteral("[%@] No manifests have been found!"), className());
    }
    return std::nullopt;
}

VQX3EWSOutlookFindItemRequest::VQX3EWSOutlookFindItemRequest(const VQX3EWSServerInfo& serverInfo)
    : VQX3EWSRequest(serverInfo.URL(), VQX3EWSOutlookFindItemBody(serverInfo)) {}

std::shared_ptr<VQX3EWSResponse> VQX3EWSOutlookFindItemRequest::createResponse() {
    return std::make_shared<VQX3EWSOutlookFindItemResponse>(shared_from_this());
}

QString VQX3EWSOutlookFindItemRequest::settingsItemClass(const QString& appIdentifier) {
    return QStringLiteral("IPM.Configuration.ClientExtension.") +
           QString::fromLatin1(QUuid(appIdentifier).toByteArray(QUuid::Id128)).toLower();
}

QString VQX3EWSOutlookFindItemResponse::XMLResponseMessagesPath() const {
    return QStringLiteral("s:Body.m:FindItemResponse.m:ResponseMessages.m:FindItemResponseMessage");
}

std::optional<Error> VQX3EWSOutlookFindItemResponse::parseXMLResponseMessage(const VQX3EWSXMLNode& message, int index,
                                                                             int total) {
    if (auto error = VQX3EWSResponse::parseXMLResponseMessage(message, index, total)) {
        return error;
    }
    const QList<const VQX3EWSXMLNode*> items = message.list(QStringLiteral("m:RootFolder.t:Items.t:Message"));
    if (items.isEmpty()) {
        VQX3Log::warn(QStringLiteral("[%@] message item has not been found!"), className());
        return std::nullopt;
    }
    QList<VQX3EWSId> found;
    for (const VQX3EWSXMLNode* item : items) {
        if (auto identifier = VQX3EWSId::make(item->string(QStringLiteral("t:ItemId._Id")),
                                              item->string(QStringLiteral("t:ItemId._ChangeKey")))) {
            found.append(*identifier);
        } else {
            VQX3Log::warn(
                QStringLiteral("[%@] Failed to parse XML messages data. Data omitted due to privacy restrictions"),
                className());
        }
    }
    if (found.isEmpty()) {
        VQX3Log::warn(QStringLiteral("[%@] No items have been found!"), className());
    } else {
        m_items = found;
    }
    return std::nullopt;
}

VQX3EWSGetExtendedPropertiesRequest::VQX3EWSGetExtendedPropertiesRequest(const VQX3EWSServerInfo& serverInfo,
                                                                         const VQX3EWSId& itemIdentifier)
    : VQX3EWSRequest(serverInfo.URL(), VQX3EWSGetExtendedPropertiesBody(serverInfo, itemIdentifier)) {}

std::shared_ptr<VQX3EWSResponse> VQX3EWSGetExtendedPropertiesRequest::createResponse() {
    return std::make_shared<VQX3EWSGetExtendedPropertiesResponse>(shared_from_this());
}

QString VQX3EWSGetExtendedPropertiesResponse::XMLResponseMessagesPath() const {
    return QStringLiteral(
        "s:Body.m:GetItemResponse.m:ResponseMessages.m:GetItemResponseMessage.m:Items.t:Message.t:ExtendedProperty");
}

std::optional<Error> VQX3EWSGetExtendedPropertiesResponse::parseXMLResponseMessage(const VQX3EWSXMLNode& property, int,
                                                                                   int) {
    const auto bytes = VQX3EWSStrictBase64(property.string(QStringLiteral("t:Value")));
    m_data = bytes.value_or(QByteArray());
    if (!bytes) {
        VQX3Log::warn(QStringLiteral("[%@] Extended properties has not been found!"), className());
    }
    return std::nullopt;
}

VQX3EWSOutlookDeleteItemRequest::VQX3EWSOutlookDeleteItemRequest(const VQX3EWSServerInfo& serverInfo,
                                                                 const VQX3EWSId& itemIdentifier)
    : VQX3EWSRequest(serverInfo.URL(), VQX3EWSOutlookDeleteItemBody(serverInfo, itemIdentifier)) {}

std::shared_ptr<VQX3EWSResponse> VQX3EWSOutlookDeleteItemRequest::createResponse() {
    return std::make_shared<VQX3EWSOutlookDeleteItemResponse>(shared_from_this());
}

QString VQX3EWSOutlookDeleteItemResponse::XMLResponseMessagesPath() const {
    return QStringLiteral("s:Body.m:DeleteItemResponse.m:ResponseMessages.m:DeleteItemResponseMessage");
}
