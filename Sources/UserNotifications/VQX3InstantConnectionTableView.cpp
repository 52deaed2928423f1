/*
 * Draws the endpoint list of a quick-connect card and turns pointer moves and clicks into
 * highlights and row indexes. The table owns its row widgets and stacks them in the order given to
 * setRows, so a row's place in that list is the index handed to selectionDidChange. Moves heard by
 * the table or by a row reach mouseMoved in table coordinates, which sets the highlight of every
 * endpoint row anew. Each row picks its colours and pictures from that flag.
 */
#include "VQX3InstantConnectionTableView.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {
QColor themeColor(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }

void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}
} // namespace

VQX3InstantConnectionWidgetContactItemTableRowView::VQX3InstantConnectionWidgetContactItemTableRowView(QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(VQX3AutomationInstantConnectionEndpointRowIdentifier);
    setFixedHeight(RowHeight);
    setCursor(Qt::PointingHandCursor);
    m_preferredIndicatorImageView = new QLabel(this);
    m_preferredIndicatorImageView->setFixedSize(12, 12);
    m_categoryImageView = new QLabel(this);
    m_categoryLabel = new QLabel(this);
    m_textLabel = new QLabel(this);
    m_categoryLabel->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                            QStringLiteral("VQX3DefaultSmallFontSize")));
    m_textLabel->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"),
                                                        QStringLiteral("VQX3DefaultSmallFontSize")));
    // The labels lie on top of the button, so they let the mouse through; otherwise they would be
    // the target of moves and presses meant for the row.
    for (QLabel* label : {m_preferredIndicatorImageView, m_categoryImageView, m_categoryLabel, m_textLabel}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(6);
    layout->addWidget(m_preferredIndicatorImageView);
    layout->addWidget(m_categoryImageView);
    layout->addWidget(m_categoryLabel);
    layout->addWidget(m_textLabel, 1);
    // Loaded: no marker, no icon, no category.
    m_preferredIndicatorImageView->hide();
    updateState();
}

void VQX3InstantConnectionWidgetContactItemTableRowView::setCategoryName(const QString& name) {
    m_categoryName = name;
    m_categoryLabel->setText(name);
    updateAccessibleName();
}

void VQX3InstantConnectionWidgetContactItemTableRowView::setText(const QString& text) {
    m_text = text;
    m_textLabel->setText(text);
    updateAccessibleName();
}

// A hidden marker gives up its place in the layout: in a left-to-right row the next visible item
// starts at x = 8 without it and at 8 + 12 + 6 = 26 with it.
void VQX3InstantConnectionWidgetContactItemTableRowView::setPreferred(bool preferred) {
    m_preferred = preferred;
    m_preferredIndicatorImageView->setVisible(preferred);
}

void VQX3InstantConnectionWidgetContactItemTableRowView::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    updateState();
}

void VQX3InstantConnectionWidgetContactItemTableRowView::setCategoryNormalImage(const QImage& image) {
    m_categoryNormalImage = image;
    updateState();
}

void VQX3InstantConnectionWidgetContactItemTableRowView::setCategoryHighlightedImage(const QImage& image) {
    m_categoryHighlightedImage = image;
    updateState();
}

