/*
 * Puts an information button over a search section's header and decides when its tooltip comes and
 * goes. configure reads two roles of the index to show or hide the button, and a click hands the
 * button and the text to the tooltip presenter. The presenter is told to cancel when the pointer
 * leaves the button, when the row is configured anew and when it is hidden, so a tooltip does not
 * stay behind for a header that has moved on.
 */
#include "VQX3ContactSearchHeaderRowView.h"

#include "VQX3ContactsTableViewBaseDataProvider.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3TooltipPresenter.h"

#include "Platform/Foundation/Localization.h"

#include <QHBoxLayout>

VQX3ContactSearchHeaderRowView::VQX3ContactSearchHeaderRowView(QWidget* parent)
    : VQX3RowHoverView(parent), m_tooltipHandler(VQX3TooltipPresenter::make()) {
    setObjectName(VQX3AutomationContactSearchHeaderRowViewIdentifier);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, InfoButtonRightMargin, 0);
    // The stretch takes the free width and so pushes the button against the right margin.
    row->addStretch(1);
    m_infoButton = new VQX3HoverButton(this);
    m_infoButton->setObjectName(VQX3AutomationContactSearchInfoButtonIdentifier);
    m_infoButton->setFixedSize(InfoButtonSize, InfoButtonSize);
    m_infoButton->setFocusPolicy(Qt::TabFocus);
    const QImage info = VQX3ToolkitImages::imageNamed(QStringLiteral("searchbar-info-dark"));
    // If the picture cannot be loaded, a coloured letter stands in, so the button still has
    // something to click on.
    if (info.isNull()) {
        m_infoButton->setButtonTitle(QStringLiteral("i"));
        m_infoButton->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    } else {
        m_infoButton->setNormalImage(info);
        m_infoButton->setHoverImage(info);
    }
    m_infoButton->setAccessibleName(VQX3LocalizedString("VQX3Contacts.moreMatches.button", "More matches"));
    // The text has a line break meant for the tooltip; as a description it is read in one go, so
    // the break becomes a space.
    m_infoButton->setAccessibleDescription(QString(moreMatchesText()).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    row->addWidget(m_infoButton, 0, Qt::AlignVCenter);
    connect(m_infoButton, &QAbstractButton::clicked, this, &VQX3ContactSearchHeaderRowView::showMoreMatchesTooltip);
    m_infoButton->setMouseExitedCallback([this] { m_tooltipHandler->cancelCurrentTooltip(); });
}

VQX3ContactSearchHeaderRowView::~VQX3ContactSearchHeaderRowView() = default;

QString VQX3ContactSearchHeaderRowView::moreMatchesText() {
    return VQX3LocalizedString("VQX3Contacts.moreMatches", "There are more matches.\nPlease refine your search.");
}

void VQX3ContactSearchHeaderRowView::configure(const QModelIndex& index) {
    // The button belongs to a finished search that found more than it lists.
    m_tooltipHandler->cancelCurrentTooltip();
    using Provider = VQX3ContactsTableViewBaseDataProvider;
    // Both roles count: more matches with loading still true gives false, and the button waits for
    // the search to end.
    const bool more = index.data(Provider::MoreMatchesRole).toBool() && !index.data(Provider::LoadingRole).toBool();
    m_infoButton->setHidden(!more);
}

void VQX3ContactSearchHeaderRowView::hideEvent(QHideEvent* event) {
    // Hiding the row need not bring a mouse exit from the button, so the tooltip is cancelled here
    // as well.
    m_tooltipHandler->cancelCurrentTooltip();
    VQX3RowHoverView::hideEvent(event);
}

void VQX3ContactSearchHeaderRowView::showMoreMatchesTooltip() {
    m_tooltipHandler->showTooltipForView(m_infoButton, moreMatchesText(), 0.0);
}
