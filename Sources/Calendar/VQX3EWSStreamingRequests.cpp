#include "VQX3EWSStreamingRequests.h"

#include "VQX3EWSCalendar.h"
#include "VQX3EWSError.h"
#include "VQX3EWSServerInfo.h"
#include "VQX3EWSSoapWriter.h"
#include "VQX3EWSXMLNode.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"

QString VQX3EWSGetStreamingEventsResponseData::description() const {
    return cocoaFormat(QStringLiteral("{ created=%ld modified=%ld moved=%ld deleted=%ld }"), qint64(created.size()),
                       qint64(modified.size()), qint64(moved.size()), qint64(deleted.size()));
}

QString VQX3EWSMovedItemId::description() const {
    return cocoaFormat(QStringLiteral("{ CurrentItemID=%@ OldItemID=%@ CurrentFolderID=%@ OldFolderID=%@ }"),
                       currentItemID.description(), oldItemID.description(), currentFolderID.description(),
                       oldFolderID.description());
}

namespace {

void VQX3EWSStreamingLogEvents(const QString& subscriptionId, qint64 count, const char* kind) {
    VQX3Log::debug(QStringLiteral("[%@] Subscription: '%@' received: %lu '%@' events"),
                   VQX3EWSGetStreamingEventsResponse::ClassName, subscriptionId, quint64(count),
                   QString::fromLatin1(kind));
}

QByteArray VQX3EWSSubscribeBody(const VQX3EWSServerInfo& serverInfo,
                                const QList<std::shared_ptr<VQX3EWSCalendar>>& calendars) {
    VQX3EWSSoapWriter writer(false, VQX3EWSSoapWriter::standardNamespaces());
    writer.beginHeader(serverInfo.versionString());
    writer.endHeader();
    writer.beginBody();
    writer.begin(QStringLiteral("m:Subscribe"));
    writer.begin(QStringLiteral("m:StreamingSubscriptionRequest"));
    writer.begin(QStringLiteral("t:FolderIds"));
    for (const auto& calendar : calendars) {
        writer.empty(QStringLiteral("t:FolderId"), {{QStringLiteral("Id"), calendar->identifier().Id()},
                                                    {QStringLiteral("ChangeKey"), calendar->identifier().changeKey()}});
    }
    writer.end();
    writer.begin(QStringLiteral("t:EventTypes"));
    for (const char* type : {"CreatedEvent", "ModifiedEvent", "DeletedEvent", "MovedEvent"}) {
        writer.text(QStringLiteral("t:EventType"), QString::fromLatin1(type));
    }
    return writer.finish();
}

QByteArray VQX3EWSGetStreamingEventsBody(const VQX3EWSServerInfo& serverInfo, const QString& subscriptionId,
                                         quint32 timeout) {
    VQX3EWSSoapWriter writer(false, VQX3EWSSoapWriter::standardNamespaces());
    writer.beginHeader(serverInfo.versionString());
    writer.endHeader();
    writer.beginBody();
    writer.begin(QStringLiteral("m:GetStreamingEvents"));
    writer.begin(QStringLiteral("m:SubscriptionIds"));
    writer.text(QStringLiteral("t:SubscriptionId"), subscriptionId);
    writer.end();
    writer.text(QStringLiteral("m:ConnectionTimeout"), QString::number(timeout));
    return writer.finish();
}

QByteArray VQX3EWSUnsubscribeBody(const VQX3EWSServerInfo& serverInfo, const QString& subscriptionId) {
    VQX3EWSSoapWriter writer(true, {{QStringLiteral("soap"), VQX3EWSSoapWriter::SoapNamespace},
                                    {QStringLiteral("t"), VQX3EWSSoapWriter::TypesNamespace}});
    writer.beginHeader(serverInfo.versionString());
    writer.endHeader();
    writer.beginBody();
    writer.begin(QStringLiteral("Unsubscribe"), {{QStringLiteral("xmlns"), VQX3EWSSoapWriter::MessagesNamespace}});
    writer.text(QStringLiteral("SubscriptionId"), subscriptionId);
    return writer.finish();
}

} // namespace

VQX3EWSStreamingSubscriptionRequest::VQX3EWSStreamingSubscriptionRequest(
    const VQX3EWSServerInfo& serverInfo, const QList<std::shared_ptr<VQX3EWSCalendar>>& calendars)
    : VQX3EWSRequest(serverInfo.URL(), VQX3EWSSubscribeBody(serverInfo, calendars)) {}

