#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class VQX3HoverButton;
class VQX3ToggleButton;
class VQX3NexboardSectionModel;

inline const QString VQX3AutomationNexboardSectionTitleIdentifier =
    QStringLiteral("VQX3AutomationNexboardSectionTitleIdentifier");
inline const QString VQX3AutomationNexboardSectionChevronIdentifier =
    QStringLiteral("VQX3AutomationNexboardSectionChevronIdentifier");
inline const QString VQX3AutomationCallHistoryNexboardSectionHeaderViewIdentifier =
    QStringLiteral("VQX3AutomationCallHistoryNexboardSectionHeaderViewIdentifier");
inline const QString VQX3AutomationNexboardSectionFooterViewIdentifier =
    QStringLiteral("VQX3AutomationNexboardSectionFooterViewIdentifier");
inline const QString VQX3AutomationNexboardSectionFooterViewButtonIdentifier =
    QStringLiteral("VQX3AutomationNexboardSectionFooterViewButtonIdentifier");

// The title row of a dashboard section (row 0, 38 points): the section's name and,
// except for the meeting-room section, a chevron that folds the section.
class VQX3NexboardSectionHeaderView : public QWidget {
    Q_OBJECT
public:
    inline static const QString Identifier = QStringLiteral("VQX3NexboardSectionHeaderViewIdentifier");

    explicit VQX3NexboardSectionHeaderView(QWidget* parent = nullptr);

    // The section's title: 2 "History", 3 "Lorimel Meetings"; empty for other types.
    static QString titleForSectionType(int type);
    void configureWithSectionModel(const VQX3NexboardSectionModel& model);
    // Told when the chevron is pressed, with the new folded state.
    void setToggleHandler(std::function<void(bool folded)> handler) { m_toggleHandler = std::move(handler); }

    QLabel* titleLabel() const { return m_titleLabel; }
    VQX3ToggleButton* chevronButton() const { return m_chevronButton; }

private:
    QLabel* m_titleLabel = nullptr;
    VQX3ToggleButton* m_chevronButton = nullptr;
    std::function<void(bool)> m_toggleHandler;
};

// The footer row of a dashboard section (18 points): "N more" while the section is
// folded to its first rows, "N less" while it shows them all.
class VQX3NexboardSectionFooterView : public QWidget {
    Q_OBJECT
public:
    inline static const QString Identifier = QStringLiteral("VQX3NexboardSectionFooterViewIdentifier");

    explicit VQX3NexboardSectionFooterView(QWidget* parent = nullptr);

    static QString titleForFooterCount(qsizetype count, bool expanded);
    void configureWithFooterCount(qsizetype count, bool expanded);
    void setClickHandler(std::function<void()> handler) { m_clickHandler = std::move(handler); }
    VQX3HoverButton* footerButton() const { return m_footerButton; }

private:
    VQX3HoverButton* m_footerButton = nullptr;
    std::function<void()> m_clickHandler;
};
