#pragma once

#include "Sources/MainWindow/VQX3NexboardBadgeCounterValueTransformer.h"
#include "Sources/MainWindow/VQX3NexboardSections.h"

#include <QString>
#include <QWidget>

class VQX3HoverButton;

// The footer of a section that shows a short list: "N more" while the short list is
// shown (a positive count), "N less" while the full list is (a negative one). A click
// switches the section's calendar scope, tells the host, and turns the count round.
class VQX3NexboardSectionFooterButton : public QWidget {
    Q_OBJECT
public:
    inline static const QString Identifier = QStringLiteral("VQX3AutomationNexboardSectionFooterScopeButtonIdentifier");
    static constexpr int Height = 18;

    VQX3NexboardSectionFooterButton(VQX3NexboardSectionModelPtr section, VQX3NexboardSectionHost* host,
                                    QWidget* parent = nullptr);
    qint64 footerCount() const { return m_footerCount; }
    void setFooterCount(qint64 count);
    QString title() const;
    VQX3HoverButton* button() const { return m_button; }
    void toggleCalendarScope();

signals:
    // The scope was switched and saved; the count has turned round.
    void calendarScopeDidToggle();

private:
    VQX3NexboardSectionModelPtr m_section;
    VQX3NexboardSectionHost* m_host = nullptr;
    VQX3NexboardBadgeCounterValueTransformer m_transformer;
    VQX3HoverButton* m_button = nullptr;
    qint64 m_footerCount = 0;
};