// Runs after a change of the highlight or of either category picture. The marker's picture is set
// even while the marker is hidden, so setPreferred has just to show it.
void VQX3InstantConnectionWidgetContactItemTableRowView::updateState() {
    const QImage marker =
        VQX3ToolkitImages::imageNamed(m_highlighted ? PreferredHighlightedImageName : PreferredNormalImageName);
    m_preferredIndicatorImageView->setPixmap(
        QPixmap::fromImage(marker.scaled(12, 12, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    const QImage icon = m_highlighted ? m_categoryHighlightedImage : m_categoryNormalImage;
    m_categoryImageView->setPixmap(icon.isNull() ? QPixmap() : QPixmap::fromImage(icon));
    m_categoryImageView->setVisible(!icon.isNull());
    const QColor text = themeColor(m_highlighted ? "VQX3InstantConnectionWidgetContactItemHighlightedTextColor"
                                                 : "VQX3InstantConnectionWidgetContactItemNormalTextColor");
    setTextColor(m_categoryLabel, text);
    setTextColor(m_textLabel, text);
    update();
}

void VQX3InstantConnectionWidgetContactItemTableRowView::updateAccessibleName() {
    // Both places are filled in one pass, so a "%2" inside the category stays as it is. With no
    // category, " 555" is trimmed to "555".
    setAccessibleName(QStringLiteral("%1 %2").arg(m_categoryName, m_text).trimmed());
}

void VQX3InstantConnectionWidgetContactItemTableRowView::paintEvent(QPaintEvent*) {
    // No selection highlight of its own: only the pointer's.
    QPainter painter(this);
    painter.fillRect(rect(),
                     themeColor(m_highlighted ? "VQX3InstantConnectionWidgetContactItemHighlightedBackgroundColor"
                                              : "VQX3InstantConnectionWidgetContactItemNormalBackgroundColor"));
}

VQX3InstantConnectionWidgetSeparatorTableRowView::VQX3InstantConnectionWidgetSeparatorTableRowView(bool filler,
                                                                                                   QWidget* parent)
    : QWidget(parent), m_filler(filler) {
    setObjectName(filler ? VQX3AutomationInstantConnectionFillerRowIdentifier
                         : VQX3AutomationInstantConnectionSeparatorRowIdentifier);
    setFixedHeight(filler ? FillerHeight : SeparatorHeight);
}

void VQX3InstantConnectionWidgetSeparatorTableRowView::paintEvent(QPaintEvent*) {
    if (m_filler) {
        return; // fully transparent
    }
    QPainter painter(this);
    painter.setPen(themeColor("VQX3InstantConnectionWidgetContactItemNormalTextColor"));
    // At the separator's height of 8 the line lies at y = 4.
    const int y = height() / 2;
    painter.drawLine(8, y, width() - 8, y);
}

VQX3InstantConnectionTableView::VQX3InstantConnectionTableView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationInstantConnectionTableViewIdentifier);
    setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

// The old rows are deleted first, which also takes them out of the layout, so the new list must
// not contain any of them.
void VQX3InstantConnectionTableView::setRows(const QList<QWidget*>& rows) {
    qDeleteAll(m_rows);
    m_rows = rows;
    for (int index = 0; index < m_rows.size(); ++index) {
        QWidget* row = m_rows.at(index);
        row->setParent(this);
        // Without tracking, a widget gets moves just while a button is held. The filter lets the
        // table hear the moves that land on a row.
        row->setMouseTracking(true);
        row->installEventFilter(this);
        layout()->addWidget(row);
        // The row class declares no Q_OBJECT, so dynamic_cast, not qobject_cast, tells endpoint
        // rows from the others. The captured index stays right because rows are replaced only as a
        // whole.
        if (auto* endpoint = dynamic_cast<VQX3InstantConnectionWidgetContactItemTableRowView*>(row)) {
            connect(endpoint, &QAbstractButton::clicked, this, [this, index] {
                if (selectionDidChange) {
                    selectionDidChange(index);
                }
            });
        }
        // A child added to a parent that is already visible stays hidden until it is shown.
        row->show();
    }
}

// With rows of 25 pixels packed from the top, y = 30 falls in the second one (25 to 49) and gives
// 1. Fillers and the separator count as rows too.
int VQX3InstantConnectionTableView::rowAtPoint(const QPoint& point) const {
    for (int index = 0; index < m_rows.size(); ++index) {
        if (m_rows.at(index)->geometry().contains(point)) {
            return index;
        }
    }
    return -1;
}

void VQX3InstantConnectionTableView::mouseMoved(const QPoint& point) {
    const int under = rowAtPoint(point);
    for (int index = 0; index < m_rows.size(); ++index) {
        if (auto* endpoint = dynamic_cast<VQX3InstantConnectionWidgetContactItemTableRowView*>(m_rows.at(index))) {
            endpoint->setHighlighted(index == under);
        }
    }
}

void VQX3InstantConnectionTableView::mouseMoveEvent(QMouseEvent* event) {
    mouseMoved(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void VQX3InstantConnectionTableView::leaveEvent(QEvent* event) {
    // This point lies outside every row, so no highlight stays behind when the pointer leaves.
    mouseMoved(QPoint(-1, -1));
    QWidget::leaveEvent(event);
}

// The filter is installed on rows alone, which makes the cast to QWidget valid. A move at y = 5 in
// a row whose top is at 25 becomes y = 30 in the table. The base class returns false, so the row
// still gets the event.
bool VQX3InstantConnectionTableView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        auto* row = static_cast<QWidget*>(watched);
        mouseMoved(row->mapToParent(static_cast<QMouseEvent*>(event)->position().toPoint()));
    }
    return QWidget::eventFilter(watched, event);
}
