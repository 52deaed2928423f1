#include "VQX3MediaLevelIndicatorView.h"

#include "Sources/Support/VQX3ColorExtension.h"

#include <QPainter>

#include <cmath>

VQX3MediaLevelIndicatorView::VQX3MediaLevelIndicatorView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationQIBRecordingLevelIndicatorIdentifier);
    setAccessibleName(QStringLiteral("Microphone level"));
    setMinimumSize(80, 12);
}

void VQX3MediaLevelIndicatorView::setCurrentLevel(int level) {
    if (level != m_currentLevel) {
        m_currentLevel = level;
        update();
    }
}

int VQX3MediaLevelIndicatorView::levelForAudioLevel(float audioLevel) {
    if (!std::isfinite(audioLevel) || audioLevel <= 0) {
        return 0;
    }
    return int(std::min(audioLevel, 100.0f) * 10.0f);
}

QList<QRectF> VQX3MediaLevelIndicatorView::barRects(const QSizeF& size) {
    const double width = std::max((size.width() - 21.0) / BarCount, 0.0);
    QList<QRectF> bars;
    for (int i = 0; i < BarCount; ++i) {
        bars.append(QRectF(i * (width + BarSpacing), 0, width, size.height()));
    }
    return bars;
}

void VQX3MediaLevelIndicatorView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor lit = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange"));
    const QColor unlit = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray"));
    const auto bars = barRects(size());
    for (int i = 0; i < bars.size(); ++i) {
        painter.fillRect(bars.at(i), isBarLit(i, m_currentLevel) ? lit : unlit);
    }
}
