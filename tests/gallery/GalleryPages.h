#pragma once

#include <QSize>
#include <QString>

#include <functional>

class QWidget;

// The page of text views, fields, cells, custom buttons, section and row views, the
// editable combo box and the grid; tile frames one control with its caption.
QWidget* addTextPage(const std::function<QWidget*(const QString&, QWidget*, QSize)>& tile);
