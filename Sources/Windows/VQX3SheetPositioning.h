#pragma once

#include <QRect>
#include <QString>

#include <functional>

class QWidget;

// Where a sheet hangs from its window. A sheet starts at the top of its window's
// content, centred on it; a window may move its sheets by their identifier (the main
// window puts the feature panel's sheets over the panel), as its delegate does on the
// desktop the design comes from. Rectangles are Qt's: global coordinates, y downwards.
namespace VQX3SheetPositioning {

using Rule = std::function<QRect(const QString& sheetIdentifier, const QRect& proposed)>;

// The window's rule for its sheets, for as long as the window lives; an empty rule
// removes it.
void setRule(QWidget* window, Rule rule);

// The sheet's place over its window: the default place moved by the window's rule,
// never above the window's top edge.
QRect placeSheet(const QWidget* window, const QString& sheetIdentifier, const QSize& sheetSize);

// Places the sheet over its window now and again whenever the window moves or is
// resized, for as long as both live: a sheet goes with its window.
void hangFromWindow(QWidget* sheet, QWidget* window);

// The default place: at the top of the window's content, centred on it.
QRect proposedRect(const QRect& windowGeometry, const QSize& sheetSize);

} // namespace VQX3SheetPositioning