std::shared_ptr<VQX3EWSResponse> VQX3EWSStreamingSubscriptionRequest::createResponse() {
    return std::make_shared<VQX3EWSStreamingSubscriptionResponse>(shared_from_this());
}

QString VQX3EWSStreamingSubscriptionResponse::XMLResponseMessagesPath() const {
    return QStringLiteral("s:Body.m:SubscribeResponse.m:ResponseMessages.m:SubscribeResponseMessage");
}

std::optional<Error> VQX3EWSStreamingSubscriptionResponse::parseXMLResponseMessage(const VQX3EWSXMLNode& message,
                                                                                   int index, int total) {
    if (auto error = VQX3EWSResponse::parseXMLResponseMessage(message, index, total)) {
        return error;
    }
    m_subscriptionId = message.string(QStringLiteral("m:SubscriptionId"));
    if (m_subscriptionId.isEmpty()) {
        VQX3Log::warn(QStringLiteral("[%@] Empty subscription ID!"), className());
    }
    return std::nullopt;
}

VQX3EWSGetStreamingEventsRequest::VQX3EWSGetStreamingEventsRequest(
    const VQX3EWSServerInfo& serverInfo, const QString& subscriptionId, quint32 timeout,
    std::weak_ptr<VQX3EWSGetStreamingEventsResponseDelegate> delegate)
    : VQX3EWSRequest(serverInfo.URL(), VQX3EWSGetStreamingEventsBody(serverInfo, subscriptionId, timeout)),
      m_responseDelegate(std::move(delegate)) {}

std::shared_ptr<VQX3EWSResponse> VQX3EWSGetStreamingEventsRequest::createResponse() {
    return std::make_shared<VQX3EWSGetStreamingEventsResponse>(shared_from_this());
}

VQX3EWSGetStreamingEventsResponse::VQX3EWSGetStreamingEventsResponse(const std::shared_ptr<VQX3EWSRequest>& request)
    : VQX3EWSResponse(request, Streaming) {
    if (const auto events = std::dynamic_pointer_cast<VQX3EWSGetStreamingEventsRequest>(request)) {
        m_delegate = events->responseDelegate();
    }
}

QString VQX3EWSGetStreamingEventsResponse::XMLResponseMessagesPath() const {
    return QStringLiteral(
        "soap11:Body.m:GetStreamingEventsResponse.m:ResponseMessages.m:GetStreamingEventsResponseMessage");
}

std::optional<VQX3EWSId> VQX3EWSGetStreamingEventsResponse::meetingIdFromXMLId(const VQX3EWSXMLNode* identifier) {
    if (!identifier) {
        return std::nullopt;
    }
    return VQX3EWSId::make(identifier->attribute(QStringLiteral("Id")),
                           identifier->attribute(QStringLiteral("ChangeKey")));
}

std::optional<QList<VQX3EWSId>>
VQX3EWSGetStreamingEventsResponse::meetingIdsFromXMLEvents(const QList<const VQX3EWSXMLNode*>& events) {
    QList<VQX3EWSId> made;
    for (const VQX3EWSXMLNode* event : events) {
        const VQX3EWSXMLNode* item = event->child(QStringLiteral("t:ItemId"));
        if (!item) {
            continue; // an event about a folder
        }
        if (auto identifier = meetingIdFromXMLId(item)) {
            made.append(*identifier);
        } else {
            VQX3Log::warn(
                QStringLiteral("[%@] Failed to parse XML event data. Data omitted due to privacy restrictions"),
                ClassName);
        }
    }
    return made.isEmpty() ? std::nullopt : std::optional(made);
}

std::optional<QList<VQX3EWSMovedItemId>>
VQX3EWSGetStreamingEventsResponse::movedMeetingIdsFromXMLEvents(const QList<const VQX3EWSXMLNode*>& events) {
    QList<VQX3EWSMovedItemId> made;
    for (const VQX3EWSXMLNode* event : events) {
        if (!event->child(QStringLiteral("t:ItemId"))) {
            continue;
        }
        const auto current = meetingIdFromXMLId(event->child(QStringLiteral("t:ItemId")));
        const auto old = meetingIdFromXMLId(event->child(QStringLiteral("t:OldItemId")));
        const auto folder = meetingIdFromXMLId(event->child(QStringLiteral("t:ParentFolderId")));
        const auto oldFolder = meetingIdFromXMLId(event->child(QStringLiteral("t:OldParentFolderId")));
        if (current && old && folder && oldFolder) {
            made.append({*current, *old, *folder, *oldFolder});
        } else {
            VQX3Log::warn(
                QStringLiteral("[%@] Failed to parse XML event data. Data omitted due to privacy restrictions"),
                ClassName);
        }
    }
    return made.isEmpty() ? std::nullopt : std::optional(made);
}

