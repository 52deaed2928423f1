#include "VQX3CallStackView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3NSViewExtension.h"
#include "Sources/Toolkit/VQX3RetiredWidget.h"

#include <QScrollArea>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// The stack's one part, the scroll view, fills it. While the stack's height animates, the
// scroll view stands at the taller of the animation's two ends, from the top: it is resized
// once as a growth starts or a shrink ends, not on every frame, and the stack shows as much
// of it as it is tall. The rows hang from the table's top over a plain background, so what
// shows is what a scroll view as tall as the stack shows; its viewport, table and (hidden)
// scrollers are not laid out for every frame.
class VQX3CallStackView::ScrollViewLayout final : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    // The height the scroll view keeps at least, or 0 for the stack's own.
    void holdHeight(int height) {
        if (height != m_held) {
            m_held = height;
            if (QWidget* stack = parentWidget()) {
                setGeometry(stack->rect());
            }
        }
    }
    void setGeometry(const QRect& rect) override {
        QRect area = rect;
        area.setHeight(std::max(rect.height(), m_held));
        QVBoxLayout::setGeometry(area);
    }

private:
    int m_held = 0;
};

VQX3CallStackView::VQX3CallStackView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationCallStackViewIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3CallStackViewController.tableView.accessibility", "Calls"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window,
                        VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3CallStackBackgroundColor")));
    setPalette(background);
    auto* layout = new ScrollViewLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_layout = layout;
    m_scrollView = new QScrollArea(this);
    m_scrollView->setObjectName(VQX3AutomationCallStackViewScrollViewIdentifier);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setWidgetResizable(true);
    // The calls' controls take the keyboard focus; the area around them shows none.
    m_scrollView->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_scrollView);
    // The rows sit at the top and everything under them is the plain background: when the
    // stack changes height, what was drawn stays where it was and only the strip it gains
    // is drawn anew (the place above moves those pixels with the stack's top edge). Nothing
    // drawn here may depend on the stack's size (no rule at its bottom, no rows centred).
    for (QWidget* part : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_scrollView), m_scrollView->viewport()}) {
        part->setAttribute(Qt::WA_StaticContents);
    }
    setFixedHeight(0);
    m_heightAnimation = new QVariantAnimation(this);
}

void VQX3CallStackView::addTableView() {
    if (m_tableView) {
        return;
    }
    // A table removed during this same event is still in the scroll view, waiting to go:
    // taken out, not deleted at once by the scroll view, as its rows may still be in use.
    if (m_scrollView->widget()) {
        m_scrollView->takeWidget();
    }
    m_tableView = new QWidget();
    m_tableView->setObjectName(VQX3AutomationCallStackViewTableViewIdentifier);
    m_tableView->setAttribute(Qt::WA_StaticContents);
    m_tableView->setAccessibleName(VQX3LocalizedString("VQX3CallStackViewController.tableView.accessibility", "Calls"));
    m_tableRows = new QVBoxLayout(m_tableView);
    m_tableRows->setContentsMargins(0, 0, 0, 0);
    m_tableRows->setSpacing(int(RowSpacing));
    m_tableRows->addStretch(1);
    m_scrollView->setWidget(m_tableView);
}

void VQX3CallStackView::removeTableView() {
    if (!m_tableView) {
        return;
    }
    // The table goes once control is back in the event loop (a row's button may be inside
    // the click that ended its call), and it stays in the scroll view, hidden, till then:
    // taken out, it would first be made a window of its own, its rows given the window's
    // palette and the window's whole focus chain searched for them, only to be deleted.
    VQX3RetiredWidget::takeOffScreen(m_tableView);
    m_tableView->deleteLater();
    m_tableView = nullptr;
    m_tableRows = nullptr;
}

void VQX3CallStackView::updateViewHeight(double target, bool animated, std::function<void()> completion) {
    // A resize that comes while the last one is still animating takes over from it; the
    // completion of the one cut short still runs, once, as soon as the event loop is
    // back (its caller may hold a lock that only the completion lets go).
    if (m_heightAnimation->state() != QAbstractAnimation::Stopped) {
        m_heightAnimation->stop();
        if (auto cutShort = std::exchange(m_pendingCompletion, {})) {
            QTimer::singleShot(0, this, std::move(cutShort));
        }
    }
    m_heightAnimation->disconnect(this);
    if (!animated || qRound(target) == height()) {
        m_layout->holdHeight(0);
        setFixedHeight(qRound(target));
        m_pendingCompletion = {};
        if (completion) {
            completion();
        }
        return;
    }
    m_pendingCompletion = std::move(completion);
    m_heightAnimation->setDuration(AnimationMilliseconds);
    m_heightAnimation->setStartValue(double(height()));
    m_heightAnimation->setEndValue(target);
    m_layout->holdHeight(std::max(height(), qRound(target)));
    connect(m_heightAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        setFixedHeight(qRound(value.toDouble()));
        VQX3NSViewExtension::layoutSubtreeIfNeeded(parentWidget());
    });
    connect(
        m_heightAnimation, &QVariantAnimation::finished, this,
        [this] {
            m_layout->holdHeight(0);
            if (auto done = std::exchange(m_pendingCompletion, {})) {
                done();
            }
        },
        Qt::SingleShotConnection);
    m_heightAnimation->start();
}
