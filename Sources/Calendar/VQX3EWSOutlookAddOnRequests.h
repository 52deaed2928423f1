#pragma once

#include "VQX3EWSId.h"
#include "VQX3EWSRequest.h"
#include "VQX3EWSResponse.h"

#include <QByteArray>
#include <QList>

#include <memory>

class VQX3EWSServerInfo;

// One add-in manifest installed in the mailbox.
class VQX3EWSAppManifest {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSAppManifest");
    // Nothing (logged) when one of the three is missing.
    static std::shared_ptr<VQX3EWSAppManifest> make(const QString& identifier, const QString& displayName,
                                                    const QString& version);
    const QString& appIdentifier() const { return m_identifier; }
    const QString& displayName() const { return m_displayName; }
    const QString& appVersion() const { return m_version; }
    // Second names of the same three.
    const QString& appId() const { return m_identifier; }
    const QString& appDisplayName() const { return m_displayName; }
    const QString& appVersionNumber() const { return m_version; }
    QString description() const;

    VQX3EWSAppManifest(QString identifier, QString displayName, QString version)
        : m_identifier(std::move(identifier)), m_displayName(std::move(displayName)), m_version(std::move(version)) {}

private:
    QString m_identifier;
    QString m_displayName;
    QString m_version;
};

// GetAppManifests: the add-ins installed in the mailbox.
class VQX3EWSGetManifestsRequest : public VQX3EWSRequest {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSGetManifestsRequest");
    explicit VQX3EWSGetManifestsRequest(const VQX3EWSServerInfo& serverInfo);
    QString className() const override { return ClassName; }
    std::shared_ptr<VQX3EWSResponse> createResponse() override;
};

class VQX3EWSGetManifestsResponse : public VQX3EWSResponse {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSGetManifestsResponse");
    using VQX3EWSResponse::VQX3EWSResponse;
    QString className() const override { return ClassName; }
    QString XMLResponseMessagesPath() const override;
    std::optional<Error> parseXMLResponseMessage(const VQX3EWSXMLNode& app, int index, int total) override;
    const QList<std::shared_ptr<VQX3EWSAppManifest>>& manifests() const { return m_manifests; }

    // The identifier (a GUID) of the system's own add-in, as its manifest writes it: a
    // deployment setting with no built-in value, read from the bundle's information
    // (ApplicationIdentifierInfoKey) unless set.
    inline static const QString ApplicationIdentifierInfoKey = QStringLiteral("VQX3OutlookAddOnApplicationIdentifier");
    static QString lorimelAppIdentifier();
    static void setLorimelAppIdentifier(const QString& identifier);

private:
    QList<std::shared_ptr<VQX3EWSAppManifest>> m_manifests;
};

// FindItem of the add-in's hidden settings items in the inbox.
class VQX3EWSOutlookFindItemRequest : public VQX3EWSRequest {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSOutlookFindItemRequest");
    explicit VQX3EWSOutlookFindItemRequest(const VQX3EWSServerInfo& serverInfo);
    QString className() const override { return ClassName; }
    std::shared_ptr<VQX3EWSResponse> createResponse() override;
    // "IPM.Configuration.ClientExtension." and the identifier as 32 lower-case hex digits.
    static QString settingsItemClass(const QString& appIdentifier);
};

class VQX3EWSOutlookFindItemResponse : public VQX3EWSResponse {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSOutlookFindItemResponse");
    using VQX3EWSResponse::VQX3EWSResponse;
    QString className() const override { return ClassName; }
    QString XMLResponseMessagesPath() const override;
    std::optional<Error> parseXMLResponseMessage(const VQX3EWSXMLNode& message, int index, int total) override;
    const QList<VQX3EWSId>& messagesItemId() const { return m_items; }

private:
    QList<VQX3EWSId> m_items;
};

// GetItem of the settings item's binary property 31751.
class VQX3EWSGetExtendedPropertiesRequest : public VQX3EWSRequest {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSGetExtendedPropertiesRequest");
    VQX3EWSGetExtendedPropertiesRequest(const VQX3EWSServerInfo& serverInfo, const VQX3EWSId& itemIdentifier);
    QString className() const override { return ClassName; }
    std::shared_ptr<VQX3EWSResponse> createResponse() override;
};

class VQX3EWSGetExtendedPropertiesResponse : public VQX3EWSResponse {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSGetExtendedPropertiesResponse");
    using VQX3EWSResponse::VQX3EWSResponse;
    QString className() const override { return ClassName; }
    QString XMLResponseMessagesPath() const override;
    std::optional<Error> parseXMLResponseMessage(const VQX3EWSXMLNode& property, int index, int total) override;
    const QByteArray& XMLData() const { return m_data; }

private:
    QByteArray m_data;
};

// DeleteItem, hard delete, of one item.
class VQX3EWSOutlookDeleteItemRequest : public VQX3EWSRequest {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSOutlookDeleteItemRequest");
    VQX3EWSOutlookDeleteItemRequest(const VQX3EWSServerInfo& serverInfo, const VQX3EWSId& itemIdentifier);
    QString className() const override { return ClassName; }
    std::shared_ptr<VQX3EWSResponse> createResponse() override;
};

class VQX3EWSOutlookDeleteItemResponse : public VQX3EWSResponse {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSOutlookDeleteItemResponse");
    using VQX3EWSResponse::VQX3EWSResponse;
    QString className() const override { return ClassName; }
    QString XMLResponseMessagesPath() const override;
};

// Standard Base64 with no option: any other character, a line break included, fails.
std::optional<QByteArray> VQX3EWSStrictBase64(const QString& text);
