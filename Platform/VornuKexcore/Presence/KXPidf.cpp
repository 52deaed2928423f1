#include "KXPidf.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString PidfNamespace = QStringLiteral("urn:ietf:params:xml:ns:pidf");
const QString DataModelNamespace = QStringLiteral("urn:ietf:params:xml:ns:pidf:data-model");
const QString RpidNamespace = QStringLiteral("urn:ietf:params:xml:ns:pidf:rpid");

// The RPID activity of each state that has one; "other" carries the rest by name.
struct Activity {
    KXPresenceState state;
    const char* element;
    const char* other;
};
constexpr Activity Activities[] = {
    {KXPresenceState::OnACall, "on-the-phone", nullptr},
    {KXPresenceState::Busy, "busy", nullptr},
    {KXPresenceState::Away, "away", nullptr},
    {KXPresenceState::OutOfOffice, "vacation", nullptr},
    {KXPresenceState::DoNotDisturb, "other", "do-not-disturb"},
};

} // namespace

QByteArray KXPidf::document(const QString& entity, KXPresenceState state, const QString& note) {
    QByteArray text;
    QXmlStreamWriter writer(&text);
    writer.writeStartDocument();
    writer.writeNamespace(DataModelNamespace, QStringLiteral("dm"));
    writer.writeNamespace(RpidNamespace, QStringLiteral("rpid"));
    writer.writeDefaultNamespace(PidfNamespace);
    writer.writeStartElement(PidfNamespace, QStringLiteral("presence"));
    writer.writeAttribute(QStringLiteral("entity"), entity);
    writer.writeStartElement(PidfNamespace, QStringLiteral("tuple"));
    writer.writeAttribute(QStringLiteral("id"), QStringLiteral("lorimel"));
    writer.writeStartElement(PidfNamespace, QStringLiteral("status"));
    const bool open = state != KXPresenceState::Offline && state != KXPresenceState::NoPresence;
    writer.writeTextElement(PidfNamespace, QStringLiteral("basic"),
                            open ? QStringLiteral("open") : QStringLiteral("closed"));
    writer.writeEndElement(); // status
    writer.writeEndElement(); // tuple
    writer.writeStartElement(DataModelNamespace, QStringLiteral("person"));
    writer.writeAttribute(QStringLiteral("id"), QStringLiteral("person"));
    for (const Activity& activity : Activities) {
        if (activity.state == state) {
            writer.writeStartElement(RpidNamespace, QStringLiteral("activities"));
            if (activity.other) {
                writer.writeTextElement(RpidNamespace, QString::fromLatin1(activity.element),
                                        QString::fromLatin1(activity.other));
            } else {
                writer.writeEmptyElement(RpidNamespace, QString::fromLatin1(activity.element));
            }
            writer.writeEndElement(); // activities
        }
    }
    if (!note.isEmpty()) {
        writer.writeTextElement(DataModelNamespace, QStringLiteral("note"), note);
    }
    writer.writeEndElement(); // person
    writer.writeEndElement(); // presence
    writer.writeEndDocument();
    return text;
}

std::optional<KXPidf::Status> KXPidf::parse(const QByteArray& document) {
    QXmlStreamReader reader(document);
    bool isPidf = false;
    std::optional<bool> open;
    std::optional<KXPresenceState> activityState;
    QString note;
    bool inActivities = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == QLatin1String("activities")) {
            inActivities = false;
            continue;
        }
        if (!reader.isStartElement()) {
            continue;
        }
        // Copies: reading an element's text moves the reader on.
        const QString name = reader.name().toString();
        const QString ns = reader.namespaceUri().toString();
        if (name == QLatin1String("presence") && ns == PidfNamespace) {
            isPidf = true;
        } else if (name == QLatin1String("basic") && ns == PidfNamespace) {
            open = reader.readElementText().trimmed().compare(QLatin1String("open"), Qt::CaseInsensitive) == 0;
        } else if (name == QLatin1String("note") && note.isEmpty()) {
            note = reader.readElementText().trimmed();
        } else if (name == QLatin1String("activities") && ns == RpidNamespace) {
            inActivities = true;
        } else if (inActivities && ns == RpidNamespace && !activityState) {
            const bool other = name == QLatin1String("other");
            const QString otherText = other ? reader.readElementText().trimmed() : QString();
            if (other && otherText == QLatin1String("do-not-disturb")) {
                activityState = KXPresenceState::DoNotDisturb;
            }
            for (const Activity& activity : Activities) {
                if (!other && name == QLatin1String(activity.element)) {
                    activityState = activity.state;
                }
            }
        }
    }
    if (reader.hasError() || !isPidf) {
        return std::nullopt;
    }
    Status status;
    status.note = note;
    if (open == false) {
        status.state = KXPresenceState::Offline;
    } else if (activityState) {
        status.state = *activityState;
    } else if (open == true) {
        status.state = KXPresenceState::Available;
    }
    return status;
}
