#pragma once

#include "Sources/Toolkit/VQX3RowList.h"

#include <memory>

class VQX3HoverButton;
class VQX3TooltipPresenter;

inline const QString VQX3AutomationContactSearchHeaderRowViewIdentifier =
    QStringLiteral("VQX3AutomationContactSearchHeaderRowViewIdentifier");
inline const QString VQX3AutomationContactSearchInfoButtonIdentifier =
    QStringLiteral("VQX3AutomationContactSearchInfoButtonIdentifier");

// The live part of a search section's header, on the header under the pointer or the
// keyboard: the information button of a section that found more people than it lists.
// A click shows "There are more matches. Please refine your search." beside the button
// at once; the pointer leaving the button takes it away. The header's title, count and
// spinner are painted with the row.
class VQX3ContactSearchHeaderRowView : public VQX3RowHoverView {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactSearchHeaderRowView");
    // The button's size and its distance from the row's right edge.
    static constexpr int InfoButtonSize = 18;
    static constexpr int InfoButtonRightMargin = 5;

    explicit VQX3ContactSearchHeaderRowView(QWidget* parent = nullptr);
    ~VQX3ContactSearchHeaderRowView() override;

    void configure(const QModelIndex& index) override;
    VQX3HoverButton* infoButton() const { return m_infoButton; }
    VQX3TooltipPresenter* tooltipHandler() const { return m_tooltipHandler.get(); }
    static QString moreMatchesText();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void showMoreMatchesTooltip();

    VQX3HoverButton* m_infoButton = nullptr;
    std::shared_ptr<VQX3TooltipPresenter> m_tooltipHandler;
};
