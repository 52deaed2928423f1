#include "VQX3MenuTableCells.h"

#include "VQX3Accessibility.h"
#include "Sources/Toolkit/VQX3TooltipPresenter.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "VQX3ControlParts.h"
#include "VQX3DrawnViews.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "VQX3HoverButton.h"
#include "VQX3ProgressIndicator.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

using VQX3ColorExtension::colorForKeyPath;

namespace {
QColor cellColorWithAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}
} // namespace

VQX3MenuTableCellView::VQX3MenuTableCellView(QWidget* parent) : VQX3HoverTracking<QWidget>(parent) {
    m_hoveredBackgroundColor = colorForKeyPath(QStringLiteral("VQX3LightGray"));
    // Plain white whatever the theme; the active look uses the theme's "VQX3White".
    m_normalBackgroundColor = QColor(Qt::white);
    m_hoveredTitleColor = cellColorWithAlpha(colorForKeyPath(QStringLiteral("VQX3BlueGray")), 0.7);
    m_normalTitleColor = colorForKeyPath(QStringLiteral("VQX3BlueGray"));

    m_highlightedColorView = new VQX3LineView(this);
    m_highlightedColorView->setBackgroundColor(m_normalBackgroundColor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 12, 0);
    row->setSpacing(8);
    m_leadingSpace = new QWidget(this);
    m_leadingSpace->setFixedWidth(16);
    row->addWidget(m_leadingSpace);
    m_menuItemLabel = new VQX3TextLabel(QString(), this);
    m_menuItemLabel->setTextColor(m_normalTitleColor);
    row->addWidget(m_menuItemLabel, 1);
    m_descriptionLabel = new VQX3TextLabel(QString(), this);
    m_descriptionLabel->setTextColor(m_normalTitleColor);
    m_descriptionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_descriptionLabel);
    // A spinning indicator, hidden until it is shown and then turning.
    m_spinnerView = new VQX3ProgressIndicator(this);
    m_spinnerView->setFixedSize(16, 16);
    row->addWidget(m_spinnerView);
    m_arrowImageView = new VQX3ImageView(this);
    m_arrowImageView->setImage(VQX3ToolkitImages::imageNamed(QStringLiteral("features-manager-disclosure-closed-h")));
    m_arrowImageView->setFixedSize(12, 12);
    m_arrowImageView->hide();
    row->addWidget(m_arrowImageView);
    column->addLayout(row, 1);
    m_rowSeparatorView = new VQX3LineView(this);
    m_rowSeparatorView->setBackgroundColorKey(QStringLiteral("VQX3LightGray"));
    m_rowSeparatorView->setFixedHeight(1);
    m_rowSeparatorView->hide();
    column->addWidget(m_rowSeparatorView);
    setMinimumHeight(32);
}

VQX3MenuTableCellView::~VQX3MenuTableCellView() = default;

void VQX3MenuTableCellView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_highlightedColorView->setGeometry(rect());
    m_highlightedColorView->lower();
}

void VQX3MenuTableCellView::setMenuLabel(const QString& title) {
    m_menuItemLabel->setText(title);
    VQX3Accessibility::setNameOfControl(this, title);
}

void VQX3MenuTableCellView::setDescription(const QString& description) { m_descriptionLabel->setText(description); }

void VQX3MenuTableCellView::setHighlightedColor(const QColor& color) {
    m_highlightedColorView->setBackgroundColor(color);
    m_highlightedColorView->update();
}

void VQX3MenuTableCellView::setArrowVisibility(bool visible) {
    m_arrowImageView->setVisible(visible);
    if (visible) {
        addTitleLabelAlignmentConstraint(true);
    }
}

void VQX3MenuTableCellView::setSpinnerVisibility(bool visible) {
    if (visible) {
        m_spinnerView->startAnimation();
    } else {
        m_spinnerView->stopAnimation();
    }
}

void VQX3MenuTableCellView::setRowSeparatorVisibility(bool visible) { m_rowSeparatorView->setVisible(visible); }

void VQX3MenuTableCellView::addTitleLabelAlignmentConstraint(bool descriptionAfterTitle) {
    if (descriptionAfterTitle) {
        // The row layout already keeps the description after the title.
        m_descriptionLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    } else {
        m_leadingSpace->setFixedWidth(0);
    }
    updateGeometry();
}

