#include "VQX3CollaborationZoomingToolsView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Toolkit/VQX3Accessibility.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3Sliders.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

template <class Button>
Button* makeZoomButton(const QString& image, const QString& tooltip, QWidget* parent, const QString& objectName) {
    auto* button = new Button(parent);
    button->setObjectName(objectName);
    button->setNormalImage(VQX3ToolkitImages::imageNamed(image + "-n"));
    button->setHoverImage(VQX3ToolkitImages::imageNamed(image + "-h"));
    button->setDisabledImage(VQX3ToolkitImages::imageNamed(image + "-d"));
    button->setFixedSize(24, 28);
    button->setCustomToolTip(tooltip);
    return button;
}

} // namespace

VQX3CollaborationZoomingToolsView::VQX3CollaborationZoomingToolsView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationCollaborationZoomingToolsViewIdentifier);
    m_zoomOutButton = makeZoomButton<VQX3HoverButton>(
        QStringLiteral("collaboration-decrease"), VQX3LocalizedString("VQX3ContentSharing.zoomOut.tooltip", "Zoom out"),
        this, VQX3AutomationCollaborationZoomingToolsViewZoomOutButtonIdentifier);
    m_zoomOutButton->setButtonType(VQX3HoverButton::MomentaryChange);
    m_zoomInButton = makeZoomButton<VQX3HoverButton>(
        QStringLiteral("collaboration-enlarge"), VQX3LocalizedString("VQX3ContentSharing.zoomIn.tooltip", "Zoom in"),
        this, VQX3AutomationCollaborationZoomingToolsViewZoomInButtonIdentifier);
    m_zoomInButton->setButtonType(VQX3HoverButton::MomentaryChange);
    const auto picture = [](const char* name) { return VQX3ToolkitImages::imageNamed(QString::fromLatin1(name)); };
    m_zoomSlider = new VQX3ConfigurableScroller(
        picture("collaboration_knob"), picture("collaboration_barFill"), picture("collaboration_barFillBeforeKnob"),
        picture("collaboration_barLeftAge"), picture("collaboration_barRightAge"), this);
    m_zoomSlider->setObjectName(VQX3AutomationCollaborationZoomingToolsViewZoomSliderIdentifier);
    m_zoomSlider->setFixedSize(84, 16);
    m_zoomSlider->setToolTip(VQX3LocalizedString("VQX3ContentSharing.zoomSlider.tooltip", "Zoom"));
    VQX3Accessibility::nameAfterToolTip(m_zoomSlider);
    setSliderRange(0.25, 2.0);
    connect(m_zoomSlider, &QSlider::sliderMoved, this,
            [this](int value) { emit sliderValueChanged(static_cast<double>(value) / SliderScale); });
    m_fitButton =
        makeZoomButton<VQX3ToggleButton>(QStringLiteral("collaboration-fit2screen"),
                                         VQX3LocalizedString("VQX3ContentSharing.fitButton.tooltip", "Auto fit"), this,
                                         VQX3AutomationCollaborationZoomingToolsViewFitToWindowSizeButtonIdentifier);
    m_fitButton->setAlternateImage(VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-fit2screen-a")));
    m_fitButton->setAlternateHoverImage(VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-fit2screen-ah")));
    m_valueField = new QLabel(this);
    m_valueField->setObjectName(VQX3AutomationCollaborationZoomingToolsViewZoomSliderValueTextFieldIdentifier);
    m_valueField->setAlignment(Qt::AlignCenter);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(4);
    layoutForMode();
    setZoomValue(1.0);
}

QString VQX3CollaborationZoomingToolsView::percentageText(double value) {
    return QStringLiteral("%1%").arg(static_cast<long>(std::trunc(100.0 * value)));
}

void VQX3CollaborationZoomingToolsView::setZoomValue(double value) {
    m_zoomValue = value;
    m_valueField->setText(percentageText(value));
    m_valueField->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                         m_compact ? QStringLiteral("VQX3DefaultFontSize")
                                                                   : QStringLiteral("VQX3DefaultSmallFontSize")));
    QPalette palette = m_valueField->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack")));
    m_valueField->setPalette(palette);
    m_valueField->setAccessibleName(m_valueField->text());
    const QSignalBlocker blocker(m_zoomSlider);
    m_zoomSlider->setValue(static_cast<int>(std::lround(static_cast<float>(value) * SliderScale)));
}

void VQX3CollaborationZoomingToolsView::setSliderRange(double minimum, double maximum) {
    m_zoomSlider->setRange(static_cast<int>(std::lround(minimum * SliderScale)),
                           static_cast<int>(std::lround(maximum * SliderScale)));
}

void VQX3CollaborationZoomingToolsView::setInCompactMode(bool compact) {
    if (compact == m_compact) {
        return;
    }
    m_compact = compact;
    layoutForMode();
    setZoomValue(m_zoomValue);
}

void VQX3CollaborationZoomingToolsView::layoutForMode() {
    while (m_row->count() > 0) {
        delete m_row->takeAt(0);
    }
    m_row->addWidget(m_zoomOutButton);
    if (m_compact) {
        m_zoomSlider->hide();
        m_valueField->setFixedWidth(36);
        m_row->addWidget(m_valueField);
    } else {
        // The percentage sits under the slider.
        auto* column = new QVBoxLayout;
        column->setContentsMargins(0, 4, 0, 0);
        column->setSpacing(0);
        m_zoomSlider->show();
        m_valueField->setFixedWidth(84);
        column->addWidget(m_zoomSlider);
        column->addWidget(m_valueField);
        m_row->addLayout(column);
    }
    m_row->addWidget(m_zoomInButton);
    m_row->addSpacing(6);
    m_row->addWidget(m_fitButton);
}
