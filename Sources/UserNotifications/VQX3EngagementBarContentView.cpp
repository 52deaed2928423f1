/*
 * Keeps an ordered list of buttons and separators and lays them out along a bar that can run down
 * or across. Adding, removing and changing the direction all end in relayout(), which rebuilds the
 * layout from the list, so m_elements alone decides the order. Separators are told from buttons by
 * a dynamic property, not by their type.
 */
#include "VQX3EngagementBarContentView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
const char* TagProperty = "vqx3Tag";
constexpr int ButtonSize = 34;

// The dotted line between groups of buttons: the bundle's picture, centred, or five
// painted dots without one.
class SeparatorView : public QLabel {
public:
    explicit SeparatorView(QWidget* parent) : QLabel(parent) {
        // This tag is what isSeparator() looks for, and relayout() casts on the strength of it, so
        // no other widget class may carry the value -1.
        setProperty(TagProperty, -1);
        setAlignment(Qt::AlignCenter);
    }
    bool vertical = true;
    // The dots run across the bar, so a vertical bar uses the horizontal picture and the other way
    // round.
    void setFlow(bool verticalFlow) {
        vertical = verticalFlow;
        const QImage dots = VQX3ToolkitImages::imageNamed(verticalFlow ? QStringLiteral("engbar-dots-h")
                                                                       : QStringLiteral("engbar-dots-v"));
        setPixmap(dots.isNull() ? QPixmap() : QPixmap::fromImage(dots));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!pixmap().isNull()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
        const int count = 5;
        for (int i = 0; i < count; ++i) {
            // The half step centres the dots in five equal parts: over a width of 34 they sit at
            // 3.4, 10.2, 17, 23.8 and 30.6.
            const double t = (i + 0.5) / count;
            const QPointF centre =
                vertical ? QPointF(width() * t, height() / 2.0) : QPointF(width() / 2.0, height() * t);
            painter.drawEllipse(centre, 1.0, 1.0);
        }
    }
};
} // namespace

VQX3EngagementBarContentView::VQX3EngagementBarContentView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationEngagementBarContentViewIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3EngagementBarContentView.accessibility", "Engagement Bar"));
    m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    relayout();
}

bool VQX3EngagementBarContentView::isSeparator(const QWidget* widget) {
    return widget && widget->property(TagProperty).toInt() == SeparatorTag && widget->property(TagProperty).isValid();
}

void VQX3EngagementBarContentView::addWidget(QWidget* widget) {
    widget->setParent(this);
    m_elements.append(widget);
    relayout();
}

void VQX3EngagementBarContentView::addSeparator() { addWidget(new SeparatorView(this)); }

void VQX3EngagementBarContentView::removeWidget(QWidget* widget) {
    // Only a widget in the list is touched; for another one the call just lays out again.
    if (m_elements.removeOne(widget)) {
        m_layout->removeWidget(widget);
        widget->hide();
        // Deletion waits for the event loop, so the widget can be removed from within its own
        // event handler. It is hidden and detached now, so it no longer shows or counts as a child
        // of the bar meanwhile.
        widget->deleteLater();
        widget->setParent(nullptr);
    }
    relayout();
}

void VQX3EngagementBarContentView::setFlowDirection(int direction) {
    m_flowDirection = direction;
    relayout();
}

void VQX3EngagementBarContentView::relayout() {
    while (m_layout->count() > 0) {
        // Deletes the layout items, including the old stretch, but not the widgets they refer to.
        delete m_layout->takeAt(0);
    }
    const bool vertical = m_flowDirection == 1;
    m_layout->setDirection(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // The side margin of 8 lies across the bar and the margin of 10 at its ends, so a row needs
    // the two swapped. A button of 34 thus takes 34 + 2 * 8 = 50 across the bar.
    m_layout->setContentsMargins(SideMargin, MarginInBetween, SideMargin, MarginInBetween);
    if (!vertical) {
        m_layout->setContentsMargins(MarginInBetween, SideMargin, MarginInBetween, SideMargin);
    }
    m_layout->setSpacing(MarginInBetween);
    for (QWidget* element : std::as_const(m_elements)) {
        if (isSeparator(element)) {
            static_cast<SeparatorView*>(element)->setFlow(vertical);
            if (vertical) {
                element->setFixedSize(ButtonSize, 2);
            } else {
                element->setFixedSize(2, ButtonSize);
            }
        } else {
            element->setFixedSize(ButtonSize, ButtonSize);
        }
        m_layout->addWidget(element, 0, Qt::AlignCenter);
        element->show();
    }
    // Takes up the spare length, which keeps the elements together at the start of the bar.
    m_layout->addStretch(1);
}
