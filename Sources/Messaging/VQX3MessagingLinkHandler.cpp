#include "VQX3MessagingLinkHandler.h"

#include "VQX3QIBMessagingManager.h"

#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3NSString.h"

#include "Sources/Core/VQX3WindowIdentifiers.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

VQX3MessagingLinkHandler::VQX3MessagingLinkHandler(ManagerProvider managers, Confirmation confirm,
                                                   PartialConfirmation confirmPartial, FailureReport reportFailure)
    : m_managers(std::move(managers)), m_confirm(std::move(confirm)), m_confirmPartial(std::move(confirmPartial)),
      m_reportFailure(std::move(reportFailure)) {}

std::shared_ptr<VQX3MessagingLinkHandler> VQX3MessagingLinkHandler::create(ManagerProvider managers,
                                                                           Confirmation confirm,
                                                                           PartialConfirmation confirmPartial,
                                                                           FailureReport reportFailure) {
    auto handler = std::make_shared<VQX3MessagingLinkHandler>(std::move(managers), std::move(confirm),
                                                              std::move(confirmPartial), std::move(reportFailure));
    std::weak_ptr<VQX3MessagingLinkHandler> weak = handler;
    handler->m_observer = NotificationCenter::defaultCenter().addObserver(
        DidReceiveURLNotification, [weak](const Notification& notification) {
            if (auto self = weak.lock()) {
                self->handleURL(notification.userInfo.value(URLKey).toUrl());
            }
        });
    return handler;
}

std::shared_ptr<VQX3MessagingLinkHandler> VQX3MessagingLinkHandler::create(ManagerProvider managers,
                                                                           VQX3AlertHandler& alerts) {
    return create(std::move(managers), alertConfirmation(alerts), alertPartialConfirmation(alerts),
                  alertFailureReport(alerts));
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
    if (manager->isMessagingAvailable() && manager->state() != VQX3MessagingManagerState::Loaded) {
        // The conversation list is still loading: an existing conversation would not
        // be found yet. The link waits for the list (the latest link wins).
        m_waitingLink = link;
        VQX3Log::info(QStringLiteral("[%@] messaging manager is not loaded yet, will retry after a few seconds"),
                      ClassName);
        std::weak_ptr<VQX3MessagingLinkHandler> weak = weak_from_this();
        m_listObserver = NotificationCenter::defaultCenter().addObserver(
            VQX3QIBMessagingManager::DidUpdateConversationsListNotification, [weak](const Notification&) {
                auto self = weak.lock();
                auto current = self && self->m_managers ? self->m_managers() : nullptr;
                if (self && current && current->state() == VQX3MessagingManagerState::Loaded) {
                    self->openWaitingLink();
                }
            });
        // Five seconds on, the link goes ahead whether the list has loaded or not.
        m_waitingTimeout = Clock::current().schedule(5.0, false, [weak] {
            if (auto self = weak.lock()) {
                self->openWaitingLink();
            }
        });
        return;
    }
    openLink(manager, link, false);
}

void VQX3MessagingLinkHandler::openWaitingLink() {
    m_listObserver = ObserverToken();
    if (m_waitingTimeout) {
        m_waitingTimeout->cancel();
        m_waitingTimeout.reset();
    }
    auto manager = m_managers ? m_managers() : nullptr;
    if (!m_waitingLink || !manager) {
        return;
    }
    openLink(manager, *std::exchange(m_waitingLink, std::nullopt), false, true);
}

void VQX3MessagingLinkHandler::openLink(const std::shared_ptr<VQX3QIBMessagingManager>& manager,
                                        const VQX3MessagingURLData& link, bool forceCreation, bool isRetry) {
    VQX3Log::info(QStringLiteral("[%@] openConversationWithMessagingData: %@ forceCreation: %d isRetry: %d"), ClassName,
                  QString::number(link.participants.size()), forceCreation, isRetry);
    std::weak_ptr<VQX3MessagingLinkHandler> weak = weak_from_this();
    manager->startDirectMessagingWithAddresses(
        link.participants, link.subject.value_or(QString()), link.messageBody.value_or(QString()), link.callbackURL,
        forceCreation,
        [weak, link, forceCreation, isRetry](bool found, const QList<unsigned>& providerTypes,
                                             const QStringList& valid) {
            if (auto self = weak.lock()) {
                self->directMessagingAnswered(link, forceCreation, isRetry, found, providerTypes, valid);
            }
        });
}

