#include "VQX3SliderToolbarViewController.h"

#include "VQX3SliderThumbnailCollectionView.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Collaboration/VQX3Slider.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3Sliders.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// The row's dark ground.
class SliderRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor ground = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack"));
        ground.setAlphaF(0.75);
        painter.fillRect(rect(), ground);
    }
};

// "Live": a white title in a white frame with rounded corners; both grey while the live
// content is already shown.
class LiveButton : public VQX3HoverButton {
public:
    explicit LiveButton(QWidget* parent) : VQX3HoverButton(parent) {
        setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
        setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
        setDisabledTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
        setHorizontalTitleMargin(10);
        setTitleBaselineOffset(1);
        setAlternateDisabledMode(false);
    }
    QColor frameColor() const {
        return VQX3ColorExtension::colorForKeyPath(isEnabled() ? QStringLiteral("VQX3White")
                                                               : QStringLiteral("VQX3MidGray"));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        VQX3HoverButton::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(frameColor(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    void changeEvent(QEvent* event) override {
        VQX3HoverButton::changeEvent(event);
        if (event->type() == QEvent::EnabledChange) {
            update();
        }
    }
};

VQX3HoverButton* arrowButton(const QString& name, const QString& image, const QString& tooltip, QWidget* parent) {
    auto* button = new VQX3HoverButton(parent);
    button->setObjectName(name);
    button->setNormalImage(VQX3ToolkitImages::imageNamed(image + QStringLiteral("-n")));
    button->setHoverImage(VQX3ToolkitImages::imageNamed(image + QStringLiteral("-h")));
    button->setCustomToolTip(tooltip);
    button->setFixedSize(24, 24);
    return button;
}

QList<qint64> numbersFrom(const Notification& notification) {
    QList<qint64> numbers;
    for (const QVariant& value : notification.userInfo.value(VQX3ChangedSlideNumbersSetKey).toList()) {
        numbers.append(value.toLongLong());
    }
    return numbers;
}
} // namespace

VQX3SliderToolbarViewController::VQX3SliderToolbarViewController(std::shared_ptr<VQX3Slider> slider,
                                                                 VQX3SliderToolbarViewControllerDelegate* delegate)
    : m_slider(slider), m_delegate(delegate) {
    buildView();
    if (slider) {
        for (quint32 number : slider->slideNumbers()) {
            m_numbers.append(number);
        }
    }
    rebuildStrip();
    if (shouldAutoScrollToNewLastThumbnail()) {
        scrollToLastThumbnailAnimated(false);
    }
    updateControls();
    QPointer<VQX3SliderToolbarViewController> guard(this);
    m_fetchTimer = VQX3Timer::scheduledTimerWithTimeInterval(0.5, true, [guard] {
        if (guard && guard->m_thumbnailsNeedFetching && guard->m_delegate &&
            !guard->m_delegate->sliderToolbarHidden()) {
            guard->fetchVisibleThumbnails();
        }
    });
    if (slider) {
        auto& center = NotificationCenter::defaultCenter();
        const QVariant object = QVariant::fromValue(static_cast<void*>(slider.get()));
        m_tokens.push_back(center.addObserver(
            VQX3SliderDidAddSlides, [this](const Notification& n) { sliderDidAddSlides(numbersFrom(n)); }, nullptr,
            object));
        m_tokens.push_back(center.addObserver(
            VQX3SliderDidRemoveSlides, [this](const Notification& n) { sliderDidRemoveSlides(numbersFrom(n)); },
            nullptr, object));
    }
    qApp->installEventFilter(this);
}

VQX3SliderToolbarViewController::~VQX3SliderToolbarViewController() {
    qApp->removeEventFilter(this);
    m_tokens.clear();
    if (m_fetchTimer) {
        m_fetchTimer->stopTimer();
    }
    if (m_pendingTimer) {
        m_pendingTimer->stopTimer();
    }
    delete m_view;
}

void VQX3SliderToolbarViewController::buildView() {
    auto* row = new SliderRow;
    row->setObjectName(VQX3AutomationSliderToolbarViewControllerIdentifier);
    row->setFixedHeight(RowHeight);
    m_view = row;
    m_previousPage =
        arrowButton(VQX3AutomationSliderToolbarViewPreviousPageButtonIdentifier, QStringLiteral("slider-previous-page"),
                    VQX3LocalizedString("VQX3SliderToolbarViewController.previousPage", "Previous Page"), row);
    m_previousSlide = arrowButton(
        VQX3AutomationSliderToolbarViewPreviousSlideButtonIdentifier, QStringLiteral("slider-previous-slide"),
        VQX3LocalizedString("VQX3SliderToolbarViewController.previousSlide", "Previous Slide"), row);
    m_nextSlide =
        arrowButton(VQX3AutomationSliderToolbarViewNextSlideButtonIdentifier, QStringLiteral("slider-next-slide"),
                    VQX3LocalizedString("VQX3SliderToolbarViewController.nextSlide", "Next Slide"), row);
    m_nextPage =
        arrowButton(VQX3AutomationSliderToolbarViewNextPageButtonIdentifier, QStringLiteral("slider-next-page"),
                    VQX3LocalizedString("VQX3SliderToolbarViewController.nextPage", "Next Page"), row);
    m_live = new LiveButton(row);
    m_live->setObjectName(VQX3AutomationSliderToolbarViewLiveButtonIdentifier);
    m_live->setButtonTitle(VQX3LocalizedString("VQX3SliderToolbarViewController.liveTitle", "Live"));
    m_live->setCustomToolTip(VQX3LocalizedString("VQX3SliderToolbarViewController.liveMode", "Show Live Presentation"));
    m_live->setFixedSize(52, 22);
    m_counter = new QLabel(row);
    m_counter->setObjectName(VQX3AutomationSliderToolbarViewSlideCounterLabelIdentifier);
    m_counter->setAlignment(Qt::AlignCenter);
    QPalette palette = m_counter->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    m_counter->setPalette(palette);

    buildThumbnailStrip(row);
    auto* side = new QVBoxLayout;
    side->addStretch(1);
    side->addWidget(m_counter, 0, Qt::AlignHCenter);
    side->addWidget(m_live, 0, Qt::AlignHCenter);
    side->addStretch(1);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(4);
    layout->addWidget(m_previousPage);
    layout->addWidget(m_previousSlide);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_nextSlide);
    layout->addWidget(m_nextPage);
    layout->addSpacing(8);
    layout->addLayout(side);

    connect(m_previousSlide, &QAbstractButton::clicked, this, &VQX3SliderToolbarViewController::showPreviousSlide);
    connect(m_nextSlide, &QAbstractButton::clicked, this, &VQX3SliderToolbarViewController::showNextSlide);
    connect(m_previousPage, &QAbstractButton::clicked, this, &VQX3SliderToolbarViewController::showPreviousPage);
    connect(m_nextPage, &QAbstractButton::clicked, this, &VQX3SliderToolbarViewController::showNextPage);
    connect(m_live, &QAbstractButton::clicked, this, &VQX3SliderToolbarViewController::goLive);
}

// The thumbnails' strip, scrolled sideways under a bare white knob.
void VQX3SliderToolbarViewController::buildThumbnailStrip(QWidget* row) {
    m_scroll = new QScrollArea(row);
    m_scroll->setObjectName(VQX3AutomationSliderToolbarViewThumbnailsScrollViewIdentifier);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A bare white knob over the row's ground, no track.
    auto* scroller = new VQX3BackgroundlessScroller(m_scroll);
    scroller->setKnobColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    m_scroll->setHorizontalScrollBar(scroller);
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The strip lies on the row's own ground.
    for (QWidget* layer : {static_cast<QWidget*>(m_scroll), m_scroll->viewport()}) {
        QPalette clear = layer->palette();
        clear.setColor(QPalette::Window, Qt::transparent);
        clear.setColor(QPalette::Base, Qt::transparent);
        layer->setPalette(clear);
    }
    m_strip = new VQX3SliderThumbnailCollectionView(m_slider, this);
    m_strip->setObjectName(VQX3AutomationSliderToolbarViewThumbnailsCollectionViewIdentifier);
    m_strip->setAutoFillBackground(false);
    m_strip->setAttribute(Qt::WA_NoSystemBackground);
    m_scroll->setWidget(m_strip);
    m_viewport = m_scroll->viewport();
    m_viewport->installEventFilter(this);
    // The row may be destroyed with the window it was put in while this controller
    // lives on: from then on nothing may reach the widgets it held.
    connect(m_scroll, &QObject::destroyed, this, &VQX3SliderToolbarViewController::viewDidGoAway);
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        updatePageScrollButtons();
        m_thumbnailsNeedFetching = true;
    });
}

