#include "VQX3ConferenceRosterVideoCallingFlyoutView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QGridLayout>
#include <QLabel>

VQX3ConferenceRosterVideoCallingFlyoutView::VQX3ConferenceRosterVideoCallingFlyoutView(int mode, QWidget* parent)
    : QWidget(parent), m_mode(mode) {
    setupViews();
    layoutViews();
}

void VQX3ConferenceRosterVideoCallingFlyoutView::setupViews() {
    const QColor black = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3Black"));
    const QString title =
        m_mode == 2
            ? VQX3LocalizedString("VQX3ConferenceRosterToolbarFlyoutMicMutedButUnmutedByModeratorTitle",
                                  "Your microphone is locally muted right now, click this button to speak.")
            : VQX3LocalizedString("VQX3ConferenceRosterToolbarFlyoutMicMutedTitleClickToSpeak",
                                  "You're muted by default when joinning the meeting. Click this button to speak.");
    m_titleLabel = new QLabel(title, this);
    m_titleLabel->setWordWrap(true);
    m_titleLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    m_titleLabel->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"), QStringLiteral("VQX3DefaultFontSize")));
    QPalette palette = m_titleLabel->palette();
    palette.setColor(QPalette::WindowText, black);
    m_titleLabel->setPalette(palette);

    m_changeBehaviourButton = new VQX3HoverButton(this);
    m_changeBehaviourButton->setObjectName(VQX3AutomationConferenceRosterFlyoutChangeBehaviourButotonIdentifier);
    const QString prefer = VQX3LocalizedString("VQX3ConferenceRosterToolbarPreferUnmutedButtonTitle",
                                               "Prefer to join unmuted by default?");
    // The line break keeps the link on the upper line of its 40 points.
    m_changeBehaviourButton->setButtonTitle(prefer + QStringLiteral("\n"));
    m_changeBehaviourButton->setAccessibleName(prefer);
    m_changeBehaviourButton->setTitleUnderlined(true);
    m_changeBehaviourButton->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QColor link = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue"));
    QColor linkHover = link;
    linkHover.setAlphaF(0.7);
    m_changeBehaviourButton->setNormalTitleColor(link);
    m_changeBehaviourButton->setHoverTitleColor(linkHover);
    m_changeBehaviourButton->setDisabledTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    m_changeBehaviourButton->setHidden(m_mode != 0);

    m_cancelButton = new VQX3HoverButton(this);
    m_cancelButton->setObjectName(VQX3AutomationConferenceRosterFlyoutCancelButotonIdentifier);
    m_cancelButton->setAccessibleName(VQX3LocalizedString("VQX3Common.Close", "Close"));
    m_cancelButton->setNormalImage(VQX3ToolkitImages::imageNamed(QStringLiteral("cs_close_normal")));
    m_cancelButton->setHoverImage(VQX3ToolkitImages::imageNamed(QStringLiteral("cs_close_hover")));

    m_showAgainCheckBox = new VQX3ToggleButton(this);
    m_showAgainCheckBox->setObjectName(VQX3AutomationConferenceRosterFlyoutShowAgainCheckBoxIdentifier);
    m_showAgainCheckBox->setButtonType(VQX3HoverButton::Switch);
    m_showAgainCheckBox->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_showAgainCheckBox->setButtonTitle(
        VQX3LocalizedString("VQX3ConferenceRosterToolbarDontShowAgainButtonTitle", "Don't show again"));
    m_showAgainCheckBox->setNormalTitleColor(black);
    m_showAgainCheckBox->setHoverTitleColor(black);
    m_showAgainCheckBox->setState(false);
}

void VQX3ConferenceRosterVideoCallingFlyoutView::layoutViews() {
    constexpr int topVerticalMargin = 20, titleLabelHeight = 40, bottomMargin = 13, horizontalMargin = 25;
    constexpr int showAgainLeftMargin = 33, cancelButtonMargin = 6, cancelButtonEdge = 16;
    const int defaultBehaviourButtonHeight = m_changeBehaviourButton->isHidden() ? 0 : 40;
    setMinimumWidth(MinimumWidth);
    m_titleLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    m_titleLabel->setMinimumHeight(titleLabelHeight);
    m_changeBehaviourButton->setFixedHeight(defaultBehaviourButtonHeight);
    m_cancelButton->setFixedSize(cancelButtonEdge, cancelButtonEdge);
    m_cancelButton->move(cancelButtonMargin, cancelButtonMargin);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, topVerticalMargin, horizontalMargin, bottomMargin);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    grid->setColumnMinimumWidth(0, horizontalMargin);
    grid->setColumnMinimumWidth(1, showAgainLeftMargin - horizontalMargin);
    grid->addWidget(m_titleLabel, 0, 1, 1, 2);
    grid->addWidget(m_changeBehaviourButton, 1, 1, 1, 2);
    grid->setRowMinimumHeight(2, bottomMargin);
    grid->addWidget(m_showAgainCheckBox, 3, 2);
    grid->setColumnStretch(2, 1);
    // The cross stays in the top-left corner, above the rows.
    m_cancelButton->raise();
}
