#pragma once

#include <QRect>
#include <QSize>

#include <optional>

class QPainter;

// The ground of a contact search's section header: "VQX3IceBlue" over the whole row, or,
// with background margins (width, height), a white row with the ice-blue ground inset
// by the width margin left and right and the height margin above and below, as the
// add-participant window's headers are.
namespace VQX3SearchHeaderGround {
void paint(QPainter* painter, const QRect& row, std::optional<QSize> backgroundMargins = std::nullopt);
// Where the ice-blue ground lies in the row.
QRect groundRect(const QRect& row, std::optional<QSize> backgroundMargins);
} // namespace VQX3SearchHeaderGround