void VQX3SliderToolbarViewController::viewDidGoAway() {
    VQX3Log::debug("[%@] The slider row was destroyed before its controller.. { Called from: %@ }", ClassName,
                   ClassName);
    qApp->removeEventFilter(this);
    m_tokens.clear();
    if (m_fetchTimer) {
        m_fetchTimer->stopTimer();
    }
    if (m_pendingTimer) {
        m_pendingTimer->stopTimer();
    }
    // The items went with the strip.
    m_items.clear();
    m_strip = nullptr;
    m_scroll = nullptr;
}

void VQX3SliderToolbarViewController::rebuildStrip() {
    // Items of slides still in the strip are kept, so that their pictures stay.
    QList<VQX3SlideThumbnailCollectionViewItem*> items;
    for (qint64 number : m_numbers) {
        auto found = std::find_if(m_items.begin(), m_items.end(),
                                  [number](auto* item) { return item && item->slideNumber() == number; });
        if (found != m_items.end()) {
            items.append(*found);
            *found = nullptr;
        } else {
            auto* item = m_strip->newItemForRepresentedObject(number);
            item->show();
            items.append(item);
        }
    }
    for (auto* gone : m_items) {
        delete gone;
    }
    m_items = items;
    const QSize itemSize = VQX3SlideThumbnailCollectionViewItem::ItemSize;
    for (int i = 0; i < m_items.size(); ++i) {
        m_items.at(i)->move(i * itemSize.width(), 0);
        m_items.at(i)->setHighlighted(i == m_selectedIndex);
    }
    m_strip->setFixedSize(std::max<int>(1, int(m_items.size()) * itemSize.width()), itemSize.height());
    ++m_stripUpdates;
}

