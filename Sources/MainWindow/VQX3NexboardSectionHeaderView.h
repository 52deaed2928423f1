#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class VQX3HoverButton;
class VQX3ImageView;
class VQX3NexboardSectionModel;

inline const QString VQX3AutomationNexboardSectionHeaderViewIdentifier =
    QStringLiteral("VQX3AutomationNexboardSectionHeaderViewIdentifier");
inline const QString VQX3AutomationNexboardSectionTitleIdentifier =
    QStringLiteral("VQX3AutomationNexboardSectionTitleIdentifier");
inline const QString VQX3AutomationNexboardSectionChevronIdentifier =
    QStringLiteral("VQX3AutomationNexboardSectionChevronIdentifier");
inline const QString VQX3AutomationNexboardSectionBadgeIdentifier =
    QStringLiteral("VQX3AutomationNexboardSectionBadgeIdentifier");

// What a section header asks of the section it heads.
class VQX3NexboardSectionHeaderViewDelegate {
public:
    virtual ~VQX3NexboardSectionHeaderViewDelegate() = default;
    virtual void toggleCalendarScope() {}
    // Opens the main window's tab of the section.
    virtual void switchToCorespondingTab() = 0;
};

// The title row of a dashboard section (38 points, mid grey): the section's picture and
// name in white and, except for the meeting-room section, a chevron. A click anywhere
// on it, or the title button's own action, opens the section's tab.
class VQX3NexboardSectionHeaderView : public QWidget {
    Q_OBJECT
public:
    inline static const QString Identifier = QStringLiteral("VQX3NexboardSectionHeaderViewIdentifier");
    static constexpr int Height = 38;

    explicit VQX3NexboardSectionHeaderView(QWidget* parent = nullptr);

    // 0 "Next Meetings", 1 "Messages", 2 "History", 3 "Lorimel Meetings"; empty otherwise.
    static QString titleForSectionType(qint64 type);
    // The resource name of the section's picture ("nexboard-meetings-normal" …), empty
    // for a type without one.
    static QString imageForSectionType(qint64 type);

    void configureWithSectionModel(const VQX3NexboardSectionModel& model,
                                   VQX3NexboardSectionHeaderViewDelegate* delegate = nullptr);
    VQX3NexboardSectionHeaderViewDelegate* delegate() const { return m_delegate; }

    QWidget* backgroundView() { return this; }
    VQX3HoverButton* sectionTitleButton() const { return m_sectionTitleButton; }
    QWidget* badgeView() const { return m_badgeView; }
    QLabel* badgeLabel() const { return m_badgeLabel; }
    VQX3ImageView* chevronImageView() const { return m_chevronImageView; }

    void toggleCalendarScope();
    void switchToCorespondingTab();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void mouseClickHandlerViewDidMousePress();

    VQX3NexboardSectionHeaderViewDelegate* m_delegate = nullptr;
    VQX3HoverButton* m_sectionTitleButton = nullptr;
    QWidget* m_badgeView = nullptr;
    QLabel* m_badgeLabel = nullptr;
    VQX3ImageView* m_chevronImageView = nullptr;
};
