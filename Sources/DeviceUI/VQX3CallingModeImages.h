#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// The calling-mode menu's pictures: drawings under the bundle's resources, looked up by
// name and rendered at the size asked for.
namespace VQX3CallingModeImages {

inline constexpr int IconSize = 20;

// The named drawing at size x size pixels; a null image when there is none.
QImage imageNamed(const QString& name, int size = IconSize);
// An icon that shows the first picture normally and when disabled, and the second
// while its row is highlighted.
QIcon iconWithImages(const QString& normal, const QString& highlighted);

} // namespace VQX3CallingModeImages