double VQX3SliderToolbarViewController::visibleLeft() const { return m_scroll->horizontalScrollBar()->value(); }
double VQX3SliderToolbarViewController::visibleWidth() const { return m_scroll->viewport()->width(); }

bool VQX3SliderToolbarViewController::thumbnailVisible(double itemLeft, double itemRight, double rectLeft,
                                                       double rectRight, bool completely) {
    if (completely) {
        return itemLeft >= rectLeft && itemRight <= rectRight;
    }
    return (itemLeft >= rectLeft && itemLeft <= rectRight) || (itemRight >= rectLeft && itemRight <= rectRight);
}

QString VQX3SliderToolbarViewController::counterText(qint64 selectedIndex, const QList<qint64>& numbers) {
    // The chosen slide's place in the strip: slide numbers need not start at 1 or run
    // without gaps, so the number itself could read "7/5".
    if (selectedIndex >= 0 && selectedIndex < numbers.size()) {
        return QStringLiteral("%1/%2").arg(selectedIndex + 1).arg(numbers.size());
    }
    return QString::number(numbers.size());
}

double VQX3SliderToolbarViewController::previousPageTarget(double left, double width) {
    return std::max(0.0, left - width);
}

double VQX3SliderToolbarViewController::nextPageTarget(double left, double width, double documentWidth) {
    return std::max(0.0, std::min(left + width, documentWidth - width));
}

bool VQX3SliderToolbarViewController::lastThumbnailVisible() const {
    if (m_items.isEmpty()) {
        return true;
    }
    const QRect frame = m_items.last()->geometry();
    return thumbnailVisible(frame.left(), frame.left() + frame.width(), visibleLeft(), visibleLeft() + visibleWidth(),
                            true);
}

bool VQX3SliderToolbarViewController::shouldAutoScrollToNewLastThumbnail() const {
    return (!m_delegate || m_delegate->contentMode() != VQX3CollaborationContentMode::Slide) && lastThumbnailVisible();
}

void VQX3SliderToolbarViewController::updateControls() {
    m_counter->setText(counterText(m_selectedIndex, m_numbers));
    m_counter->setAccessibleName(m_counter->text());
    const bool slideMode = m_delegate && m_delegate->contentMode() == VQX3CollaborationContentMode::Slide;
    m_live->setEnabled(slideMode);
    const qint64 count = m_numbers.size();
    if (count == 0) {
        m_previousSlide->setEnabled(false);
        m_nextSlide->setEnabled(false);
    } else if (slideMode) {
        m_previousSlide->setEnabled(m_selectedIndex != 0);
        m_nextSlide->setEnabled(m_selectedIndex + 1 != count);
    } else {
        m_previousSlide->setEnabled(count > 1);
        m_nextSlide->setEnabled(false);
    }
    updatePageScrollButtons();
}

void VQX3SliderToolbarViewController::updatePageScrollButtons() {
    m_nextPage->setEnabled(!lastThumbnailVisible());
    m_previousPage->setEnabled(std::abs(visibleLeft()) >= 0.00001);
}

void VQX3SliderToolbarViewController::selectIndex(qint64 index) {
    if (index < 0 || index >= m_items.size()) {
        return;
    }
    m_items.at(int(index))->setSelected(true);
}

