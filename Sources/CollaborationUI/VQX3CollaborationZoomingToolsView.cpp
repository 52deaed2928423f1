#include "VQX3CollaborationZoomingToolsView.h"

#include "Platform/Foundation/Localization.h"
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
Button* makeZoomButton(const QString& image, QWidget* parent, const QString& objectName) {
    auto* button = new Button(parent);
    button->setObjectName(objectName);
    button->setNormalImage(VQX3ToolkitImages::imageNamed(image + "-n"));
    button->setHoverImage(VQX3ToolkitImages::imageNamed(image + "-h"));
    button->setDisabledImage(VQX3ToolkitImages::imageNamed(image + "-d"));
    button->setFixedSize(24, 28);
    return button;
}

// The slider with the percentage under it, the percentage overlapping the slider by
// 6 points and ending 5 points above the bottom of the tools.
class SliderWithValue : public QWidget {
public:
    SliderWithValue(QSlider* slider, QLabel* value, QWidget* parent)
        : QWidget(parent), m_slider(slider), m_value(value) {
        setFixedSize(VQX3CollaborationZoomingToolsView::SliderWidth,
                     VQX3CollaborationZoomingToolsView::ToolsHeight -
                         VQX3CollaborationZoomingToolsView::VerticalMargin);
    }
    void adopt() {
        m_slider->setParent(this);
        m_value->setParent(this);
        place();
    }
    void place() {
        using V = VQX3CollaborationZoomingToolsView;
        // In the tools' coordinates the percentage's bottom is at height - 5; this box
        // starts at the vertical margin.
        const int valueHeight = m_value->sizeHint().height();
        const int valueBottom = V::ToolsHeight - V::TextFieldMargin - V::VerticalMargin;
        const int valueTop = valueBottom - valueHeight;
        m_value->setGeometry((width() - V::RegularValueWidth) / 2, valueTop, V::RegularValueWidth, valueHeight);
        m_slider->setGeometry(0, valueTop - V::SliderMargin - V::SliderHeight, V::SliderWidth, V::SliderHeight);
    }

private:
    QSlider* m_slider;
    QLabel* m_value;
};

} // namespace

VQX3CollaborationZoomingToolsView::VQX3CollaborationZoomingToolsView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationCollaborationZoomingToolsViewIdentifier);
    // The zoom buttons and the slider carry no tooltip; a screen reader names them.
    m_zoomOutButton =
        makeZoomButton<VQX3HoverButton>(QStringLiteral("collaboration-decrease"), this,
                                        VQX3AutomationCollaborationZoomingToolsViewZoomOutButtonIdentifier);
    m_zoomOutButton->setButtonType(VQX3HoverButton::MomentaryChange);
    m_zoomOutButton->setAccessibleName(VQX3LocalizedString("VQX3ContentSharing.zoomOut.tooltip", "Zoom out"));
    m_zoomInButton = makeZoomButton<VQX3HoverButton>(QStringLiteral("collaboration-enlarge"), this,
                                                     VQX3AutomationCollaborationZoomingToolsViewZoomInButtonIdentifier);
    m_zoomInButton->setButtonType(VQX3HoverButton::MomentaryChange);
    m_zoomInButton->setAccessibleName(VQX3LocalizedString("VQX3ContentSharing.zoomIn.tooltip", "Zoom in"));
    const auto picture = [](const char* name) { return VQX3ToolkitImages::imageNamed(QString::fromLatin1(name)); };
    m_zoomSlider = new VQX3ConfigurableScroller(
        picture("collaboration_knob"), picture("collaboration_barFill"), picture("collaboration_barFillBeforeKnob"),
        picture("collaboration_barLeftAge"), picture("collaboration_barRightAge"), this);
    m_zoomSlider->setObjectName(VQX3AutomationCollaborationZoomingToolsViewZoomSliderIdentifier);
    m_zoomSlider->setFixedSize(SliderWidth, SliderHeight);
    m_zoomSlider->setAccessibleName(VQX3LocalizedString("VQX3ContentSharing.zoomSlider.tooltip", "Zoom"));
    setSliderRange(0.25, 2.0);
    // Dragged, clicked or moved by keys; values set by the component arrive with the
    // slider's signals blocked.
    connect(m_zoomSlider, &QSlider::valueChanged, this,
            [this](int value) { emit sliderValueChanged(static_cast<double>(value) / SliderScale); });
    m_fitButton =
        makeZoomButton<VQX3ToggleButton>(QStringLiteral("collaboration-fit2screen"), this,
                                         VQX3AutomationCollaborationZoomingToolsViewFitToWindowSizeButtonIdentifier);
    m_fitButton->setCustomToolTip(VQX3LocalizedString("VQX3ContentSharing.fitButton.tooltip", "Auto fit"));
    m_fitButton->setAlternateImage(VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-fit2screen-a")));
    m_fitButton->setAlternateHoverImage(VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-fit2screen-ah")));
    m_valueField = new QLabel(this);
    m_valueField->setObjectName(VQX3AutomationCollaborationZoomingToolsViewZoomSliderValueTextFieldIdentifier);
    m_valueField->setAlignment(Qt::AlignCenter);
    m_sliderBox = new SliderWithValue(m_zoomSlider, m_valueField, this);
    setFixedHeight(ToolsHeight);
    m_row = new QHBoxLayout(this);
    // "V:|-(verticalMargin)-[button]-(interMarigin)-|" for the three buttons.
    m_row->setContentsMargins(0, VerticalMargin, 0, InterMargin);
    m_row->setSpacing(InterMargin);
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
    refreshValuePlacement();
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
    // The text keeps its look until the next value comes: only the layout changes here.
    refreshValuePlacement();
    update();
}

void VQX3CollaborationZoomingToolsView::layoutForMode() {
    while (m_row->count() > 0) {
        delete m_row->takeAt(0);
    }
    m_row->addWidget(m_zoomOutButton, 0, Qt::AlignTop);
    if (m_compact) {
        // The percentage alone between the buttons, centred on the tools' height. The row's
        // content lies between the buttons' margins (8 above, 4 below); a bottom margin of
        // the difference under the text brings the text to the tools' middle.
        m_sliderBox->hide();
        m_valueField->setParent(this);
        m_valueField->setContentsMargins(0, 0, 0, VerticalMargin - InterMargin);
        m_valueField->setFixedWidth(CompactValueWidth);
        m_valueField->setMinimumHeight(0);
        m_valueField->setMaximumHeight(QWIDGETSIZE_MAX);
        m_row->addWidget(m_valueField, 0, Qt::AlignVCenter);
        m_valueField->show();
    } else {
        m_valueField->setContentsMargins(0, 0, 0, 0);
        m_valueField->setFixedWidth(RegularValueWidth);
        static_cast<SliderWithValue*>(m_sliderBox)->adopt();
        m_row->addWidget(m_sliderBox, 0, Qt::AlignTop);
        m_sliderBox->show();
        m_zoomSlider->show();
        m_valueField->show();
    }
    m_row->addWidget(m_zoomInButton, 0, Qt::AlignTop);
    m_row->addSpacing(OuterMargin - InterMargin);
    m_row->addWidget(m_fitButton, 0, Qt::AlignTop);
}

void VQX3CollaborationZoomingToolsView::refreshValuePlacement() {
    if (!m_compact && m_sliderBox) {
        static_cast<SliderWithValue*>(m_sliderBox)->place();
    }
}
