// How a newly staged entry comes into view.
#include "VQX3StagingAreaViewController.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayout>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

#include <cmath>
#include <QTimer>

namespace {

// The platform's default duration of an animation group, in milliseconds.
constexpr int DefaultAnimationDuration = 250;
// A new item that needs no scrolling fades in slowly.
constexpr int SlowFadeDuration = 1000;
// How many of the last items are brought into view.
constexpr int VisibleLastItems = 4;

} // namespace

void VQX3StagingAreaViewController::contactAdded() {
    const auto item = m_items.empty() ? nullptr : m_items.back();
    QWidget* view = item ? item->view() : nullptr;
    if (!view) {
        return;
    }
    if (m_itemAppearance) {
        m_itemAppearance->stop();
        delete m_itemAppearance;
    }
    auto* opacity = new QGraphicsOpacityEffect(view);
    opacity->setOpacity(0.0);
    view->setGraphicsEffect(opacity);
    // The strip's widths and scroll range follow the new item once the layouts have
    // run: the appearance is measured and started then.
    auto* appearance = new QSequentialAnimationGroup(this);
    m_itemAppearance = appearance;
    const QPointer<QWidget> newView(view);
    const QPointer<QGraphicsOpacityEffect> effect(opacity);
    QTimer::singleShot(0, appearance, [this, appearance, newView, effect] {
        if (!newView || !effect) {
            delete appearance;
            return;
        }
        m_collectionView->layout()->activate();
        const int count = int(m_items.size());
        const int total = count * newView->width();
        const int visible = m_scroller->viewport()->width();
        auto* fade = new QPropertyAnimation(effect, "opacity");
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        // Once in, the item is drawn plainly again.
        connect(fade, &QPropertyAnimation::finished, newView, [newView] { newView->setGraphicsEffect(nullptr); });
        if (total > visible) {
            // The last four items come into view first, then the new one fades in.
            // The target is followed while the strip's layout settles.
            const QPointer<QWidget> first = m_items.at(std::max(0, count - VisibleLastItems))->view();
            const QPointer<QScrollBar> bar = m_scroller->horizontalScrollBar();
            const int from = bar->value();
            auto* scroll = new QVariantAnimation;
            scroll->setDuration(DefaultAnimationDuration);
            scroll->setStartValue(0.0);
            scroll->setEndValue(1.0);
            connect(scroll, &QVariantAnimation::valueChanged, bar, [first, bar, from](const QVariant& progress) {
                const int target = std::min(first ? first->x() : 0, bar->maximum());
                bar->setValue(from + int(std::lround((target - from) * progress.toDouble())));
            });
            appearance->addAnimation(scroll);
            fade->setDuration(DefaultAnimationDuration);
        } else {
            fade->setDuration(SlowFadeDuration);
        }
        appearance->addAnimation(fade);
        appearance->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

double VQX3StagingAreaViewController::hintAlpha() const {
    if (m_hintLabel->isHidden() && !m_hintFade) {
        return 0.0;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_hintLabel->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

void VQX3StagingAreaViewController::fadeHint(bool shown) {
    if (shown == m_hintShown) {
        return;
    }
    m_hintShown = shown;
    const double from = hintAlpha();
    if (m_hintFade) {
        m_hintFade->stop();
        delete m_hintFade;
    }
    auto* effect = new QGraphicsOpacityEffect(m_hintLabel);
    effect->setOpacity(from);
    m_hintLabel->setGraphicsEffect(effect);
    m_hintLabel->show();
    auto* fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(DefaultAnimationDuration);
    fade->setStartValue(from);
    fade->setEndValue(shown ? 1.0 : 0.0);
    QLabel* hint = m_hintLabel;
    connect(fade, &QPropertyAnimation::finished, hint, [hint, shown] {
        // Drawn plainly once in; out of the layout once out.
        hint->setGraphicsEffect(nullptr);
        hint->setVisible(shown);
    });
    m_hintFade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
