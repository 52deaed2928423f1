#pragma once

#include <QImage>
#include <QString>

// The pictures of the history screens by resource name: the bundle's "<name>.png" when
// it ships one, else a small picture drawn in theme colours (avatars, call kinds,
// chevrons, the bridged-line mark, the busy spinner's frames). Unknown names give a
// null image.
namespace VQX3CallHistoryImages {

QImage imageNamed(const QString& name);

} // namespace VQX3CallHistoryImages
