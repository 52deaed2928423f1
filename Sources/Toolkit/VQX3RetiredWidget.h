#pragma once

#include <QWidget>

// A child widget taken off the screen for good, to be deleted once control is back in the
// event loop. Qt marks the place a child had in its parent to be drawn again when it
// destroys the child, shown or hidden; hiding it has marked that place already, so the
// deletion would draw the same pixels once more, in a paint pass of their own. A retired
// child keeps no size: its deletion marks nothing.
namespace VQX3RetiredWidget {

inline void takeOffScreen(QWidget* widget) {
    if (!widget) {
        return;
    }
    widget->hide();
    // Hidden, it is neither laid out nor drawn at this size.
    widget->setFixedSize(0, 0);
}

} // namespace VQX3RetiredWidget
