/*
 * Turns a presence state into the title, picture and menu row shown for it, and a whole presence
 * into its note or log text. One constant table, indexed by the numeric state, feeds the first
 * three through a shared bounds-checked lookup, so each of them has a fallback for values beyond
 * the table. Pictures come from the toolkit images first and are painted here when none is found.
 * A note is picked in order: the user's own text, a calendar sentence, then the plain state title.
 */
#include "VQX3Presence.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/Presence/KXPresenceService.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3NSDate.h"
#include "Sources/Support/VQX3NSImageExtension.h"
#include "Sources/Support/VQX3NSString.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QPainter>

#include <array>

namespace {

// What one state maps to: localisation key, English title, image name and menu row. Several states
// may share an image name, so a name can't be turned back into a state.
struct StateRow {
    const char* key;
    const char* title;
    const char* image;
    // Rows 1 to 6 must stay the inverse of the array in stateForSelectedStateRow(): Busy has 2
    // here, and element 2 - 1 = 1 there is Busy.
    int row;
};

// Indexed by state, in the order of its values.
constexpr std::array<StateRow, 9> stateTable{{
    {"VQX3Presence.title.automatic", "Automatic", "presence-automatic", 0},
    {"VQX3Presence.label.noPresence", "No presence", "presence-out-of-office-offline", 0},
    {"VQX3Presence.title.available", "Available", "presence-available", 1},
    {"VQX3Presence.title.oac", "On a call", "presence-on-a-call", -1},
    {"VQX3Presence.title.busy", "Busy", "presence-busy", 2},
    {"VQX3Presence.title.away", "Away", "presence-away", 3},
    {"VQX3Presence.title.dnd", "Do not disturb", "presence-do-not-disturb", 4},
    {"VQX3Presence.title.oof", "Out of office", "presence-out-of-office-offline", 5},
    {"VQX3Presence.title.offline", "Offline", "presence-out-of-office-offline", 6},
}};

// The state is range-checked before it indexes the table. With nine entries 8 is the last valid
// index; 9 or -1 gives null, which the callers turn into an empty text, an empty name or -1.
const StateRow* rowOf(KXPresenceState state) {
    const int index = static_cast<int>(state);
    return index >= 0 && index < int(stateTable.size()) ? &stateTable[size_t(index)] : nullptr;
}

// A badge in the state's theme colour when the bundle ships no picture of that name.
QImage drawnBadge(const QString& name) {
    // Offline, out of office and no presence: a hollow ring.
    QString colorKey = QStringLiteral("VQX3BlueGray");
    // Decides between the two drawings below: the ring returns early, every other name gets a
    // filled disc.
    bool hollow = true;
    if (name != QLatin1String("presence-out-of-office-offline")) {
        hollow = false;
    }
    if (name == QLatin1String("presence-available")) {
        colorKey = QStringLiteral("VQX3Green");
    } else if (name == QLatin1String("presence-busy") || name == QLatin1String("presence-on-a-call") ||
               name == QLatin1String("presence-do-not-disturb")) {
        colorKey = QStringLiteral("VQX3PresenceRed");
    } else if (name == QLatin1String("presence-away")) {
        colorKey = QStringLiteral("VQX3MidOrange");
    } else if (name == QLatin1String("presence-automatic")) {
        // Same colour as the starting value; a name that matches no branch is drawn like this too,
        // as a filled blue-gray disc.
        colorKey = QStringLiteral("VQX3BlueGray");
    }
    const QColor color = VQX3ColorExtension::colorForKeyPath(colorKey);
    // 28 pixels at a ratio of 2 make a badge of 14 by 14 units. The coordinates below are in those
    // units, so both ellipses are centred on (7, 7).
    QImage image(28, 28, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2.0);
    // A new QImage holds uninitialised pixels, so it must be cleared before anything is painted
    // over it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hollow) {
        painter.setPen(QPen(color, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(2, 2, 10, 10));
        return image;
    }
    painter.setPen(QPen(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")), 1.5));
    painter.setBrush(color);
    painter.drawEllipse(QRectF(1, 1, 12, 12));
    // Busy, on a call and do not disturb share one red; the white bar sets the latter two apart
    // from busy, though not from each other.
    if (name == QLatin1String("presence-do-not-disturb") || name == QLatin1String("presence-on-a-call")) {
        painter.setPen(QPen(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")), 2));
        painter.drawLine(QPointF(4, 7), QPointF(10, 7));
    }
    return image;
}

} // namespace

namespace VQX3Presence {

QString presenceTitleForState(KXPresenceState state) {
    const auto* row = rowOf(state);
    return row ? VQX3LocalizedString(row->key, row->title) : QString(QLatin1String(""));
}

QString imageNameForPresenceState(KXPresenceState state) {
    const auto* row = rowOf(state);
    return row ? QString::fromLatin1(row->image) : QString();
}

QImage imageForPresenceState(KXPresenceState state) {
    const QString name = imageNameForPresenceState(state);
    // Without this exit an unknown state would reach drawnBadge() with an empty name and come back
    // as a filled disc.
    if (name.isEmpty()) {
        return {};
    }
    QImage image = VQX3ToolkitImages::imageNamed(name);
    return image.isNull() ? VQX3NSImageExtension::keptDrawing(drawnBadge(name)) : image;
}

int presenceRowForPresenceState(KXPresenceState state) {
    const auto* row = rowOf(state);
    return row ? row->row : -1;
}

KXPresenceState stateForSelectedStateRow(int row) {
    using S = KXPresenceState;
    static constexpr std::array<S, 6> states{S::Available,    S::Busy,        S::Away,
                                             S::DoNotDisturb, S::OutOfOffice, S::Offline};
    // Rows count from 1 and the array from 0: row 3 reads element 2, Away. Row 0 is outside the
    // range and gives Unspecified.
    return row >= 1 && row <= 6 ? states[size_t(row - 1)] : S::Unspecified;
}

// The calendar sentence is used only while the calendar decides the overall state. Calendar Busy
// with overall Busy gives "In a meeting"; calendar Busy with overall Away gives "Away"; overall
// Busy without a calendar state gives "Busy".
QString presenceNoteForPresence(const KXPresence& presence) {
    if (!presence.note().isEmpty()) {
        return presence.note();
    }
    const KXPresenceState calendar = presence.calendarState();
    if ((calendar == KXPresenceState::OutOfOffice || calendar == KXPresenceState::Busy) &&
        presence.overallState() == calendar) {
        return presenceNoteForCalendarPresence(presence);
    }
    return presenceTitleForState(presence.overallState());
}

// The wording depends on the end of the calendar entry: no valid end gives the short text, an end
// today gives the time alone, and another day gives date and time. A meeting that ends tomorrow
// therefore reads "In a meeting until <date> at <time>".
QString presenceNoteForCalendarPresence(const KXPresence& presence) {
    const QDateTime end = presence.calendarEndDate();
    const QString time = end.isValid() ? VQX3NSDate::formattedTimeString(end) : QString();
    const QString date = end.isValid() ? VQX3NSDate::formattedDateString(end) : QString();
    const bool today = end.isValid() && VQX3NSDate::isToday(end);
    switch (presence.calendarState()) {
    case KXPresenceState::OutOfOffice:
        if (!end.isValid()) {
            return presenceTitleForState(KXPresenceState::OutOfOffice);
        }
        if (today) {
            return cocoaFormat(VQX3LocalizedString("VQX3Presence.title.outOfOfficeUntil", "Out of office until %@"),
                               time);
        }
        return cocoaFormat(
            VQX3LocalizedString("VQX3Presence.title.outOfOfficeUntilDayTime", "Out of office until %@ at %@"), date,
            time);
    case KXPresenceState::Busy:
        if (!end.isValid()) {
            return VQX3LocalizedString("VQX3Presence.title.inAMeeeting", "In a meeting");
        }
        if (today) {
            return cocoaFormat(VQX3LocalizedString("VQX3Presence.title.inAMeetingUntil", "In a meeting until %@"),
                               time);
        }
        return cocoaFormat(
            VQX3LocalizedString("VQX3Presence.title.inAMeeetingUntilDayTime", "In a meeting until %@ at %@"), date,
            time);
    // presenceNoteForPresence() never gets here, as it passes on only the two states handled
    // above; a direct caller gets an empty text for the others.
    default:
        return QString(QLatin1String(""));
    }
}

// Accepts null because callers log whatever pointer a service callback handed them.
QString description(const KXPresence* presence) {
    if (!presence) {
        return QStringLiteral("(null)");
    }
    return cocoaFormat(QStringLiteral("%@=%p { state=%@, location=%@, note='%@' }"), ClassName,
                       static_cast<const void*>(presence),
                       VQX3ValueToString::stringWithKXPresenceState(int(presence->overallState())),
                       VQX3ValueToString::stringWithKXPresenceLocationMode(presence->locationMode()),
                       VQX3NSString::encodeConfidentialDataWithDefaultMethod(presence->note()));
}

} // namespace VQX3Presence

namespace VQX3PresenceService {

QString description(const KXPresenceService* service) {
    if (!service) {
        return QStringLiteral("(null)");
    }
    return cocoaFormat(QStringLiteral("%@=%p { isAvailable=%hhd, isConfigured=%hhd }"),
                       QStringLiteral("KXPresenceService"), static_cast<const void*>(service),
                       service->serviceAvailable(), service->serviceConfigured());
}

} // namespace VQX3PresenceService
