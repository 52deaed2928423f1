#pragma once

#include <QList>
#include <QRectF>
#include <QWidget>

inline const QString VQX3AutomationQIBRecordingLevelIndicatorIdentifier =
    QStringLiteral("VQX3AutomationQIBRecordingLevelIndicatorIdentifier");

// The microphone level of the capture sheet: 8 bars side by side, lit from the left up
// to the current level.
class VQX3MediaLevelIndicatorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int BarCount = 8;
    static constexpr double BarSpacing = 3;

    explicit VQX3MediaLevelIndicatorView(QWidget* parent = nullptr);

    int currentLevel() const { return m_currentLevel; }
    void setCurrentLevel(int level);
    // The meter's level for a recorder's audio level (0 to 1): ten steps per unit,
    // truncated, so 0.8 and more light every bar; never below 0.
    static int levelForAudioLevel(float audioLevel);
    // The bars of a view of that size, left to right.
    static QList<QRectF> barRects(const QSizeF& size);
    // Whether bar i is lit at the level.
    static bool isBarLit(int index, int level) { return index < level; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_currentLevel = 0;
};
