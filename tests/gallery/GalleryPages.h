#pragma once

#include <QSize>
#include <QString>

class QWidget;

// A themed, empty page of the gallery.
QWidget* galleryPage(const QString& objectName);
// One control with its caption above it, the control at the given size.
QWidget* tile(const QString& title, QWidget* content, QSize size = QSize(200, 110));

// The page of text views, fields, cells, custom buttons, section and row views, the
// editable combo box and the grid.
QWidget* addTextPage();
