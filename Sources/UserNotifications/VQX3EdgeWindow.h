#pragma once

#include "Sources/UserNotifications/VQX3EngagementBarRoundView.h"
#include "VQX3WindowCalculator.h"

#include <QPointer>
#include <QWidget>

class QScreen;

// A floating window that sticks to one edge of a screen: the engagement bar and the
// space window that previews where a dragged bar will land.
class VQX3EdgeWindow : public QWidget {
public:
    explicit VQX3EdgeWindow(bool outlined = false);

    int previousEdge() const { return m_previousEdge; }
    QScreen* previousScreen() const { return m_previousScreen; }
    VQX3WindowCalculator& windowCalculator() { return m_windowCalculator; }

    // Attaches to an edge (0 to 3) of the screen's visible frame; edge 4 goes back to
    // the previous edge and screen; any other value is only remembered.
    virtual void setEdge(int edge, QScreen* screen);
    // After the screens changed: the previous edge of the screen that has the
    // current screen's frame.
    void applicationDidChangeScreenParameters();
    // The screen whose visible frame holds the window, else the one sharing the most
    // area with it, else the previous screen.
    QScreen* getCurrentScreen() const;

    static QList<VQX3WindowCalculator::Screen> screenFrames();
    static QRect visibleFrameOf(QScreen* screen);

    // The rounded backing: filled for the bar, an outline for the space window.
    VQX3EngagementBarRoundView* roundView() const { return m_roundView; }

private:
    VQX3WindowCalculator m_windowCalculator;
    int m_previousEdge = VQX3WindowCalculator::Right;
    QPointer<QScreen> m_previousScreen;
    VQX3EngagementBarRoundView* m_roundView;
};
