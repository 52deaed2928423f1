#include "VQX3CallLogMeetingJoin.h"

#include "Sources/Meetings/VQX3VerdakDialer.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <QApplication>
#include <QWidget>

VQX3CallLogMeetingJoin::VQX3CallLogMeetingJoin(QString className, Joiner joiner, VQX3AlertHandler& alerts,
                                               QWidget* anchor)
    : m_className(std::move(className)), m_joiner(std::move(joiner)), m_alerts(alerts), m_anchor(anchor) {}

QString VQX3CallLogMeetingJoin::virtualRoomNotFoundText() {
    return VQX3LocalizedString(
        "VQX3ErrorVirtualRoomNotFound",
        "The meeting room could not be found or is no longer valid.  Check the meeting address and try again.");
}

void VQX3CallLogMeetingJoin::showJoinError(VQX3AlertHandler& alerts, const Error& error) {
    // The phone-mode refusal has had its own alert already.
    if (VQX3VerdakDialer::isCannotJoinInPhoneModeError(error)) {
        return;
    }
    if (error.code() == KXErrorVirtualRoomNotFound) {
        alerts.showAlertWithTitle(virtualRoomNotFoundText());
        return;
    }
    alerts.handleError(error);
}

void VQX3CallLogMeetingJoin::joinVerdakCallWithRequest(const std::shared_ptr<VQX3MeetingsSession>& session,
                                                       VQX3AlertHandler& alerts, const VQX3VerdakDialRequest& request,
                                                       const QString& className, std::function<bool()> alive) {
    VQX3Log::debug("[%@] Called method: %@", className, QStringLiteral("joinVerdakCallWithRequest:"));
    VQX3VerdakDialer::defaultDialer()->joinWithRequest(
        session, request, [&alerts, className, alive](const std::optional<Error>& error) {
            if (alive && !alive()) {
                return;
            }
            if (!error) {
                VQX3Log::info("[%@] Join meeting succeed. { Called from: %@ }", className,
                              QStringLiteral("joinVerdakCallWithRequest:"));
                return;
            }
            VQX3Log::error("[%@] Join meeting error: %@. { Called from: %@ }", className, error->localizedDescription(),
                           QStringLiteral("joinVerdakCallWithRequest:"));
            showJoinError(alerts, *error);
        });
}

void VQX3CallLogMeetingJoin::showAlertForPresentationOnlyModeForItem(const VQX3CallLogItemPtr& item,
                                                                     std::function<void()> withoutPresentationOnly) {
    std::weak_ptr<VQX3CallLogMeetingJoin> weak = weak_from_this();
    m_alerts.showAlertWithMessage(
        VQX3LocalizedString("VQX3PresentationOnlyModeAlertTitile",
                            "Previously you connected to this meeting with presentation only mode enabled. Would you "
                            "like to turn it on now?"),
        VQX3AlertImageType::None,
        QStringList{VQX3LocalizedString("VQX3CommonYes", "YES"), VQX3LocalizedString("VQX3CommonNo", "NO")},
        QStringLiteral("VQX3MainWindowIdentifier"), [weak, item, withoutPresentationOnly](qint64 index) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (index == 0) {
                self->openCallbackPopoverForItem(item);
            } else if (withoutPresentationOnly) {
                withoutPresentationOnly();
            }
        });
}

void VQX3CallLogMeetingJoin::openCallbackPopoverForItem(const VQX3CallLogItemPtr& item) {
    m_automaticCallbackViewController = std::make_unique<VQX3PresentationOnlyModeCallbackNumberViewController>(
        VQX3LocalizedString("VQX3PresentationOnlyModeMainWindowPopupDescription",
                            "Use last saved or enter custom callback number for presentation only mode:"));
    m_automaticCallbackViewController->setPresentationOnlyModeDelegate(weak_from_this());
    m_automaticCallbackViewController->setItem(QVariant::fromValue(item));
    QWidget* window = m_anchor ? m_anchor->window() : QApplication::activeWindow();
    if (!window) {
        // Without an owner view: the first window on screen.
        for (QWidget* candidate : QApplication::topLevelWidgets()) {
            if (candidate->isVisible() && candidate->windowType() == Qt::Window) {
                window = candidate;
                break;
            }
        }
    }
    if (!window) {
        return;
    }
    m_automaticCallbackViewController->showCallbackPopoverRelativeToRect(window->rect(), window);
}

void VQX3CallLogMeetingJoin::presentationOnlyModeCallBackDidCallActionWithCallbackNumber(const QString& number,
                                                                                         const QVariant& item) {
    if (m_callbackNumberLog) {
        m_callbackNumberLog(number);
    } else {
        // The number itself is not logged.
        VQX3Log::info("[%@] Trying to join verdak meeting with callback number: %lu. { Called from: %@ }", m_className,
                      quint64(number.size()),
                      QStringLiteral("presentationOnlyModeCallBackDidCallActionWithCallbackNumber:forItem:"));
    }
    const auto entry = item.value<VQX3CallLogItemPtr>();
    if (!entry || !m_joiner) {
        return;
    }
    m_joiner(entry->verdakDialRequestWithCallbackNumber(number));
}
