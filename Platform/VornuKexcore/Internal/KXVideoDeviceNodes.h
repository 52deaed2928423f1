#pragma once

#include <QList>
#include <QString>

// What the kernel tells of the machine's media devices, read without the media engine:
// the cameras among its video device nodes, and whether it has sound cards. Internal to
// the SDK stand-in.
namespace KXVideoDeviceNodes {

struct Camera {
    QString name; // the driver's name of the card
    QString path; // the node, the identifier the media engine's back end gives it
    bool operator==(const Camera&) const = default;
};

// The nodes videoN of the folder that capture video, by number, each named as its
// driver names its card: the media engine's back end lists the same nodes under the
// same names. A node that cannot be opened or asked is left out.
QList<Camera> cameras(const QString& folder = QStringLiteral("/dev"));

// Whether the sound cards file (the kernel's list of its sound cards) names a card.
bool hasSoundCards(const QString& cardsFile = QStringLiteral("/proc/asound/cards"));

} // namespace KXVideoDeviceNodes
