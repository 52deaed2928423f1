#pragma once

#include <QWidget>

class QVBoxLayout;

// The frame of one row of the dashboard options: the row and, for every row but the
// last, a band under it filled with the options' white, the gap to the next one.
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
    QVBoxLayout* m_column = nullptr;
    bool m_drawSeparator = false;
};
