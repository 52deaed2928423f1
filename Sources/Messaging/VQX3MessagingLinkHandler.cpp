#include "VQX3MessagingLinkHandler.h"

#include "VQX3QIBMessagingManager.h"

#include "Sources/Notifications/VQX3AlertHandler.h"

#include "Platform/KXU/VQX3Log.h"

VQX3MessagingLinkHandler::VQX3MessagingLinkHandler(ManagerProvider managers, Confirmation confirm)
    : m_managers(std::move(managers)), m_confirm(std::move(confirm)) {}

std::shared_ptr<VQX3MessagingLinkHandler> VQX3MessagingLinkHandler::create(ManagerProvider managers,
                                                                           Confirmation confirm) {
    auto handler = std::make_shared<VQX3MessagingLinkHandler>(std::move(managers), std::move(confirm));
    std::weak_ptr<VQX3MessagingLinkHandler> weak = handler;
    handler->m_observer = NotificationCenter::defaultCenter().addObserver(
        DidReceiveURLNotification, [weak](const Notification& notification) {
            if (auto self = weak.lock()) {
                self->handleURL(notification.userInfo.value(URLKey).toUrl());
            }
        });
    return handler;
}

bool VQX3MessagingLinkHandler::handleURL(const QUrl& url) {
    if (url.scheme().compare(QLatin1String("vornu"), Qt::CaseInsensitive) != 0) {
        return false;
    }
    auto link = VQX3MessagingURLParser::parse(url);
    if (!link || link->action == 0) {
        return false;
    }
    link->participants.removeIf([](const QString& address) { return address.trimmed().isEmpty(); });
    if (link->participants.isEmpty()) {
        VQX3Log::warn(QStringLiteral("[%@] A messaging link without participants is ignored"), ClassName);
        return true;
    }
    if (!m_confirm) {
        VQX3Log::warn(QStringLiteral("[%@] No one to ask: the messaging link is ignored"), ClassName);
        return true;
    }
    std::weak_ptr<VQX3MessagingLinkHandler> weak = weak_from_this();
    const VQX3MessagingURLData data = *link;
    m_confirm(data, [weak, data](bool accepted) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (!accepted) {
            VQX3Log::info(QStringLiteral("[%@] The user declined the messaging link"), ClassName);
            return;
        }
        self->confirmed(data);
    });
    return true;
}

void VQX3MessagingLinkHandler::confirmed(const VQX3MessagingURLData& link) {
    auto manager = m_managers ? m_managers() : nullptr;
    if (!manager) {
        VQX3Log::warn(QStringLiteral("[%@] Messaging is not available: the link is dropped"), ClassName);
        return;
    }
    if (manager->isMessagingAvailable() && manager->state() != 1) {
        // The conversation list is still loading: an existing conversation would not
        // be found yet. The link waits for the list (the latest link wins).
        m_waitingLink = link;
        std::weak_ptr<VQX3MessagingLinkHandler> weak = weak_from_this();
        m_listObserver = NotificationCenter::defaultCenter().addObserver(
            VQX3QIBMessagingManager::DidUpdateConversationsListNotification, [weak](const Notification&) {
                auto self = weak.lock();
                auto current = self && self->m_managers ? self->m_managers() : nullptr;
                if (!self || !current || current->state() != 1 || !self->m_waitingLink) {
                    return;
                }
                const auto waiting = *std::exchange(self->m_waitingLink, std::nullopt);
                self->m_listObserver = ObserverToken();
                self->openLink(current, waiting);
            });
        return;
    }
    openLink(manager, link);
}

void VQX3MessagingLinkHandler::openLink(const std::shared_ptr<VQX3QIBMessagingManager>& manager,
                                        const VQX3MessagingURLData& link) {
    const auto types = manager->prioritizedAvailableProviderTypes();
    if (types.isEmpty()) {
        VQX3Log::warn(QStringLiteral("[%@] No messaging provider is available: the link is dropped"), ClassName);
        return;
    }
    // The cloud service takes one participant; the messaging server any number.
    unsigned type = types.first();
    if (link.participants.size() > 1 && type == 1 && types.contains(0u)) {
        type = 0;
    }
    auto conversation =
        manager->startMessaging(type, link.participants, link.subject.value_or(QString()), link.subject.has_value(),
                                link.messageBody.value_or(QString()), link.callbackURL);
    if (conversation && link.subject) {
        conversation->setEntrySubject(*link.subject);
    }
    m_lastOpened = conversation;
}

QString VQX3MessagingLinkHandler::confirmationText(const VQX3MessagingURLData& link) {
    QStringList lines;
    lines.append(QStringLiteral("Another program asks to start a conversation with %1.")
                     .arg(link.participants.join(QStringLiteral(", "))));
    if (link.subject) {
        lines.append(QStringLiteral("Subject: %1").arg(*link.subject));
    }
    if (link.messageBody) {
        lines.append(QStringLiteral("Prepared text (not sent until you send it): %1").arg(*link.messageBody));
    }
    if (link.callbackURL.isValid()) {
        lines.append(QStringLiteral("After you send a message, %1 will be opened.").arg(link.callbackURL.host()));
    }
    return lines.join(QLatin1Char('\n'));
}

VQX3MessagingLinkHandler::Confirmation VQX3MessagingLinkHandler::alertConfirmation() {
    return [](const VQX3MessagingURLData& link, std::function<void(bool)> answer) {
        VQX3AlertHandler::sharedInstance().showAlertWithTitle(
            QStringLiteral("Start a conversation?"), confirmationText(link),
            QStringList{QStringLiteral("Open Conversation"), QStringLiteral("Cancel")}, QString(), QString(),
            [answer = std::move(answer)](qint64 index) { answer(index == 0); });
    };
}
