#include "VQX3StatefulIconMenuItemView.h"

#include "Sources/Support/VQX3FontExtension.h"
#include "VQX3Accessibility.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "VQX3ControlParts.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QWidgetAction>

#include <cmath>

using VQX3ColorExtension::colorForKeyPath;

namespace {
void paintBackground(QWidget* view, const QColor& color) {
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, color);
    view->setPalette(palette);
    view->setAutoFillBackground(true);
}
} // namespace

VQX3StatefulIconMenuItemView::VQX3StatefulIconMenuItemView(
    const QString& title, const QImage& iconImage, const QImage& alternateIconImage,
    std::weak_ptr<VQX3LineAppearanceMenuItemViewDelegate> delegate, QWidget* parent)
    : VQX3HoverTracking<QWidget>(parent), m_delegate(std::move(delegate)), m_iconImage(iconImage),
      m_alternateIconImage(alternateIconImage), m_title(title) {
    m_normalCheckImage = VQX3ToolkitImages::imageNamed(QStringLiteral("selected-normal"));
    m_hoverCheckImage = VQX3ToolkitImages::imageNamed(QStringLiteral("selected-hover"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_hoverBgView = new QWidget(this);
    paintBackground(m_hoverBgView, QApplication::palette().color(QPalette::Highlight));
    m_hoverBgView->hide();
    m_titleTextField = new VQX3TextLabel(title, this);
    VQX3Accessibility::setNameOfControl(this, title);
    m_checkmarkImageView = new VQX3ImageView(this);
    m_checkmarkImageView->setImage(m_normalCheckImage);
    m_checkmarkImageView->hide();
    m_iconImageView = new VQX3ImageView(this);
    m_iconImageView->setImage(iconImage);
    // The menu hands the keyboard focus to a widget entry it moves to only when it takes it.
    setFocusPolicy(Qt::TabFocus);
    setupLayout();
}

void VQX3StatefulIconMenuItemView::setupLayout() {
    setMouseTracking(true);
    const int margin = 5, titleMargin = 10;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(margin, 0, margin, 0);
    row->setSpacing(0);
    m_checkmarkImageView->setFixedSize(12, 12);
    // A hidden check mark keeps its place so that checked and unchecked titles line up.
    QSizePolicy keep = m_checkmarkImageView->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_checkmarkImageView->setSizePolicy(keep);
    row->addWidget(m_checkmarkImageView, 0, Qt::AlignVCenter);
    if (!m_iconImage.isNull()) {
        m_iconImageView->setFixedSize(24, 24);
        row->addWidget(m_iconImageView, 0, Qt::AlignVCenter);
        row->addSpacing(titleMargin);
    } else {
        delete m_iconImageView;
        m_iconImageView = nullptr;
        row->addSpacing(margin);
    }
    row->addWidget(m_titleTextField, 1, Qt::AlignVCenter);
    QFont menuFont = QApplication::font("QMenu");
    menuFont.setPixelSize(VQX3FontExtension::scaledPixelSize(13));
    m_titleTextField->setFont(menuFont);
    const double titleWidth = std::ceil(QFontMetricsF(menuFont).horizontalAdvance(m_title));
    const double width = m_iconImageView ? titleWidth + 27 + 24 : titleWidth + 22;
    setMinimumWidth(int(width));
    setFixedHeight(24);
    resize(int(width), 24);
    applyProperHighlight();
}

void VQX3StatefulIconMenuItemView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_hoverBgView->setGeometry(rect());
    m_hoverBgView->lower();
}

void VQX3StatefulIconMenuItemView::setChecked(bool checked) {
    m_checked = checked;
    m_checkmarkImageView->setVisible(checked);
}

void VQX3StatefulIconMenuItemView::setEnabled(bool enabled) {
    m_enabled = enabled;
    applyProperHighlight();
}

void VQX3StatefulIconMenuItemView::setHoverBackgroundColor(const QColor& color) {
    paintBackground(m_hoverBgView, color);
}

void VQX3StatefulIconMenuItemView::applyProperHighlight() {
    if (m_enabled && hover()) {
        if (m_iconImageView) {
            m_iconImageView->setImage(m_alternateIconImage);
        }
        m_titleTextField->setTextColor(colorForKeyPath(QStringLiteral("VQX3White")));
        m_hoverBgView->show();
        m_checkmarkImageView->setImage(m_hoverCheckImage);
    } else {
        if (m_iconImageView) {
            m_iconImageView->setImage(m_iconImage);
        }
        m_titleTextField->setTextColor(m_enabled
                                           ? colorForKeyPath(QStringLiteral("VQX3BlueGray"))
                                           : QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
        m_hoverBgView->hide();
        if (m_enabled) {
            m_checkmarkImageView->setImage(m_normalCheckImage);
        }
    }
}

void VQX3StatefulIconMenuItemView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    handleMouseEntered();
}

void VQX3StatefulIconMenuItemView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (hover() && !underMouse()) {
        handleMouseExited();
    }
}

void VQX3StatefulIconMenuItemView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        handleMouseUp();
        event->accept();
        return;
    default:
        // The arrows and Escape are the menu's.
        event->ignore();
    }
}

// The item handles its own click; the menu must not see the press.
void VQX3StatefulIconMenuItemView::mousePressEvent(QMouseEvent* event) { event->accept(); }

void VQX3StatefulIconMenuItemView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        handleMouseUp();
    }
    event->accept();
}

QWidgetAction* VQX3StatefulIconMenuItemView::enclosingMenuItem(QMenu** menu) const {
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* found = qobject_cast<QMenu*>(up)) {
            for (QAction* action : found->actions()) {
                auto* widgetAction = qobject_cast<QWidgetAction*>(action);
                if (widgetAction && widgetAction->defaultWidget() == this) {
                    *menu = found;
                    return widgetAction;
                }
            }
            return nullptr;
        }
    }
    return nullptr;
}

void VQX3StatefulIconMenuItemView::handleMouseUp() {
    if (!m_enabled) {
        return;
    }
    QMenu* menu = nullptr;
    QWidgetAction* item = enclosingMenuItem(&menu);
    if (item) {
        // A menu hides itself whenever one of its widget actions fires; here the
        // delegate decides that, so the menu's own handler is held off meanwhile and
        // the menu's triggered report is sent in its place.
        const bool heldOff = QObject::disconnect(item, SIGNAL(triggered()), menu, SLOT(_q_actionTriggered()));
        QPointer<QMenu> guard(menu);
        QPointer<QWidgetAction> itemGuard(item);
        item->trigger();
        if (heldOff && guard && itemGuard) {
            emit guard->triggered(itemGuard);
            QObject::connect(itemGuard, SIGNAL(triggered()), guard, SLOT(_q_actionTriggered()));
        }
        if (!guard || !itemGuard) {
            return; // the action took the menu or the item away
        }
    }
    if (auto delegate = m_delegate.lock(); delegate && item && !delegate->shouldCloseMenuOnMenuItemClick(item)) {
        return;
    }
    if (menu) {
        menu->close();
    }
    // The menu has closed: the item is no longer under the pointer.
    setHoverState(false);
    applyProperHighlight();
}
