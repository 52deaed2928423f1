#include "VQX3ConferenceChatCellView.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int Margin = 10;
constexpr int IndicatorWidth = 25;
constexpr int DotSize = 4;
} // namespace

VQX3ConferenceChatCellView::VQX3ConferenceChatCellView(QWidget* parent) : QAbstractButton(parent) { setUp(); }

QFont VQX3ConferenceChatCellView::titleFont() {
    return VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3MenuItemFontSize"));
}

void VQX3ConferenceChatCellView::setUp() {
    setFixedHeight(RowHeight);
    setFocusPolicy(Qt::TabFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Margin, 0, Margin, 0);
    row->setSpacing(Margin);
    m_titleTextField = new QLabel(this);
    m_titleTextField->setFont(titleFont());
    m_titleTextField->setFixedHeight(20);
    m_titleTextField->setTextInteractionFlags(Qt::NoTextInteraction);
    m_titleTextField->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_titleTextField, 1, Qt::AlignVCenter);
    m_selectionIndicator = new QLabel(this);
    m_selectionIndicator->setFixedWidth(IndicatorWidth);
    m_selectionIndicator->setAlignment(Qt::AlignCenter);
    m_selectionIndicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_selectionIndicator, 0, Qt::AlignVCenter);
    m_unreadMessagesIndicator = new VQX3CircleView(
        VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3UnreadMessageIndicatorColor")), this);
    m_unreadMessagesIndicator->setFixedSize(DotSize, DotSize);
    m_unreadMessagesIndicator->hide();
    m_topSeparator = new VQX3LineView(this);
    m_topSeparator->setBackgroundColorKey(QStringLiteral("VQX3LightGray"));
    m_topSeparator->hide();
    showIndicator();
    m_userInteractionEnabled = true;
}

int VQX3ConferenceChatCellView::selectionIndicatorWidth() const {
    return m_selectionIndicator->isHidden() ? 0 : m_selectionIndicator->minimumWidth();
}

void VQX3ConferenceChatCellView::setTitle(const QString& title) {
    m_titleTextField->setText(m_titleTextField->fontMetrics().elidedText(title, Qt::ElideRight, 10000));
    m_titleTextField->setToolTip(title);
    setText(title);
    setAccessibleName(title);
    placeDecorations();
}

void VQX3ConferenceChatCellView::setTitleColor(const QString& key) {
    QPalette palette = m_titleTextField->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(key));
    m_titleTextField->setPalette(palette);
}

void VQX3ConferenceChatCellView::showIndicator() {
    const QImage& shown = m_hovered ? m_hoveredImageIndicator : m_normalImageIndicator;
    m_selectionIndicator->setPixmap(shown.isNull() ? QPixmap() : QPixmap::fromImage(shown));
}

void VQX3ConferenceChatCellView::configureForActiveChat(bool activeChat, bool unreadedMessage) {
    m_selectionIndicator->setFixedWidth(IndicatorWidth);
    m_selectionIndicator->show();
    m_hoveredImageIndicator = VQX3ToolkitImages::imageNamed(activeChat ? QStringLiteral("conf-chat-menu-cont")
                                                                       : QStringLiteral("conf-chat-menu-new"));
    setTitleColor(m_hovered ? QStringLiteral("VQX3White") : QStringLiteral("VQX3BlueGray"));
    m_unreadMessagesIndicator->setVisible(unreadedMessage);
    m_userInteractionEnabled = true;
    setEnabled(true);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_topSeparator->hide();
    showIndicator();
    update();
}

void VQX3ConferenceChatCellView::configureForInformativeCell() {
    m_selectionIndicator->setFixedWidth(0);
    m_selectionIndicator->hide();
    m_userInteractionEnabled = false;
    // Nothing to choose here: the row is left out of the focus chain and its press.
    setEnabled(false);
    // Its clicks reach the table, which closes the menu.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setTitleColor(QStringLiteral("VQX3DarkGray"));
    m_hoveredImageIndicator = QImage();
    m_hovered = false;
    m_unreadMessagesIndicator->hide();
    showIndicator();
    update();
}

void VQX3ConferenceChatCellView::setHovered(bool hovered) {
    if (!m_userInteractionEnabled) {
        return;
    }
    m_hovered = hovered;
    setTitleColor(hovered ? QStringLiteral("VQX3White") : QStringLiteral("VQX3BlueGray"));
    showIndicator();
    update();
}

void VQX3ConferenceChatCellView::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void VQX3ConferenceChatCellView::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

// The row is a cell of the menu's table: the pointer's presses and releases go on to the
// table, which reports the click on the row.
void VQX3ConferenceChatCellView::mousePressEvent(QMouseEvent* event) { event->ignore(); }

void VQX3ConferenceChatCellView::mouseReleaseEvent(QMouseEvent* event) { event->ignore(); }

void VQX3ConferenceChatCellView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), VQX3ColorExtension::colorForKeyPath(m_hovered ? QStringLiteral("VQX3MidBlue")
                                                                           : QStringLiteral("VQX3White")));
}

void VQX3ConferenceChatCellView::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    placeDecorations();
}

// The dot sits just past the title's end, near its top; the separator along the top.
void VQX3ConferenceChatCellView::placeDecorations() {
    if (QLayout* row = layout()) {
        row->activate();
    }
    const QRect title = m_titleTextField->geometry();
    const int textEnd =
        title.left() +
        std::min(title.width(), m_titleTextField->fontMetrics().horizontalAdvance(m_titleTextField->text()));
    m_unreadMessagesIndicator->move(textEnd + 5 - DotSize, title.top() + 3);
    m_topSeparator->setGeometry(0, 0, width(), 1);
}