std::optional<Error> VQX3EWSGetStreamingEventsResponse::parseXMLResponseMessage(const VQX3EWSXMLNode& message,
                                                                                int index, int total) {
    if (auto error = VQX3EWSResponse::parseXMLResponseMessage(message, index, total)) {
        notifyDelegateWithData(std::nullopt, QString(), true);
        return error;
    }
    const QString status = message.string(QStringLiteral("m:ConnectionStatus"));
    if (status.isEmpty()) {
        VQX3Log::warn(QStringLiteral("[%@] Empty connection status!"), className());
    } else if (status != QLatin1String("OK")) {
        const Error error = VQX3EWSError::errorWithCode(VQX3EWSErrorCode::SubscriptionClosed);
        VQX3Log::error(QStringLiteral("[%@] Invalid connection status: %@"), className(), error);
        notifyDelegateWithData(std::nullopt, QString(), true);
        return error;
    }
    const QList<const VQX3EWSXMLNode*> notifications = message.list(QStringLiteral("m:Notifications.m:Notification"));
    if (!notifications.isEmpty()) {
        VQX3Log::debug(QStringLiteral("[%@] Received: %lu notifications"), className(), quint64(notifications.size()));
    }
    for (const VQX3EWSXMLNode* notification : notifications) {
        const QString subscriptionId = notification->string(QStringLiteral("t:SubscriptionId"));
        VQX3EWSGetStreamingEventsResponseData data;
        data.created =
            meetingIdsFromXMLEvents(notification->list(QStringLiteral("t:CreatedEvent"))).value_or(QList<VQX3EWSId>());
        VQX3EWSStreamingLogEvents(subscriptionId, data.created.size(), "CreatedEvent");
        data.modified =
            meetingIdsFromXMLEvents(notification->list(QStringLiteral("t:ModifiedEvent"))).value_or(QList<VQX3EWSId>());
        VQX3EWSStreamingLogEvents(subscriptionId, data.modified.size(), "ModifiedEvent");
        data.moved = movedMeetingIdsFromXMLEvents(notification->list(QStringLiteral("t:MovedEvent")))
                         .value_or(QList<VQX3EWSMovedItemId>());
        VQX3EWSStreamingLogEvents(subscriptionId, data.moved.size(), "MovedEvent");
        data.deleted =
            meetingIdsFromXMLEvents(notification->list(QStringLiteral("t:DeletedEvent"))).value_or(QList<VQX3EWSId>());
        VQX3EWSStreamingLogEvents(subscriptionId, data.deleted.size(), "DeletedEvent");
        if (!subscriptionId.isEmpty() &&
            !(data.created.isEmpty() && data.modified.isEmpty() && data.moved.isEmpty() && data.deleted.isEmpty())) {
            notifyDelegateWithData(data, subscriptionId, false);
        }
    }
    return std::nullopt;
}

void VQX3EWSGetStreamingEventsResponse::notifyDelegateWithData(
    const std::optional<VQX3EWSGetStreamingEventsResponseData>& data, const QString& subscriptionId,
    bool connectionClosed) {
    std::weak_ptr<VQX3EWSGetStreamingEventsResponse> weak = weak_from_this();
    dispatchMain([weak, data, subscriptionId, connectionClosed] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        if (const auto delegate = self->m_delegate.lock()) {
            delegate->ewsGetStreamingEventsResponseDidReceiveData(*self, data, subscriptionId, connectionClosed);
        }
    });
}

VQX3EWSUnsubscribeRequest::VQX3EWSUnsubscribeRequest(const VQX3EWSServerInfo& serverInfo, const QString& subscriptionId)
    : VQX3EWSRequest(serverInfo.URL(), VQX3EWSUnsubscribeBody(serverInfo, subscriptionId)) {}

std::shared_ptr<VQX3EWSResponse> VQX3EWSUnsubscribeRequest::createResponse() {
    return std::make_shared<VQX3EWSUnsubscribeResponse>(shared_from_this());
}

QString VQX3EWSUnsubscribeResponse::XMLResponseMessagesPath() const {
    return QStringLiteral("s:Body.m:UnsubscribeResponse.m:ResponseMessages.m:UnsubscribeResponseMessage");
}
