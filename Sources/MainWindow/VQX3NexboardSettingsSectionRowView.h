#pragma once

#include <QWidget>

// The frame of one row of the dashboard options: the row, and under it the gap to the
// next one, with a separator line in it for every row but the last.
class VQX3NexboardSettingsSectionRowView : public QWidget {
    Q_OBJECT
public:
    static constexpr int Gap = 15;

    explicit VQX3NexboardSettingsSectionRowView(QWidget* cell, QWidget* parent = nullptr);

    QWidget* cell() const { return m_cell; }
    bool drawSeparator() const { return m_drawSeparator; }
    void setDrawSeparator(bool draw);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_cell = nullptr;
    bool m_drawSeparator = false;
};
