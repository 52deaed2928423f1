#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// The spinning wheel a feature row shows while an update of its item runs: twelve
// spokes in one colour, the leading one solid and the others fading behind it. It
// turns only while it is shown.
class VQX3FeatureRowSpinner : public QWidget {
public:
    explicit VQX3FeatureRowSpinner(const QColor& color, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {16, 16}; }
    // The spoke that is solid now, 0 to 11.
    int step() const { return m_step; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QTimer m_timer;
    int m_step = 0;
};