void VQX3SliderToolbarViewController::didSelectThumbnailForSlideNumber(qint64 slideNumber) {
    selectThumbnailViewWithSlideNumber(slideNumber);
}

void VQX3SliderToolbarViewController::selectThumbnailViewWithSlideNumber(qint64 slideNumber) {
    const qint64 found = m_numbers.indexOf(slideNumber);
    const qint64 index = found < 0 ? NotFound : found;
    if (index == m_selectedIndex) {
        return;
    }
    m_selectedIndex = index;
    for (int i = 0; i < m_items.size(); ++i) {
        m_items.at(i)->setHighlighted(i == index);
    }
    if (index != NotFound) {
        VQX3Log::debug("[%@] Selecting thumbnail with slide number '%lu'.. { Called from: %@ }", ClassName, slideNumber,
                       ClassName);
        m_scroll->ensureWidgetVisible(m_items.at(int(index)), 0, 0);
        if (m_delegate) {
            m_delegate->didSelectThumbnailWithSlideNumber(m_numbers.at(int(index)));
        }
    } else if (m_delegate) {
        m_delegate->didSelectThumbnailWithSlideNumber(NotFound);
    }
    updateControls();
}

void VQX3SliderToolbarViewController::showNextSlide() { selectIndex(m_selectedIndex + 1); }

void VQX3SliderToolbarViewController::showPreviousSlide() {
    if (m_selectedIndex == NotFound) {
        // From the live content: the slide before the newest.
        selectIndex(m_numbers.size() - 2);
    } else {
        selectIndex(m_selectedIndex - 1);
    }
}

void VQX3SliderToolbarViewController::showPreviousPage() {
    scrollToHorizontalPosition(previousPageTarget(visibleLeft(), visibleWidth()), true);
}

void VQX3SliderToolbarViewController::showNextPage() {
    scrollToHorizontalPosition(nextPageTarget(visibleLeft(), visibleWidth(), m_strip->width()), true);
}

void VQX3SliderToolbarViewController::goLive() {
    if (m_delegate) {
        m_delegate->didSelectLiveMode();
    }
}

void VQX3SliderToolbarViewController::resetSliderSelection() {
    m_selectedIndex = NotFound;
    for (auto* item : m_items) {
        item->setHighlighted(false);
    }
    updateControls();
}

void VQX3SliderToolbarViewController::restoreItemSelection() {
    if (!m_delegate || m_delegate->contentMode() != VQX3CollaborationContentMode::Slide) {
        return;
    }
    if (m_numbers.isEmpty()) {
        selectThumbnailViewWithSlideNumber(NotFound);
        return;
    }
    const qint64 index = m_selectedIndex >= m_numbers.size() ? m_numbers.size() - 1 : m_selectedIndex;
    if (index == m_selectedIndex) {
        return;
    }
    selectIndex(index);
}

void VQX3SliderToolbarViewController::scrollToHorizontalPosition(double x, bool animated) {
    if (!m_scroll) {
        return;
    }
    if (m_scrollAnimation) {
        m_scrollAnimation->stop();
        m_scrollAnimation->deleteLater();
    }
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    const int target = int(std::lround(x));
    if (!animated || !m_view || !m_view->isVisible()) {
        bar->setValue(target);
        m_thumbnailsNeedFetching = true;
        return;
    }
    // The strip glides there over a second; the next fetch pass follows.
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(ScrollAnimationMs);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    QPointer<QScrollBar> guardBar(bar);
    connect(animation, &QVariantAnimation::valueChanged, this, [guardBar](const QVariant& value) {
        if (guardBar) {
            guardBar->setValue(value.toInt());
        }
    });
    connect(animation, &QVariantAnimation::finished, this, [this, animation] {
        if (m_scrollAnimation == animation) {
            m_scrollAnimation = nullptr;
        }
        animation->deleteLater();
        m_thumbnailsNeedFetching = true;
    });
    m_scrollAnimation = animation;
    animation->start();
}

void VQX3SliderToolbarViewController::scrollToFirstThumbnail() {
    if (!m_items.isEmpty()) {
        scrollToHorizontalPosition(m_items.first()->x(), true);
    }
}

void VQX3SliderToolbarViewController::scrollToLastThumbnailAnimated(bool animated) {
    if (!m_items.isEmpty()) {
        scrollToHorizontalPosition(m_items.last()->x(), animated);
    }
}

void VQX3SliderToolbarViewController::fetchVisibleThumbnails() {
    const double left = visibleLeft();
    const double right = left + visibleWidth();
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        auto* item = m_items.at(i);
        const QRect frame = item->geometry();
        if (thumbnailVisible(frame.left(), frame.left() + frame.width(), left, right, false)) {
            item->fetchThumbnail();
        } else {
            item->cancelThumbnailFetching();
        }
    }
    m_thumbnailsNeedFetching = false;
}

