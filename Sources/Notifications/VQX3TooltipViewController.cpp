/*
 * Shows a line of text beside an info icon on a coloured strip that slides up into the widget from
 * below its bottom edge and back down again. Showing and hiding both set a target for one number,
 * the strip's bottom edge, and reach it at once or through an animation. The widget itself stays
 * in place, and the strip is out of sight because a child is clipped to its parent.
 */
#include "VQX3TooltipViewController.h"

#include "VQX3AlertImages.h"

#include "Platform/Foundation/Notifications.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVariantAnimation>

VQX3TooltipViewController::VQX3TooltipViewController(QWidget* parent) : QWidget(parent) {
    m_slidingView = new QWidget(this);
    m_slidingView->setAutoFillBackground(true);
    QPalette palette = m_slidingView->palette();
    palette.setColor(QPalette::Window,
                     VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3TooltipBackgroundColor")));
    m_slidingView->setPalette(palette);
    auto* row = new QHBoxLayout(m_slidingView);
    row->setContentsMargins(10, 6, 10, 6);
    m_infoIcon = new VQX3ImageView(m_slidingView);
    m_infoIcon->setImage(VQX3AlertImages::imageNamed(QStringLiteral("error-info-normal")));
    m_infoIcon->setFixedSize(18, 18);
    m_infoLabel = new QLabel(m_slidingView);
    m_infoLabel->setWordWrap(true);
    QPalette text = m_infoLabel->palette();
    text.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3TooltipTextColor")));
    m_infoLabel->setPalette(text);
    row->addWidget(m_infoIcon);
    row->addWidget(m_infoLabel, 1);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    show(false, false);
}

VQX3TooltipViewController::~VQX3TooltipViewController() { NotificationCenter::defaultCenter().removeObserver(this); }

void VQX3TooltipViewController::showViewAnimated(bool animated, const QString& text) {
    m_infoLabel->setText(text);
    show(true, animated);
}

void VQX3TooltipViewController::hideViewAnimated(bool animated) { show(false, animated); }

void VQX3TooltipViewController::show(bool show, bool animated) {
    const double target = show ? 0 : -double(height());
    // Stopped first, so that two slides never move the strip in turn.
    if (m_animation) {
        m_animation->stop();
    }
    if (!animated) {
        setBottomEdge(target);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(AnimationDuration);
    // Starts from the present edge, so a hide during a half-finished show turns back without a
    // jump.
    animation->setStartValue(m_bottomEdge);
    animation->setEndValue(target);
    QPointer<VQX3TooltipViewController> weak(this);
    connect(animation, &QVariantAnimation::valueChanged, this, [weak](const QVariant& value) {
        if (weak) {
            weak->setBottomEdge(value.toDouble());
        }
    });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void VQX3TooltipViewController::setBottomEdge(double constant) {
    m_bottomEdge = constant;
    // A negative constant puts the strip's bottom that far below the view's bottom.
    m_slidingView->setGeometry(0, int(height() - m_slidingView->height() - constant), width(), m_slidingView->height());
}

void VQX3TooltipViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Resized before the edge is set, which reads the strip's height. A hidden edge must follow
    // the new height: left at -30 in a view grown to 50, the strip would show 20 pixels.
    m_slidingView->resize(width(), height());
    setBottomEdge(m_bottomEdge == 0 ? 0 : -double(height()));
}
