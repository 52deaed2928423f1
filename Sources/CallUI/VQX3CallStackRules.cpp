#include "VQX3CallStackRules.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Sources/Support/VQX3ColorExtension.h"

#include <QMimeData>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VQX3CallStackRules {

namespace {

double relativeLuminance(const QColor& color) {
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

} // namespace

double contrastRatio(const QColor& first, const QColor& second) {
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor rowTextColor(const QString& key, const QString& fallbackKey, VQX3ColorExtension::Appearance look) {
    const QColor background =
        VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3CallStackItemBackgroundColor"), look);
    const QColor wanted = VQX3ColorExtension::colorForKeyPath(key, look);
    if (contrastRatio(wanted, background) >= ReadableRowTextContrast) {
        return wanted;
    }
    return VQX3ColorExtension::colorForKeyPath(fallbackKey, look);
}

QColor rowTextColor(const QString& key, const QString& fallbackKey) {
    return rowTextColor(key, fallbackKey, VQX3ColorExtension::currentAppearance());
}

QByteArray encodedCallId(qint64 callId) {
    QByteArray bytes(int(sizeof(qint64)), Qt::Uninitialized);
    std::memcpy(bytes.data(), &callId, sizeof(qint64));
    return bytes;
}

std::optional<qint64> draggedCallId(const QMimeData* data, bool dragStartedHere) {
    if (!data || !dragStartedHere || !data->hasFormat(CallIdPasteboardType)) {
        return std::nullopt;
    }
    const QByteArray bytes = data->data(CallIdPasteboardType);
    if (bytes.size() != int(sizeof(qint64))) {
        return std::nullopt;
    }
    qint64 callId = 0;
    std::memcpy(&callId, bytes.constData(), sizeof(qint64));
    return callId;
}

const QStringList& rowNotifications() {
    static const QStringList names{
        VQX3NotificationCallTransferDidFail,
        VQX3CallDidBeginTransfer,
        VQX3CallSessionManagerDidCreateCallNotification,
        VQX3IncomingCall,
        VQX3CallDidStartNotification,
        VQX3CallDidHoldNotification,
        VQX3NotificationConferenceDidHold,
        VQX3NotificationRemoteCallEstablished,
        VQX3NotificationCallDidEstablish,
        VQX3CallDidUnholdNotification,
        VQX3NotificationConferenceDidUnhold,
        VQX3NotificationRemoteCallJoinDidFinish,
        VQX3NotificationEscalationToConference,
        VQX3StartEscalationToConference,
        VQX3CallSessionManagerDidCreateTCCallNotification,
        VQX3TCCallDidStartNotification,
        VQX3JoinTCCallNotification,
        VQX3CallSessionManagerCallIgnoredNotification,
    };
    return names;
}

RowKind rowForNotification(const QString& name, const CallFacts& facts) {
    const bool unhold = name == VQX3CallDidUnholdNotification;
    static const QStringList plain{
        VQX3CallSessionManagerDidCreateCallNotification,
        VQX3IncomingCall,
        VQX3CallDidStartNotification,
        VQX3CallDidBeginTransfer,
        VQX3CallDidHoldNotification,
        VQX3NotificationConferenceDidHold,
        VQX3NotificationRemoteCallEstablished,
        VQX3CallSessionManagerCallIgnoredNotification,
    };
    static const QStringList active{
        VQX3NotificationCallDidEstablish,
        VQX3NotificationConferenceDidUnhold,
        VQX3NotificationRemoteCallJoinDidFinish,
        VQX3NotificationCallTransferDidFail,
        VQX3StartEscalationToConference,
        VQX3TCCallDidStartNotification,
        VQX3CallSessionManagerDidCreateTCCallNotification,
        VQX3JoinTCCallNotification,
    };
    if (plain.contains(name) || (unhold && facts.callIsRemote)) {
        if (facts.canAutoAnswer && facts.callState == KXCallState::Alerting) {
            return RowKind::None; // its row comes when it is established
        }
        if (facts.existing == ExistingRow::Plain) {
            return RowKind::None; // the plain row follows the call by itself
        }
        return RowKind::Plain;
    }
    const bool escalation = name == VQX3NotificationEscalationToConference;
    if (active.contains(name) || (unhold && !facts.callIsRemote) ||
        (escalation && facts.callState != KXCallState::Held)) {
        const bool automatic = facts.canAutoAnswer || facts.sharedControlConnected;
        if (facts.existing == ExistingRow::Plain) {
            return RowKind::Active;
        }
        if (facts.isBLACall || facts.otherPhoneActive) {
            return RowKind::Active;
        }
        if (automatic && name == VQX3NotificationCallDidEstablish) {
            return RowKind::Active;
        }
        return RowKind::None;
    }
    return RowKind::None;
}

double listHeight(const QList<double>& rowHeights, double spacing) {
    double height = 0;
    for (double row : rowHeights) {
        height += std::max(row, 1.0) + spacing;
    }
    return std::min(height, 2 * spacing + 210);
}

Content contentForCall(bool callIsRemote, bool callIsIncoming, KXCallState callState, bool* unexpected) {
    using S = KXCallState;
    if (unexpected) {
        *unexpected = false;
    }
    if (callIsRemote && callState != S::Alerting) {
        return Content::Remote;
    }
    const bool unanswered = callState == S::Idle || callState == S::Initiating || callState == S::Alerting ||
                            callState == S::RemoteAlerting;
    if (callIsIncoming && unanswered) {
        return Content::Incoming;
    }
    switch (callState) {
    case S::Idle:
    case S::RemoteAlerting:
    case S::Established:
    case S::Failed:
        return Content::Outgoing;
    case S::Held:
        return Content::OnHold;
    case S::Transferring:
        return Content::Transferring;
    case S::Ignored:
        return Content::Ignored;
    default:
        if (unexpected) {
            *unexpected = true;
        }
        return Content::Outgoing;
    }
}

double holdGap(double width) { return 20 + (width - 266) * 0.25; }

DropAlert dropAlert(bool transferAllowed, bool mergeAllowed, const QString& droppedOnName, const QString& draggedName) {
    const QString merge =
        VQX3LocalizedString("VQX3MainWindowController.MergeTransferCallsAlert.MergeButtonTitle", "MERGE");
    const QString transfer =
        VQX3LocalizedString("VQX3MainWindowController.MergeTransferCallsAlert.TransferButtonTitle", "TRANSFER");
    const QString cancel =
        VQX3LocalizedString("VQX3MainWindowController.MergeTransferCallsAlert.CancelButtonTitle", "CANCEL");
    DropAlert alert;
    if (transferAllowed && mergeAllowed) {
        alert.message = fill(VQX3LocalizedString("VQX3MainWindowController.MergeTransferCallsAlert.Text",
                                                 "Do you want to merge the calls or transfer %@ with %@?"),
                             droppedOnName, draggedName);
        alert.buttons = {merge, transfer, cancel};
        alert.mergeIndex = 0;
        alert.transferIndex = 1;
    } else if (transferAllowed) {
        alert.message = fill(VQX3LocalizedString("VQX3MainWindowController.TransferCallsAlert.Text",
                                                 "Do you want to transfer the call %@ to %@?"),
                             droppedOnName, draggedName);
        alert.buttons = {transfer, cancel};
        alert.transferIndex = 0;
    } else if (mergeAllowed) {
        alert.message = fill(VQX3LocalizedString("VQX3MainWindowController.MergeCallsAlert.Text",
                                                 "Do you want to merge the call %@ with %@?"),
                             droppedOnName, draggedName);
        alert.buttons = {merge, cancel};
        alert.mergeIndex = 0;
    } else {
        alert.message = VQX3LocalizedString("VQX3MainWindowController.MergeTransferUnavailableAlert.Text",
                                            "Merge and transfer are not available for this call.");
        alert.buttons = {VQX3LocalizedString("VQX3ErrorHandler.buttonDismiss.title", "Dismiss")};
    }
    return alert;
}

QString fill(QString format, const QString& first, const QString& second) {
    const int at = format.indexOf(QStringLiteral("%@"));
    if (at >= 0) {
        format.replace(at, 2, first);
        const int next = format.indexOf(QStringLiteral("%@"), at + first.size());
        if (next >= 0) {
            format.replace(next, 2, second);
        }
    }
    return format;
}

} // namespace VQX3CallStackRules
