#pragma once

#include <QSize>
#include <QString>

class QVideoFrame;

// The pictures of the simulated far ends and cameras: a coloured card with a name and
// a moving bar, different for each frame number.
namespace KXSyntheticVideo {

QVideoFrame frame(const QString& label, quint64 frameNumber, QSize size = QSize(640, 360));

} // namespace KXSyntheticVideo
