#include "VQX3CollaborationToolbarView.h"

#include "VQX3CollaborationZoomSettings.h"
#include "VQX3CollaborationZoomingToolsView.h"
#include "VQX3SliderChevronView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3TooltipPresenter.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace {
// The presenter text: the presenter's name in bold. What does not fit is cut short, the
// name at its end, a text without the name in its middle; the field asks for the room
// of the whole text and gives way first when the bar is short of it.
class PresenterTextField : public QLabel {
public:
    explicit PresenterTextField(QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::RichText);
        setTextInteractionFlags(Qt::NoTextInteraction);
        setWordWrap(false);
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    void setPresenterText(const QString& text, const QString& boldName) {
        m_text = text;
        m_boldName = boldName;
        setAccessibleName(text);
        render();
        updateGeometry();
    }
    QString plainText() const { return m_text; }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return QSize(textWidth(m_text, m_boldName) + 2, metrics.height());
    }
    QSize minimumSizeHint() const override { return QSize(0, QFontMetrics(font()).height()); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        render();
    }

private:
    QFont boldFont() const {
        QFont bold = font();
        bold.setBold(true);
        return bold;
    }
    int textWidth(const QString& text, const QString& name) const {
        const int at = name.isEmpty() ? -1 : text.indexOf(name);
        if (at < 0) {
            return QFontMetrics(font()).horizontalAdvance(text);
        }
        const QFontMetrics plain(font());
        return plain.horizontalAdvance(text.left(at)) + QFontMetrics(boldFont()).horizontalAdvance(name) +
               plain.horizontalAdvance(text.mid(at + name.size()));
    }
    void render() {
        const int available = std::max(0, width() - 2);
        const int at = m_boldName.isEmpty() ? -1 : m_text.indexOf(m_boldName);
        if (at < 0) {
            const QString shown = QFontMetrics(font()).elidedText(m_text, Qt::ElideMiddle, available);
            setText(shown.toHtmlEscaped());
            return;
        }
        const QString before = m_text.left(at);
        const QString after = m_text.mid(at + m_boldName.size());
        QString name = m_boldName;
        if (textWidth(m_text, m_boldName) > available) {
            const QFontMetrics plain(font());
            const int room = available - plain.horizontalAdvance(before) - plain.horizontalAdvance(after);
            name = QFontMetrics(boldFont()).elidedText(m_boldName, Qt::ElideRight, std::max(0, room));
        }
        setText(before.toHtmlEscaped() + QStringLiteral("<b>") + name.toHtmlEscaped() + QStringLiteral("</b>") +
                after.toHtmlEscaped());
    }

    QString m_text;
    QString m_boldName;
};

QWidget* makeSeparator(QWidget* parent) {
    // A one-point white rule between groups of buttons.
    auto* separator = new QWidget(parent);
    separator->setFixedWidth(1);
    separator->setAutoFillBackground(true);
    QPalette palette = separator->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    separator->setPalette(palette);
    separator->setFixedHeight(VQX3CollaborationToolbarView::ToolbarHeight -
                              2 * VQX3CollaborationToolbarView::SeparatorMargin);
    separator->hide();
    return separator;
}
} // namespace

VQX3CollaborationToolbarView::VQX3CollaborationToolbarView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationCollaborationToolbarViewIdentifier);
    setFixedHeight(ToolbarHeight);
    m_presenterField = new PresenterTextField(this);
    m_presenterField->setObjectName(VQX3AutomationCollaborationToolbarViewCurrentPresenterTextFieldIdentifier);
    m_presenterField->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"), QStringLiteral("VQX3DefaultFontSize")));
    QPalette palette = m_presenterField->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    m_presenterField->setPalette(palette);
    // The presenter text gives way first when the bar is short of room.
    m_presenterField->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_presenterField->installEventFilter(this);
    m_tooltipHandler = VQX3TooltipPresenter::make();
    m_firstSeparatorView = makeSeparator(this);
    m_sliderSeparatorView = makeSeparator(this);
    m_toolsSeparatorView = makeSeparator(this);

    buildButtons();
    m_zoomingToolsView = new VQX3CollaborationZoomingToolsView(this);
    // Every collaboration view zooms within the same limits as its zoom steps.
    m_zoomingToolsView->setSliderRange(VQX3CollaborationZoomSettings::MinimumMagnification,
                                       VQX3CollaborationZoomSettings::MaximumMagnification);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(ButtonMargin, 0, ButtonMargin, 0);
    m_row->setSpacing(ButtonMargin);
    setDetached(false);
    m_mode = VQX3CollaborationToolbarMode::Compact;
    layoutForMode(VQX3CollaborationToolbarMode::Extended);
}

