#pragma once

#include "VQX3EWSId.h"
#include "VQX3EWSRequest.h"
#include "VQX3EWSResponse.h"

#include <QList>

#include <memory>

class VQX3EWSCalendar;
class VQX3EWSServerInfo;
class VQX3EWSGetStreamingEventsResponse;

// The four identifiers of a moved item.
struct VQX3EWSMovedItemId {
    VQX3EWSId currentItemID;
    VQX3EWSId oldItemID;
    VQX3EWSId currentFolderID;
    VQX3EWSId oldFolderID;
    QString description() const;
};

// The items of one notification, by event kind.
struct VQX3EWSGetStreamingEventsResponseData {
    QList<VQX3EWSId> created;
    QList<VQX3EWSId> modified;
    QList<VQX3EWSMovedItemId> moved;
    QList<VQX3EWSId> deleted;
    QString description() const;
};

// Told on the main thread, in the order the batches were read.
class VQX3EWSGetStreamingEventsResponseDelegate {
public:
    virtual ~VQX3EWSGetStreamingEventsResponseDelegate() = default;
    virtual void
    ewsGetStreamingEventsResponseDidReceiveData(VQX3EWSGetStreamingEventsResponse& response,
                                                const std::optional<VQX3EWSGetStreamingEventsResponseData>& data,
                                                const QString& subscriptionId, bool connectionClosed) = 0;
};

// Subscribe with a streaming subscription of calendar folders.
class VQX3EWSStreamingSubscriptionRequest : public VQX3EWSRequest {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSStreamingSubscriptionRequest");
    VQX3EWSStreamingSubscriptionRequest(const VQX3EWSServerInfo& serverInfo,
                                        const QList<std::shared_ptr<VQX3EWSCalendar>>& calendars);
    QString className() const override { return ClassName; }
    std::shared_ptr<VQX3EWSResponse> createResponse() override;
};

class VQX3EWSStreamingSubscriptionResponse : public VQX3EWSResponse {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSStreamingSubscriptionResponse");
    using VQX3EWSResponse::VQX3EWSResponse;
    QString className() const override { return ClassName; }
    QString XMLResponseMessagesPath() const override;
    int maximumNumberOfMessages() const override { return 1; }
    std::optional<Error> parseXMLResponseMessage(const VQX3EWSXMLNode& message, int index, int total) override;
    const QString& subscriptionId() const { return m_subscriptionId; }

private:
    QString m_subscriptionId;
};

// The long-lived GetStreamingEvents; its answer stays open and carries one document per
// batch or keep-alive.
class VQX3EWSGetStreamingEventsRequest : public VQX3EWSRequest {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSGetStreamingEventsRequest");
    VQX3EWSGetStreamingEventsRequest(const VQX3EWSServerInfo& serverInfo, const QString& subscriptionId,
                                     quint32 timeout,
                                     std::weak_ptr<VQX3EWSGetStreamingEventsResponseDelegate> delegate);
    QString className() const override { return ClassName; }
    std::shared_ptr<VQX3EWSResponse> createResponse() override;
    std::weak_ptr<VQX3EWSGetStreamingEventsResponseDelegate> responseDelegate() const { return m_responseDelegate; }

private:
    std::weak_ptr<VQX3EWSGetStreamingEventsResponseDelegate> m_responseDelegate;
};

class VQX3EWSGetStreamingEventsResponse : public VQX3EWSResponse,
                                          public std::enable_shared_from_this<VQX3EWSGetStreamingEventsResponse> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSGetStreamingEventsResponse");
    explicit VQX3EWSGetStreamingEventsResponse(const std::shared_ptr<VQX3EWSRequest>& request);
    QString className() const override { return ClassName; }
    QString XMLResponseMessagesPath() const override;
    int maximumNumberOfMessages() const override { return 1; }
    std::optional<Error> parseXMLResponseMessage(const VQX3EWSXMLNode& message, int index, int total) override;

    static std::optional<QList<VQX3EWSId>> meetingIdsFromXMLEvents(const QList<const VQX3EWSXMLNode*>& events);
    static std::optional<QList<VQX3EWSMovedItemId>>
    movedMeetingIdsFromXMLEvents(const QList<const VQX3EWSXMLNode*>& events);
    static std::optional<VQX3EWSId> meetingIdFromXMLId(const VQX3EWSXMLNode* identifier);

private:
    void notifyDelegateWithData(const std::optional<VQX3EWSGetStreamingEventsResponseData>& data,
                                const QString& subscriptionId, bool connectionClosed);
    std::weak_ptr<VQX3EWSGetStreamingEventsResponseDelegate> m_delegate;
};

class VQX3EWSUnsubscribeRequest : public VQX3EWSRequest {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSUnsubscribeRequest");
    VQX3EWSUnsubscribeRequest(const VQX3EWSServerInfo& serverInfo, const QString& subscriptionId);
    QString className() const override { return ClassName; }
    std::shared_ptr<VQX3EWSResponse> createResponse() override;
};

class VQX3EWSUnsubscribeResponse : public VQX3EWSResponse {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSUnsubscribeResponse");
    using VQX3EWSResponse::VQX3EWSResponse;
    QString className() const override { return ClassName; }
    QString XMLResponseMessagesPath() const override;
    int maximumNumberOfMessages() const override { return 1; }
};
