/*
 * Builds a section with a clickable header above a wrapper that holds the content, and animates
 * the wrapper between no height and its natural height. The constructor lays out both parts and
 * wires the chevron to the toggle. Each toggle flips the state first and then animates the
 * wrapper's maximum height, so callers read the final state while the movement still runs. Only
 * the height limit changes: the content stays in its layout throughout.
 */
#include "VQX3CallLogDisclosureViewController.h"

#include "VQX3CallHistoryImages.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "Platform/Foundation/Localization.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>

VQX3CallLogDisclosureViewController::VQX3CallLogDisclosureViewController(QWidget* contentView, const QString& title,
                                                                         QWidget* parent)
    : QWidget(parent), m_contentView(contentView), m_groupTitle(title) {
    setObjectName(VQX3AutomationCallLogDisclosureViewControllerIdentifier);
    m_headerView = new VQX3LineView(this);
    m_headerView->setObjectName(VQX3AutomationCallLogDisclosureHeaderViewIdentifier);
    m_headerView->setBackgroundColorKey(QStringLiteral("VQX3LightGray"));
    m_headerView->setFixedHeight(28);
    // The fallback affects only the label; groupTitle() still returns the empty string it was
    // given.
    m_groupNameTextField =
        new QLabel(m_groupTitle.isEmpty() ? VQX3LocalizedString("VQX3CallLogDisclosureGroup", "Group") : m_groupTitle,
                   m_headerView);
    m_groupNameTextField->setObjectName(VQX3AutomationCallLogDisclosureTitleIdentifier);
    m_groupNameTextField->setFont(VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3DefaultMediumFontSize")));
    QPalette text = m_groupNameTextField->palette();
    text.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGrey")));
    m_groupNameTextField->setPalette(text);
    m_toggleButton = new VQX3ToggleButton(m_headerView);
    m_toggleButton->setObjectName(VQX3AutomationCallLogDisclosureToggleButtonIdentifier);
    m_toggleButton->setAccessibleName(VQX3LocalizedString("VQX3CallLogDisclosureToggle", "Show or hide the section"));
    m_toggleButton->setFixedSize(16, 16);
    m_toggleButton->setNormalImage(VQX3CallHistoryImages::imageNamed(QStringLiteral("chevron_up")));
    m_toggleButton->setAlternateNormalImage(VQX3CallHistoryImages::imageNamed(QStringLiteral("chevron_down")));
    connect(m_toggleButton, &QAbstractButton::clicked, this, [this] { toggleDisclosure(); });
    auto* header = new QHBoxLayout(m_headerView);
    header->setContentsMargins(14, 0, 10, 0);
    header->addWidget(m_groupNameTextField, 1);
    header->addWidget(m_toggleButton);

    m_contentWrapperView = new QWidget(this);
    m_contentWrapperView->setObjectName(VQX3AutomationCallLogDisclosureContentWrapperIdentifier);
    auto* wrapper = new QVBoxLayout(m_contentWrapperView);
    wrapper->setContentsMargins(0, 0, 0, 0);
    // Without content the wrapper stays empty and the header still works.
    if (m_contentView) {
        wrapper->addWidget(m_contentView);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_headerView);
    column->addWidget(m_contentWrapperView);
}

VQX3CallLogDisclosureViewController::~VQX3CallLogDisclosureViewController() = default;

// Defined here because the header only forward-declares VQX3LineView, and converting it to QWidget
// needs the full type.
QWidget* VQX3CallLogDisclosureViewController::headerView() const { return m_headerView; }

// Parenting ties the controller's lifetime to the section, since the QPointer member owns nothing.
// The explicit hide keeps it from appearing when the section is shown. A controller that is itself
// the content view is left alone, as hiding it would empty the section.
void VQX3CallLogDisclosureViewController::setContentViewController(QWidget* controller) {
    m_contentViewController = controller;
    if (controller && controller != m_contentView) {
        controller->setParent(this);
        controller->hide();
    }
}

void VQX3CallLogDisclosureViewController::toggleDisclosure() {
    m_disclosed = !m_disclosed;
    m_collapseActive = !m_disclosed;
    m_toggleButton->setState(!m_disclosed);
    if (m_animation) {
        // Stopping hands it over for deletion.
        m_animation->stop();
    }
    // The target comes from the layout, the start from the height on screen, so a press in mid-run
    // reverses without a jump. With a natural height of 120, a collapse interrupted at 50 expands
    // from 50 to 120.
    const int full = m_contentWrapperView->sizeHint().height();
    const int from = m_contentWrapperView->height();
    auto* animation = new QPropertyAnimation(m_contentWrapperView, "maximumHeight", this);
    animation->setDuration(AnimationDuration);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(from);
    animation->setEndValue(m_collapseActive ? 0 : full);
    QPointer<VQX3CallLogDisclosureViewController> guard(this);
    // After a collapse the limit stays at 0, which is what keeps the section closed. After an
    // expansion it must be lifted, or content that grows later would be cut off at the old height.
    connect(animation, &QPropertyAnimation::finished, this, [guard] {
        if (guard && !guard->m_collapseActive) {
            // Expanded: the content takes whatever height it needs again.
            guard->m_contentWrapperView->setMaximumHeight(QWIDGETSIZE_MAX);
        }
    });
    // Kept so that the next press can stop a running animation; the QPointer clears itself once
    // the animation is deleted.
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
