#pragma once

#include "Platform/VornuKexcore/KXTypes.h"
#include "Sources/Support/VQX3ColorExtension.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QMimeData;

// The call stack's decisions, kept apart from its widgets so that each is a plain
// function of what the call engine reports.
namespace VQX3CallStackRules {

// A dragged call travels as its 8-byte call id (machine byte order) under this type;
// its two pictures under the other two.
inline const QString CallIdPasteboardType = QStringLiteral("application/x-com.vornu.lorimel.call-id");
inline const QString CallDragImagePasteboardType = QStringLiteral("application/x-com.vornu.lorimel.call-drag-image");
inline const QString CallDropImagePasteboardType = QStringLiteral("application/x-com.vornu.lorimel.call-drop-image");

QByteArray encodedCallId(qint64 callId);
// The call id of a drag, only when the drag started in this program and its data is
// exactly eight bytes: another program may offer the same type with any content.
std::optional<qint64> draggedCallId(const QMimeData* data, bool dragStartedHere);

enum class RowKind { None = 0, Plain = 1, Active = 2 };
enum class ExistingRow { None = 0, Plain = 1, Active = 2 };

// What the row decision reads of a call when one of the list's notifications
// arrives for it.
struct CallFacts {
    KXCallState callState = KXCallState::Idle;
    bool callIsRemote = false;
    bool canAutoAnswer = false;
    bool isBLACall = false;
    bool sharedControlConnected = false;
    bool otherPhoneActive = false;
    ExistingRow existing = ExistingRow::None;
};

// Which new row (if any) a call gets for the notification; None keeps what it has.
RowKind rowForNotification(const QString& notificationName, const CallFacts& facts);
// The notifications the list follows to make rows (the end and the preparative ones
// are handled apart).
const QStringList& rowNotifications();

// The list's height: every row plus the table's spacing, at most an active
// bridged-line row and a bridged-line row (2 x spacing + 210); a row of 0 or less
// counts as 1.
double listHeight(const QList<double>& rowHeights, double spacing);

// The content of a plain row.
enum class Content { Outgoing = 0, Incoming, OnHold, Remote, Ignored, Transferring };
// `unexpected` is set when the state is none that a row shows (the outgoing content
// then stands in).
Content contentForCall(bool callIsRemote, bool callIsIncoming, KXCallState callState, bool* unexpected = nullptr);

// The gap between the resume and the menu buttons of a held row of the given width.
double holdGap(double width);

// The confirmation of a call or contact dropped on a call: its message and buttons,
// and which button merges or transfers (-1: none).
struct DropAlert {
    QString message;
    QStringList buttons;
    int mergeIndex = -1;
    int transferIndex = -1;
};
DropAlert dropAlert(bool transferAllowed, bool mergeAllowed, const QString& droppedOnName, const QString& draggedName);

// The contrast ratio of two opaque colours, 1 (the same lightness) to 21 (black on
// white), from their relative luminance.
double contrastRatio(const QColor& first, const QColor& second);
// The least contrast a text of the call rows keeps with their background.
inline constexpr double ReadableRowTextContrast = 4.5;
// The colour of a text on the call rows, which are filled with
// "VQX3CallStackItemBackgroundColor": the key's colour, or the fallback key's where
// the theme gives the key a colour that does not read on that background. The
// appearance is the current one unless given.
QColor rowTextColor(const QString& key, const QString& fallbackKey);
QColor rowTextColor(const QString& key, const QString& fallbackKey, VQX3ColorExtension::Appearance appearance);

// A text of the call stack with its first two "%@" filled in, in order.
QString fill(QString format, const QString& first, const QString& second = QString());

} // namespace VQX3CallStackRules