void VQX3SliderToolbarViewController::appendSlides(const QList<qint64>& numbers, bool autoScroll) {
    m_numbers.append(numbers);
    rebuildStrip();
    updateControlsAndScrollIfNeeded(autoScroll);
}

void VQX3SliderToolbarViewController::updateControlsAndScrollIfNeeded(bool scroll) {
    if (m_scroll->widget()) {
        m_scroll->widget()->updateGeometry();
    }
    if (scroll) {
        scrollToLastThumbnail();
    }
    restoreItemSelection();
    updateControls();
    m_thumbnailsNeedFetching = true;
}

void VQX3SliderToolbarViewController::sliderDidAddSlides(const QList<qint64>& numbers) {
    VQX3Log::debug("[%@] Adding new '%lu' thumbnail views.. { Called from: %@ }", ClassName, qulonglong(numbers.size()),
                   ClassName);
    if (m_pendingTimer && m_pendingTimer->isValid()) {
        m_pending.append(numbers);
        return;
    }
    m_pending.clear();
    const bool autoScroll = shouldAutoScrollToNewLastThumbnail();
    appendSlides(numbers, autoScroll);
    QPointer<VQX3SliderToolbarViewController> guard(this);
    m_pendingTimer = VQX3Timer::scheduledTimerWithTimeInterval(0.5, false, [guard, autoScroll] {
        if (guard && !guard->m_pending.isEmpty()) {
            const QList<qint64> pending = std::exchange(guard->m_pending, {});
            guard->appendSlides(pending, autoScroll);
        }
    });
}

void VQX3SliderToolbarViewController::sliderDidRemoveSlides(const QList<qint64>& numbers) {
    VQX3Log::debug("[%@] Removing '%lu' thumbnail views.. { Called from: %@ }", ClassName, qulonglong(numbers.size()),
                   ClassName);
    const qint64 selectedBefore = m_selectedIndex;
    const qint64 shownBefore =
        selectedBefore >= 0 && selectedBefore < m_numbers.size() ? m_numbers.at(int(selectedBefore)) : NotFound;
    m_numbers.removeIf([&](qint64 number) { return numbers.contains(number); });
    rebuildStrip();
    if (shouldAutoScrollToNewLastThumbnail()) {
        scrollToLastThumbnail();
    }
    restoreItemSelection();
    // The selection stays at its index, but another slide may sit there now: the
    // component shows the slide that is highlighted, not the one that went.
    if (m_selectedIndex == selectedBefore && m_selectedIndex != NotFound && m_selectedIndex < m_numbers.size() &&
        m_numbers.at(int(m_selectedIndex)) != shownBefore && m_delegate &&
        m_delegate->contentMode() == VQX3CollaborationContentMode::Slide) {
        const qint64 shown = m_numbers.at(int(m_selectedIndex));
        VQX3Log::debug("[%@] Selecting thumbnail with slide number '%lu'.. { Called from: %@ }", ClassName, shown,
                       ClassName);
        m_scroll->ensureWidgetVisible(m_items.at(int(m_selectedIndex)), 0, 0);
        m_delegate->didSelectThumbnailWithSlideNumber(shown);
    }
    updateControls();
    m_thumbnailsNeedFetching = true;
}

bool VQX3SliderToolbarViewController::eventFilter(QObject* watched, QEvent* event) {
    if (!m_scroll) {
        return QObject::eventFilter(watched, event);
    }
    if (watched == m_viewport.data() && event->type() == QEvent::Resize) {
        updatePageScrollButtons();
        m_thumbnailsNeedFetching = true;
    }
    // Seen once per key: at the focused control, or at the window when nothing has focus.
    QWidget* receiver =
        QApplication::focusWidget() ? QApplication::focusWidget() : (m_view ? m_view->window() : nullptr);
    if (event->type() == QEvent::KeyRelease && m_view && m_view->isVisible() && m_view->window()->isActiveWindow() &&
        qobject_cast<QWidget*>(watched) == receiver) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Home) {
            VQX3Log::debug("[%@] Scrolling to first thumbnail.. { Called from: %@ }", ClassName, ClassName);
            scrollToFirstThumbnail();
        } else if (key == Qt::Key_End) {
            VQX3Log::debug("[%@] Scrolling to last thumbnail.. { Called from: %@ }", ClassName, ClassName);
            scrollToLastThumbnail();
        }
    }
    // Every event goes on as it came.
    return QObject::eventFilter(watched, event);
}