// The stop, detach, swap, full screen and slider buttons with their pictures.
void VQX3CollaborationToolbarView::buildButtons() {
    m_stopButton = new VQX3HoverButton(this);
    m_stopButton->setObjectName(VQX3AutomationCollaborationStopSharingButtonIdentifier);
    m_stopButton->setNormalImage(VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-close2-n")));
    m_stopButton->setHoverImage(VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-close2-h")));
    m_stopButton->setAlternateImage(VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-close2-a")));
    m_stopButton->setButtonType(VQX3HoverButton::MomentaryChange);
    m_stopButton->setCustomToolTip(VQX3LocalizedString("VQX3ContentSharing.stopButton.tooltip", "Stop sharing"));
    m_stopButton->setFixedSize(StopSharingButtonWidth, 28);
    m_stopButtonOpacity = new QGraphicsOpacityEffect(m_stopButton);
    m_stopButtonOpacity->setOpacity(1.0);
    m_stopButton->setGraphicsEffect(m_stopButtonOpacity);

    m_detachButton = new VQX3ToggleButton(this);
    m_detachButton->setObjectName(VQX3AutomationCollaborationDetachButtonIdentifier);
    m_detachButton->setNormalImage(VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-detach-n")));
    m_detachButton->setHoverImage(VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-detach-h")));
    m_detachButton->setAlternateImage(VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-attach-n")));
    m_detachButton->setAlternateHoverImage(VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-attach-h")));
    m_detachButton->setButtonType(VQX3HoverButton::MomentaryChange);
    m_detachButton->setFixedSize(ButtonWidth, 28);

    m_swapButton = new VQX3HoverButton(this);
    m_swapButton->setObjectName(VQX3AutomationCollaborationSwapButtonIdentifier);
    m_swapButton->setNormalImage(VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-swap-n")));
    m_swapButton->setHoverImage(VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-swap-h")));
    m_swapButton->setDisabledImage(VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-swap-d")));
    m_swapButton->setCustomToolTip(VQX3LocalizedString("VQX3ContentSharing.swapButton.tooltip", "Swap windows"));
    m_swapButton->setFixedSize(ButtonWidth, 28);
    m_swapButton->setEnabled(false);

    m_fullscreenButton = new VQX3ToggleButton(this);
    m_fullscreenButton->setObjectName(VQX3AutomationCollaborationFullScreenButtonIdentifier);
    m_fullscreenButton->setNormalImage(
        VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-enterfullscreen-n")));
    m_fullscreenButton->setHoverImage(VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-enterfullscreen-h")));
    m_fullscreenButton->setDisabledImage(
        VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-enterfullscreen-d")));
    m_fullscreenButton->setAlternateImage(
        VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-exitfullscreen-n")));
    m_fullscreenButton->setAlternateHoverImage(
        VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-exitfullscreen-h")));
    m_fullscreenButton->setAlternateDisabledImage(
        VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-exitfullscreen-d")));
    m_fullscreenButton->setCustomToolTip(
        VQX3LocalizedString("VQX3ContentSharing.fullScreenButton.tooltip", "Expand to full screen"));
    m_fullscreenButton->setFixedSize(ButtonWidth, 28);
    m_fullscreenButton->setState(false);

    m_sliderButton = new VQX3ToggleButton(this);
    m_sliderButton->setObjectName(VQX3AutomationCollaborationSliderButtonIdentifier);
    m_sliderButton->setNormalImage(VQX3ToolkitImages::imageNamed(QStringLiteral("slider-off-n")));
    m_sliderButton->setHoverImage(VQX3ToolkitImages::imageNamed(QStringLiteral("slider-off-h")));
    m_sliderButton->setAlternateImage(VQX3ToolkitImages::imageNamed(QStringLiteral("slider-on-n")));
    m_sliderButton->setAlternateHoverImage(VQX3ToolkitImages::imageNamed(QStringLiteral("slider-on-h")));
    m_sliderButton->setCustomToolTip(
        VQX3LocalizedString("VQX3CollaborationToolbarView.sliderTooltip", "Content Slider"));
    m_sliderButton->setFixedSize(ButtonWidth, 28);
    m_sliderButton->setState(false);
    m_sliderButton->hide();
    m_sliderChevron = new VQX3SliderChevronView(this);
    m_sliderChevron->hide();
}

void VQX3CollaborationToolbarView::setDetached(bool detached) {
    m_detached = detached;
    m_detachButton->setState(detached);
    m_detachButton->setCustomToolTip(
        detached ? VQX3LocalizedString("VQX3ContentSharing.attachButton.tooltip", "Collapse to conference window")
                 : VQX3LocalizedString("VQX3ContentSharing.detachButton.tooltip", "Open in a separate window"));
}

void VQX3CollaborationToolbarView::setSliderChevronShown(bool shown) {
    m_sliderChevronShown = shown;
    m_sliderChevron->setVisible(shown && m_sliderButton->isVisible());
    if (m_sliderChevron->isVisible()) {
        // On the bar's bottom edge, centred under the button.
        layout()->activate();
        const QRect button = m_sliderButton->geometry();
        m_sliderChevron->move(button.center().x() - m_sliderChevron->width() / 2 + 1,
                              height() - m_sliderChevron->height());
        m_sliderChevron->raise();
    }
}

void VQX3CollaborationToolbarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setSliderChevronShown(m_sliderChevronShown);
}

void VQX3CollaborationToolbarView::showSliderButton(bool show) {
    if (show == m_showsSliderButton) {
        return;
    }
    m_showsSliderButton = show;
    if (m_mode == VQX3CollaborationToolbarMode::Extended) {
        layoutExtendedMode();
    }
}

void VQX3CollaborationToolbarView::setCustomToolsView(QWidget* view) {
    if (m_customToolsView && m_customToolsView != view) {
        m_customToolsView->hide();
    }
    m_customToolsView = view;
    if (view) {
        view->setParent(this);
    }
    if (m_mode == VQX3CollaborationToolbarMode::Extended) {
        layoutExtendedMode();
    }
}

void VQX3CollaborationToolbarView::suppressItem(QWidget* item) {
    if (item && !m_suppressed.contains(item)) {
        m_suppressed.append(item);
        item->hide();
        if (m_mode == VQX3CollaborationToolbarMode::Extended) {
            layoutExtendedMode();
        }
    }
}

void VQX3CollaborationToolbarView::layoutForMode(VQX3CollaborationToolbarMode mode) {
    if (mode == m_mode) {
        return;
    }
    m_mode = mode;
    if (mode == VQX3CollaborationToolbarMode::Compact) {
        layoutCompactMode();
    } else {
        layoutExtendedMode();
    }
}

QHBoxLayout* VQX3CollaborationToolbarView::resetRow() {
    while (m_row->count() > 0) {
        delete m_row->takeAt(0);
    }
    for (QWidget* child : {static_cast<QWidget*>(m_presenterField), static_cast<QWidget*>(m_stopButton),
                           static_cast<QWidget*>(m_detachButton), static_cast<QWidget*>(m_swapButton),
                           static_cast<QWidget*>(m_zoomingToolsView), static_cast<QWidget*>(m_sliderButton),
                           static_cast<QWidget*>(m_fullscreenButton)}) {
        child->hide();
    }
    if (m_customToolsView) {
        m_customToolsView->hide();
    }
    for (QWidget* separator : {m_firstSeparatorView, m_sliderSeparatorView, m_toolsSeparatorView}) {
        separator->hide();
    }
    return m_row;
}

void VQX3CollaborationToolbarView::layoutCompactMode() {
    QHBoxLayout* row = resetRow();
    row->addWidget(m_detachButton);
    row->addWidget(m_swapButton);
    row->addStretch(1);
    row->addWidget(m_zoomingToolsView);
    for (QWidget* child : {static_cast<QWidget*>(m_detachButton), static_cast<QWidget*>(m_swapButton),
                           static_cast<QWidget*>(m_zoomingToolsView)}) {
        child->setVisible(!isSuppressed(child));
    }
}

void VQX3CollaborationToolbarView::layoutExtendedMode() {
    // Detach and swap at the left edge, full screen at the right one, and between them,
    // centred on the bar: the presenter text, the stop button, a rule, the slider button
    // and the subclass's tools, each followed by a rule, and the zoom tools.
    QHBoxLayout* row = resetRow();
    row->addWidget(m_detachButton);
    row->addWidget(m_swapButton);
    row->addSpacing(ButtonMargin);
    row->addStretch(1);
    if (!isSuppressed(m_presenterField)) {
        row->addWidget(m_presenterField, 0);
    }
    row->addWidget(m_stopButton);
    if (!isSuppressed(m_stopButton)) {
        row->addWidget(m_firstSeparatorView);
        m_firstSeparatorView->show();
    }
    if (m_showsSliderButton) {
        row->addWidget(m_sliderButton);
        row->addWidget(m_sliderSeparatorView);
        m_sliderButton->show();
        m_sliderSeparatorView->show();
    }
    if (m_customToolsView) {
        row->addWidget(m_customToolsView);
        row->addWidget(m_toolsSeparatorView);
        m_customToolsView->show();
        m_toolsSeparatorView->show();
    }
    row->addWidget(m_zoomingToolsView);
    row->addStretch(1);
    // The left edge holds one button more than the right one: the same room again on
    // the right keeps the middle centred on the bar.
    row->addSpacing(ButtonWidth + ButtonMargin);
    row->addWidget(m_fullscreenButton);
    for (QWidget* child : {static_cast<QWidget*>(m_presenterField), static_cast<QWidget*>(m_detachButton),
                           static_cast<QWidget*>(m_swapButton), static_cast<QWidget*>(m_zoomingToolsView),
                           static_cast<QWidget*>(m_fullscreenButton)}) {
        child->setVisible(!isSuppressed(child));
    }
    // The stop button is there only for those who may stop the sharing.
    setStopSharingButtonShown(m_stopButton->isEnabled() && !isSuppressed(m_stopButton), false);
}

void VQX3CollaborationToolbarView::setPresenterText(const QString& text, const QString& boldName) {
    static_cast<PresenterTextField*>(m_presenterField)->setPresenterText(text, boldName);
}

QString VQX3CollaborationToolbarView::presenterText() const {
    return static_cast<PresenterTextField*>(m_presenterField)->plainText();
}

void VQX3CollaborationToolbarView::setStopSharingButtonShown(bool shown, bool animated) {
    if (m_stopButtonAnimation) {
        m_stopButtonAnimation->stop();
        m_stopButtonAnimation->deleteLater();
    }
    if (!animated) {
        m_stopButton->setFixedWidth(StopSharingButtonWidth);
        m_stopButtonOpacity->setOpacity(1.0);
        m_stopButton->setVisible(shown);
        return;
    }
    const double from = m_stopButton->isVisible() ? m_stopButtonOpacity->opacity() : 0.0;
    const double to = shown ? 1.0 : 0.0;
    if (shown) {
        if (!m_stopButton->isVisible()) {
            m_stopButton->setFixedWidth(0);
            m_stopButtonOpacity->setOpacity(0.0);
        }
        m_stopButton->show();
    }
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(StopSharingButtonFadeMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    connect(animation, &QVariantAnimation::valueChanged, m_stopButton, [this](const QVariant& value) {
        const double step = value.toDouble();
        m_stopButtonOpacity->setOpacity(step);
        m_stopButton->setFixedWidth(int(std::lround(StopSharingButtonWidth * step)));
    });
    connect(animation, &QVariantAnimation::finished, this, [this, animation, shown] {
        m_stopButton->setVisible(shown);
        if (!shown) {
            // Hidden, it keeps its full width for the next layout.
            m_stopButton->setFixedWidth(StopSharingButtonWidth);
        }
        animation->deleteLater();
    });
    m_stopButtonAnimation = animation;
    animation->start();
}

double VQX3CollaborationToolbarView::stopSharingButtonOpacity() const { return m_stopButtonOpacity->opacity(); }

bool VQX3CollaborationToolbarView::event(QEvent* event) {
    // Moved into another window (detached, attached back): follow that one.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        followWindow();
    }
    return QWidget::event(event);
}

void VQX3CollaborationToolbarView::followWindow() {
    QWidget* current = window();
    if (current == m_watchedWindow) {
        return;
    }
    if (m_watchedWindow) {
        m_watchedWindow->removeEventFilter(this);
    }
    m_watchedWindow = current;
    if (current && current != this) {
        current->installEventFilter(this);
    }
    refreshFullscreenButtonState();
}

bool VQX3CollaborationToolbarView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_presenterField && m_tooltipHandler) {
        // The whole presenter text, for when the field shows it cut short.
        if (event->type() == QEvent::Enter) {
            m_tooltipHandler->showTooltipForView(m_presenterField, presenterText(), PresenterTooltipDelay);
        } else if (event->type() == QEvent::Leave) {
            m_tooltipHandler->cancelCurrentTooltip();
        }
    }
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange) {
        refreshFullscreenButtonState();
    }
    return QWidget::eventFilter(watched, event);
}

void VQX3CollaborationToolbarView::refreshFullscreenButtonState() {
    QWidget* holder = window();
    m_fullscreenButton->setState(holder && holder != this && holder->isFullScreen());
}

void VQX3CollaborationToolbarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
}
