#include "VQX3EdgeWindow.h"

#include <QGuiApplication>
#include <QScreen>

VQX3EdgeWindow::VQX3EdgeWindow(bool outlined)
    // A strip beside the windows the user works in: it never takes the keyboard focus
    // from them (its buttons act on a click and through their accessibility actions). A
    // window manager gives the keyboard to a window that accepts it, and the user's own
    // window then lost it to the bar. The outlined preview of a drag is the exception: it
    // takes the keyboard while the user drags the bar, and goes when the drag ends.
    : QWidget(nullptr,
              outlined ? Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                       : Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_roundView(outlined ? new VQX3EngagementBarSpaceRoundView(this) : new VQX3EngagementBarRoundView(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(VQX3WindowCalculator::BarThickness, VQX3WindowCalculator::BarLength);
}

QList<VQX3WindowCalculator::Screen> VQX3EdgeWindow::screenFrames() {
    QList<VQX3WindowCalculator::Screen> frames;
    for (QScreen* screen : QGuiApplication::screens()) {
        frames.append({screen->geometry(), screen->availableGeometry()});
    }
    return frames;
}

QRect VQX3EdgeWindow::visibleFrameOf(QScreen* screen) { return screen ? screen->availableGeometry() : QRect(); }

void VQX3EdgeWindow::setEdge(int edge, QScreen* screen) {
    m_roundView->setViewType(edge);
    if (edge >= VQX3WindowCalculator::Bottom && edge <= VQX3WindowCalculator::Right) {
        setGeometry(VQX3WindowCalculator::frameForEdge(edge, visibleFrameOf(screen)));
        update();
        m_previousEdge = edge;
        m_previousScreen = screen;
    } else if (edge == VQX3WindowCalculator::None) {
        setEdge(m_previousEdge, m_previousScreen);
    } else {
        m_previousEdge = edge;
        m_previousScreen = screen;
    }
}

void VQX3EdgeWindow::applicationDidChangeScreenParameters() {
    QScreen* current = getCurrentScreen();
    const int index = VQX3WindowCalculator::screenWithFrame(current ? current->geometry() : QRect(), screenFrames());
    const auto screens = QGuiApplication::screens();
    setEdge(m_previousEdge, index >= 0 ? screens[index] : nullptr);
}

QScreen* VQX3EdgeWindow::getCurrentScreen() const {
    const int index = VQX3WindowCalculator::screenContainingFrame(geometry(), screenFrames());
    return index >= 0 ? QGuiApplication::screens()[index] : m_previousScreen.data();
}