void VQX3MessagingLinkHandler::directMessagingAnswered(const VQX3MessagingURLData& link, bool forceCreation,
                                                       bool isRetry, bool found, const QList<unsigned>& providerTypes,
                                                       const QStringList& validAddresses) {
    if (!found && !providerTypes.isEmpty() && !m_validationRetried) {
        // Some provider knows the addresses but none took them: asked once more, five
        // seconds on (its answer is final).
        m_validationRetried = true;
        std::weak_ptr<VQX3MessagingLinkHandler> weak = weak_from_this();
        Clock::current().schedule(5.0, false, [weak, link, forceCreation, isRetry] {
            auto self = weak.lock();
            auto manager = self && self->m_managers ? self->m_managers() : nullptr;
            if (manager) {
                self->openLink(manager, link, forceCreation, isRetry);
            }
        });
        return;
    }
    m_validationRetried = false;
    if (!validAddresses.isEmpty() && validAddresses.size() != link.participants.size() && !forceCreation) {
        // Some addresses cannot be reached: nothing was started. Going on without them
        // is the user's choice.
        QStringList unreachable;
        for (const auto& address : link.participants) {
            if (!validAddresses.contains(address, Qt::CaseInsensitive)) {
                unreachable.append(address);
            }
        }
        VQX3MessagingURLData reachable = link;
        reachable.participants = validAddresses;
        std::weak_ptr<VQX3MessagingLinkHandler> weak = weak_from_this();
        const auto goOn = [weak, reachable](bool accepted) {
            auto self = weak.lock();
            if (!self || !accepted) {
                return;
            }
            if (auto manager = self->m_managers ? self->m_managers() : nullptr) {
                self->openLink(manager, reachable, true);
            }
        };
        if (unreachable.isEmpty()) {
            // The same address written twice.
            goOn(true);
        } else if (m_confirmPartial) {
            m_confirmPartial(unreachable, goOn);
        } else {
            VQX3Log::warn(QStringLiteral("[%@] No one to ask: the messaging link is dropped"), ClassName);
        }
        return;
    }
    if (found) {
        m_startedLink = link;
        m_lastOpened.reset();
        return;
    }
    VQX3Log::warn(QStringLiteral("[%@] No messaging provider reaches the link's addresses (%@ providers with some)"),
                  ClassName, QString::number(providerTypes.size()));
    if (m_reportFailure) {
        m_reportFailure(link.participants);
    }
}

std::shared_ptr<VQX3MessagingConversation> VQX3MessagingLinkHandler::lastOpenedConversation() const {
    if (auto known = m_lastOpened.lock()) {
        return known;
    }
    auto manager = m_managers ? m_managers() : nullptr;
    if (!manager || !m_startedLink) {
        return nullptr;
    }
    // The conversation may open later (after a check or the server's answer): it is the
    // newest open one with exactly the link's participants.
    QList<std::shared_ptr<VQX3MessagingConversation>> candidates;
    for (unsigned type : VQX3QIBMessagingManager::allProviderTypesSortedByPriority()) {
        candidates.append(manager->conversationsForAddresses(m_startedLink->participants, type, std::nullopt));
    }
    for (const auto& open : manager->openedConversationArray()) {
        if (candidates.contains(open)) {
            m_lastOpened = open;
            return open;
        }
    }
    return nullptr;
}

QString VQX3MessagingLinkHandler::confirmationText(const VQX3MessagingURLData& link) {
    QStringList lines;
    lines.append(
        QStringLiteral("Another program asks to start a conversation with %1.")
            .arg(VQX3NSString::stringByEscapingControlCharacters(link.participants.join(QStringLiteral(", ")))));
    // What the link says shows as it is: a control character cannot hide or reorder text.
    if (link.subject) {
        lines.append(QStringLiteral("Subject: %1").arg(VQX3NSString::stringByEscapingControlCharacters(*link.subject)));
    }
    if (link.messageBody) {
        lines.append(QStringLiteral("Prepared text (not sent until you send it): %1")
                         .arg(VQX3NSString::stringByEscapingControlCharacters(*link.messageBody, true)));
    }
    if (link.callbackURL.isValid()) {
        lines.append(QStringLiteral("After you send a message, %1 will be opened.").arg(link.callbackURL.host()));
    }
    return lines.join(QLatin1Char('\n'));
}

VQX3MessagingLinkHandler::Confirmation VQX3MessagingLinkHandler::alertConfirmation(VQX3AlertHandler& alerts) {
    return [alerts = &alerts](const VQX3MessagingURLData& link, std::function<void(bool)> answer) {
        alerts->showAlertWithTitle(QStringLiteral("Start a conversation?"), confirmationText(link),
                                   QStringList{QStringLiteral("Open Conversation"), QStringLiteral("Cancel")},
                                   QString(), QString(),
                                   [answer = std::move(answer)](qint64 index) { answer(index == 0); });
    };
}

QString VQX3MessagingLinkHandler::unableToSendText(const QStringList& addresses) {
    return VQX3LocalizedString("VQX3ErrorUnableToSendMessage", "Unable to send a message to") +
           QStringLiteral(" \n%1").arg(addresses.join(QLatin1Char('\n')));
}

VQX3MessagingLinkHandler::PartialConfirmation
VQX3MessagingLinkHandler::alertPartialConfirmation(VQX3AlertHandler& alerts) {
    return [alerts = &alerts](const QStringList& unreachable, std::function<void(bool)> answer) {
        alerts->showStagingViewAlertWithTitle(
            QString(),
            VQX3LocalizedString("VQX3StagingAreaAlertInvalidMessagingAddresses",
                                "The following selected contacts do not have a valid messaging address:"),
            VQX3LocalizedString("VQX3StagingAreaAlertProceedConversation",
                                "The conversation will proceed without these contacts."),
            unreachable.join(QLatin1Char('\n')), [answer = std::move(answer)](qint64 index) { answer(index == 0); });
    };
}

VQX3MessagingLinkHandler::FailureReport VQX3MessagingLinkHandler::alertFailureReport(VQX3AlertHandler& alerts) {
    return [alerts = &alerts](const QStringList& addresses) {
        alerts->showAlertWithTitle(QString(), unableToSendText(addresses), VQX3MainWindowIdentifier);
    };
}
