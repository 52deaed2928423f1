#pragma once

#include "VQX3EWSId.h"
#include "VQX3EWSRequest.h"
#include "VQX3EWSResponse.h"

#include <optional>

class VQX3EWSServerInfo;

// InstallApp of an add-in manifest (its document, sent Base64-encoded).
class VQX3EWSOutlookAddOnInstallRequest : public VQX3EWSRequest {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSOutlookAddOnInstallRequest");
    VQX3EWSOutlookAddOnInstallRequest(const VQX3EWSServerInfo& serverInfo, const QByteArray& manifest);
    QString className() const override { return ClassName; }
    std::shared_ptr<VQX3EWSResponse> createResponse() override;
};

// UninstallApp of an add-in by its identifier.
class VQX3EWSOutlookAddOnUninstallRequest : public VQX3EWSRequest {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSOutlookAddOnUninstallRequest");
    VQX3EWSOutlookAddOnUninstallRequest(const VQX3EWSServerInfo& serverInfo, const QString& addOnIdentifier);
    QString className() const override { return ClassName; }
    std::shared_ptr<VQX3EWSResponse> createResponse() override;
};

// UpdateItem setting the add-in settings property of an item to a Base64 text.
class VQX3EWSOutlookUpdateItemExtendedPropertiesRequest : public VQX3EWSRequest {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSOutlookUpdateItemExtendedPropertiesRequest");
    VQX3EWSOutlookUpdateItemExtendedPropertiesRequest(const VQX3EWSServerInfo& serverInfo, const VQX3EWSId& item,
                                                      const QString& base64Properties);
    QString className() const override { return ClassName; }
    std::shared_ptr<VQX3EWSResponse> createResponse() override;
};

// CreateItem of the add-in's settings message in the inbox.
class VQX3EWSOutlookCreateItemRequest : public VQX3EWSRequest {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSOutlookCreateItemRequest");
    explicit VQX3EWSOutlookCreateItemRequest(const VQX3EWSServerInfo& serverInfo);
    // The settings document a new item starts with: an empty settings object.
    static QByteArray initialSettingsDocument();
    QString className() const override { return ClassName; }
    std::shared_ptr<VQX3EWSResponse> createResponse() override;
};

// The answer of one of the four. Update, install and uninstall read only the response
// code of each message (without its message text); create reads the new item as well.
class VQX3EWSOutlookChangeResponse : public VQX3EWSResponse {
public:
    enum Kind { Create, Update, Install, Uninstall };
    VQX3EWSOutlookChangeResponse(std::shared_ptr<VQX3EWSRequest> request, Kind kind)
        : VQX3EWSResponse(std::move(request)), m_kind(kind) {}
    QString className() const override;
    QString XMLResponseMessagesPath() const override;
    std::optional<Error> parseXMLResponseMessage(const VQX3EWSXMLNode& message, int index, int total) override;
    const std::optional<VQX3EWSId>& messageItemId() const { return m_messageItemId; }

private:
    Kind m_kind;
    std::optional<VQX3EWSId> m_messageItemId;
};
