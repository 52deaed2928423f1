#pragma once

#include <QList>
#include <QWidget>

inline const QString VQX3AutomationEngagementBarContentViewIdentifier =
    QStringLiteral("VQX3AutomationEngagementBarContentViewIdentifier");

class QBoxLayout;

// The bar's widgets and separators in display order, laid out along the bar: in a
// column (flow direction 1) or a row (0), 8 from the sides and 10 apart, buttons
// square and as thick as the first one, separators 2 thick.
class VQX3EngagementBarContentView : public QWidget {
public:
    static constexpr int SideMargin = 8;
    static constexpr int MarginInBetween = 10;
    static constexpr int SeparatorTag = -1;

    explicit VQX3EngagementBarContentView(QWidget* parent = nullptr);

    QList<QWidget*> elements() const { return m_elements; }
    void addWidget(QWidget* widget);
    void addSeparator();
    void removeWidget(QWidget* widget);
    int flowDirection() const { return m_flowDirection; }
    void setFlowDirection(int direction);
    static bool isSeparator(const QWidget* widget);

private:
    void relayout();

    QList<QWidget*> m_elements;
    int m_flowDirection = 1;
    QBoxLayout* m_layout;
};
