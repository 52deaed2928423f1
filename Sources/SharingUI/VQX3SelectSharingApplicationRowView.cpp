#include "VQX3SelectSharingApplicationRowView.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace {
QColor pickerRowColour(const QString& key) { return VQX3ColorExtension::colorForKeyPath(key); }
} // namespace

VQX3SelectSharingApplicationRowView::VQX3SelectSharingApplicationRowView(const QImage& icon, const QString& title,
                                                                         QWidget* parent)
    : QWidget(parent), m_title(title) {
    setFixedHeight(RowHeight);
    // A press is not taken here: it goes on to the list, which keeps the selection.
    auto* row = new QHBoxLayout(this);
    // Icon 20 from the left, the title 20 after it and at least 10 before the right edge.
    row->setContentsMargins(20, 0, 10, 0);
    row->setSpacing(20);
    m_applicationIconImageView = new QLabel(this);
    m_applicationIconImageView->setFixedSize(20, 20);
    m_applicationIconImageView->setScaledContents(true);
    if (!icon.isNull()) {
        m_applicationIconImageView->setPixmap(QPixmap::fromImage(icon));
    }
    row->addWidget(m_applicationIconImageView, 0, Qt::AlignVCenter);
    m_applicationTitleTextField = new QLabel(this);
    m_applicationTitleTextField->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
    m_applicationTitleTextField->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;")
            .arg(pickerRowColour(QStringLiteral("VQX3White")).name(QColor::HexArgb)));
    // The row's width decides the title's, not the other way round.
    m_applicationTitleTextField->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_applicationTitleTextField->setToolTip(title);
    // The title sits 2 points above the row's middle.
    m_applicationTitleTextField->setContentsMargins(0, 0, 0, 4);
    row->addWidget(m_applicationTitleTextField, 1, Qt::AlignVCenter);
    elideTitle();
}

void VQX3SelectSharingApplicationRowView::setChosen(bool chosen) {
    m_chosen = chosen;
    changeHighlightedColor(chosen ? pickerRowColour(QStringLiteral("VQX3MidOrange")) : QColor(Qt::transparent));
}

void VQX3SelectSharingApplicationRowView::changeHighlightedColor(const QColor& colour) {
    m_background = colour;
    update();
}

void VQX3SelectSharingApplicationRowView::enterEvent(QEnterEvent* event) {
    QColor hover = pickerRowColour(QStringLiteral("VQX3BlueGray"));
    hover.setAlphaF(0.5);
    changeHighlightedColor(hover);
    QWidget::enterEvent(event);
}

void VQX3SelectSharingApplicationRowView::leaveEvent(QEvent* event) {
    setChosen(m_chosen);
    QWidget::leaveEvent(event);
}

void VQX3SelectSharingApplicationRowView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    elideTitle();
}

void VQX3SelectSharingApplicationRowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}

void VQX3SelectSharingApplicationRowView::elideTitle() {
    // One line, cut at the tail.
    const int room = m_applicationTitleTextField->width();
    m_applicationTitleTextField->setText(
        room > 0 ? m_applicationTitleTextField->fontMetrics().elidedText(m_title, Qt::ElideRight, room) : m_title);
}
