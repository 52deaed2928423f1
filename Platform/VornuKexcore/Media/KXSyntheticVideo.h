#pragma once

#include <QSize>
#include <QString>

class QImage;
class KXVideoFrame;

// The pictures of the simulated far ends and cameras: a person at a desk who breathes,
// turns, nods, blinks and talks in a room whose light drifts, with their name in a
// caption; the look is the name's own, and each frame number moves the scene on (a
// fifteenth of a second).
namespace KXSyntheticVideo {

QImage picture(const QString& label, quint64 frameNumber, QSize size = QSize(640, 360));
KXVideoFrame frame(const QString& label, quint64 frameNumber, QSize size = QSize(640, 360));

} // namespace KXSyntheticVideo