void VQX3MenuTableCellView::setLabelWidth(int width) {
    if (width > 0) {
        m_menuItemLabel->setFixedWidth(width);
    } else {
        m_menuItemLabel->setMinimumWidth(0);
        m_menuItemLabel->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void VQX3MenuTableCellView::setLabelLeading(int leading) { m_leadingSpace->setFixedWidth(leading); }

void VQX3MenuTableCellView::setHoverHighlight(bool highlighted) {
    if (m_isActive) {
        return;
    }
    if (m_arrowImageView->isHidden()) {
        const QColor background = highlighted ? m_hoveredBackgroundColor : m_normalBackgroundColor;
        m_menuItemLabel->setBackgroundColor(background);
        m_highlightedColorView->setBackgroundColor(background);
        m_highlightedColorView->update();
        update();
    } else {
        const QColor title = highlighted ? m_hoveredTitleColor : m_normalTitleColor;
        m_descriptionLabel->setTextColor(title);
        m_menuItemLabel->setTextColor(title);
        m_arrowImageView->setOpacity(highlighted ? 0.7 : 1.0);
    }
}

void VQX3MenuTableCellView::setActive(bool active) {
    m_highlightedColorView->setBackgroundColor(
        colorForKeyPath(active ? QStringLiteral("VQX3BlueGray") : QStringLiteral("VQX3White")));
    m_menuItemLabel->setTextColor(
        colorForKeyPath(active ? QStringLiteral("VQX3White") : QStringLiteral("VQX3BlueGray")));
    // The title's own background follows the panel, so a hover from before does not linger.
    m_menuItemLabel->setBackgroundColor(Qt::transparent);
    m_highlightedColorView->update();
    m_isActive = active;
}

void VQX3MenuTableCellView::setEnabled(bool enabled) {
    m_enabled = enabled;
    m_arrowImageView->setEnabled(enabled);
    const QColor text = cellColorWithAlpha(colorForKeyPath(QStringLiteral("VQX3BlueGray")), enabled ? 1.0 : 0.7);
    m_menuItemLabel->setTextColor(text);
    m_descriptionLabel->setTextColor(text);
}

void VQX3MenuTableCellView::hoverDidBegin() {
    if (m_enabled) {
        setHoverHighlight(true);
    }
    m_tooltip.showFor(this);
}

void VQX3MenuTableCellView::hoverDidEnd() {
    if (m_enabled) {
        setHoverHighlight(false);
    }
    m_tooltip.cancel();
}

void VQX3MenuTableCellView::hideEvent(QHideEvent* event) {
    VQX3HoverTracking<QWidget>::hideEvent(event);
    m_tooltip.cancel();
}

VQX3MenuTableButtonCellView::VQX3MenuTableButtonCellView(QWidget* parent) : VQX3HoverTracking<QWidget>(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 12, 0);
    m_button = new VQX3HoverButton(this);
    row->addWidget(m_button, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_button->setAlternateDisabledMode(false);
    m_button->setTitleBaselineOffset(0);
    m_button->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"), QStringLiteral("VQX3DefaultFontSize")));
    m_button->setNormalBackgroundColor(QColor());
    m_button->setHoverBackgroundColor(QColor());
    m_button->setNormalTitleColor(colorForKeyPath(QStringLiteral("VQX3MidBlue")));
    m_button->setHoverTitleColor(QColor());
    m_button->setDisabledTitleColor(colorForKeyPath(QStringLiteral("VQX3MidGray")));
    m_button->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_button->updateTitleAndImage();
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        if (m_buttonClicked) {
            m_buttonClicked();
        }
    });
    setMinimumHeight(32);
}

VQX3MenuTableButtonCellView::~VQX3MenuTableButtonCellView() = default;

void VQX3MenuTableButtonCellView::configureWithConfigurationItem(const QString& title,
                                                                 std::function<void()> buttonClicked) {
    m_button->setButtonTitle(title);
    m_buttonClicked = std::move(buttonClicked);
    m_button->updateTitleAndImage();
}

void VQX3MenuTableButtonCellView::setEnabled(bool enabled) { m_button->setEnabled(enabled); }

void VQX3MenuTableButtonCellView::setButtonAlpha(double alpha) {
    m_buttonAlpha = alpha;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_button->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_button);
        m_button->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

void VQX3MenuTableButtonCellView::hoverDidBegin() {
    if (m_button->isEnabled()) {
        setButtonAlpha(0.7);
    }
    m_tooltip.showFor(this);
}

void VQX3MenuTableButtonCellView::hoverDidEnd() {
    if (m_button->isEnabled()) {
        setButtonAlpha(1.0);
    }
    m_tooltip.cancel();
}
