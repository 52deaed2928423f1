#include "VQX3VerdakLayoutsTableViewController.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Video/VQX3LayoutsPanel.h"
#include "Sources/Video/VQX3VerdakLayoutsTableContainerView.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

namespace {

QString imageBase(int layout) {
    // Layout 10 has no picture of its own: it shows that of layout 7.
    static const QMap<int, QString> bases = {
        {2, QStringLiteral("conference_verdak_layouts_one_window_option_one_")},
        {3, QStringLiteral("conference_verdak_layouts_one_window_option_two_with_presentation_")},
        {4, QStringLiteral("conference_verdak_layouts_two_windows_option_one_")},
        {5, QStringLiteral("conference_verdak_layouts_two_windows_option_two_")},
        {6, QStringLiteral("conference_verdak_layouts_two_windows_option_three_")},
        {7, QStringLiteral("conference_verdak_layouts_two_windows_option_four_")},
        {8, QStringLiteral("conference_verdak_layouts_three_windows_option_one_")},
        {9, QStringLiteral("conference_verdak_layouts_three_windows_option_two_")},
        {10, QStringLiteral("conference_verdak_layouts_two_windows_option_four_")},
        {11, QStringLiteral("conference_verdak_layouts_three_windows_option_four_")},
        {12, QStringLiteral("conference_verdak_layouts_four_windows_option_one_")},
        {13, QStringLiteral("conference_verdak_layouts_four_windows_option_two_")},
        {14, QStringLiteral("conference_verdak_layouts_four_windows_option_three_")},
        {15, QStringLiteral("conference_verdak_layouts_four_windows_option_four_")},
        {16, QStringLiteral("conference_verdak_layouts_five_windows_option_one_")},
        {17, QStringLiteral("conference_verdak_layouts_five_windows_option_two_")},
        {18, QStringLiteral("conference_verdak_layouts_five_windows_option_three_with_presentation_")},
        {19, QStringLiteral("conference_verdak_layouts_five_windows_option_four_with_presentation_")},
        {20, QStringLiteral("conference_verdak_layouts_six_windows_option_one_")},
        {21, QStringLiteral("conference_verdak_layouts_six_windows_option_two_")},
        {22, QStringLiteral("conference_verdak_layouts_seven_windows_option_one_")},
        {23, QStringLiteral("conference_verdak_layouts_seven_windows_option_two_with_presentation_")},
        {24, QStringLiteral("conference_verdak_layouts_seven_windows_option_three_with_presentation_")},
        {25, QStringLiteral("conference_verdak_layouts_eight_windows_option_one_")},
        {26, QStringLiteral("conference_verdak_layouts_eight_windows_option_two_")},
        {27, QStringLiteral("conference_verdak_layouts_nine_windows_option_one_")},
        {28, QStringLiteral("conference_verdak_layouts_nine_windows_option_two_")},
        {29, QStringLiteral("conference_verdak_layouts_ten_windows_option_one_")},
        {30, QStringLiteral("conference_verdak_layouts_twelve_windows_option_one_")},
        {31, QStringLiteral("conference_verdak_layouts_thirteen_windows_option_one_")},
        {32, QStringLiteral("conference_verdak_layouts_thirteen_windows_option_two_")},
        {33, QStringLiteral("conference_verdak_layouts_sixteen_windows_option_one_")},
        {34, QStringLiteral("conference_verdak_layouts_twenty_one_windows_option_one_")},
        {35, QStringLiteral("conference_verdak_layouts_twenty_one_windows_option_two_")},
        {36, QStringLiteral("conference_verdak_layouts_twenty_eight_windows_option_one_")},
    };
    return bases.value(layout, QStringLiteral("conference_verdak_layouts_fixed_button_"));
}

} // namespace

const QList<VQX3VerdakLayoutsTableViewController::Row>& VQX3VerdakLayoutsTableViewController::dataModel() {
    static const QList<Row> rows = {
        {QStringLiteral("1"), {2, 3}},
        {QStringLiteral("2"), {5, 4, 6, 7}},
        {QStringLiteral("3"), {8, 9, 10, 11}},
        {QStringLiteral("4"), {13, 14, 12, 15}},
        {QStringLiteral("5"), {16, 17, 18, 19}},
        {QStringLiteral("6"), {21, 20}},
        {QStringLiteral("7"), {22, 23, 24}},
        {QStringLiteral("8"), {25, 26}},
        {QStringLiteral("9"), {28, 27}},
        {QStringLiteral("10"), {29}},
        {QStringLiteral("12"), {30}},
        {QStringLiteral("13"), {32, 31}},
        {QStringLiteral("16"), {33}},
        {QStringLiteral("21"), {35, 34}},
        {QStringLiteral("28"), {36}},
    };
    return rows;
}

QList<VQX3VerdakLayoutsTableViewController::Row>
VQX3VerdakLayoutsTableViewController::filterDataModel(const QList<Row>& rows,
                                                      const std::optional<QList<int>>& supported) {
    if (!supported) {
        return rows;
    }
    QList<Row> kept;
    for (const Row& row : rows) {
        Row filtered{row.title, {}};
        for (int layout : row.layouts) {
            if (supported->contains(layout)) {
                filtered.layouts << layout;
            }
        }
        if (!filtered.layouts.isEmpty()) {
            kept << filtered;
        }
    }
    return kept;
}

QString VQX3VerdakLayoutsTableViewController::imageNameForVideoLayout(int layout, bool on, bool hover) {
    const QString base = imageBase(layout);
    if (on) {
        return cocoaFormat(QStringLiteral("%@on"), base);
    }
    return hover ? cocoaFormat(QStringLiteral("%@off_hover"), base) : cocoaFormat(QStringLiteral("%@off_normal"), base);
}

QImage VQX3VerdakLayoutsTableViewController::imageForVideoLayout(int layout, bool on, bool hover) {
    return VQX3ToolkitImages::imageNamed(imageNameForVideoLayout(layout, on, hover));
}

VQX3VerdakLayoutsTableViewController::VQX3VerdakLayoutsTableViewController(int selectedVideoLayout)
    : m_selected(selectedVideoLayout) {
    setObjectName(VQX3AutomationVerdakLayoutsTableViewControllerIdentifier);
    setAttribute(Qt::WA_TranslucentBackground);
    m_tableContainerView = new VQX3VerdakLayoutsTableContainerView(this);
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(0);
    m_grid->setVerticalSpacing(0);
    m_grid->setColumnMinimumWidth(0, TitleColumnWidth);
    // The title column and four layout columns share the table's width.
    for (int column = 1; column <= 4; ++column) {
        m_grid->setColumnMinimumWidth(column, LayoutColumnWidth);
    }
    m_grid->setColumnStretch(5, 1);
    updateVideoLayoutsWithSupportedLayouts(std::nullopt);
}

void VQX3VerdakLayoutsTableViewController::updateVideoLayoutsWithSupportedLayouts(
    const std::optional<QList<int>>& supported) {
    m_supported = supported;
    m_filtered = filterDataModel(dataModel(), supported);
    reloadData();
}

void VQX3VerdakLayoutsTableViewController::reloadData() {
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_buttons.clear();
    // Every layout of a row gets a column (four at most), so each supported one can be chosen.
    for (int row = 0; row < m_filtered.size(); ++row) {
        auto* title = new QLabel(m_filtered[row].title, this);
        QFont titleFont = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueBold"), QString());
        titleFont.setPixelSize(VQX3FontExtension::scaledPixelSize(12));
        title->setFont(titleFont);
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
        title->setPalette(palette);
        title->setFixedSize(TitleColumnWidth, RowHeight);
        title->setAlignment(Qt::AlignCenter);
        title->setContentsMargins(0, 0, 0, 6);
        m_grid->addWidget(title, row, 0);
        int column = 1;
        for (int layout : m_filtered[row].layouts) {
            auto* button = new VQX3ToggleButton(this);
            button->setObjectName(VQX3AutomationVerdakLayoutButtonIdentifier + QString::number(layout));
            button->setNormalImage(imageForVideoLayout(layout, false, false));
            button->setHoverImage(imageForVideoLayout(layout, false, true));
            button->setAlternateNormalImage(imageForVideoLayout(layout, true, false));
            button->setAlternateHoverImage(imageForVideoLayout(layout, true, true));
            button->setAccessibleName(VQX3ValueToString::stringWithKXVideoLayout(layout));
            button->setToolTip(button->accessibleName());
            button->setFixedSize(LayoutColumnWidth - 2, RowHeight - 8);
            button->setState(layout == m_selected);
            connect(button, &QAbstractButton::clicked, this, [this, button] { videoLayoutButtonClicked(button); });
            m_buttons.insert(layout, button);
            m_grid->addWidget(button, row, column++);
        }
    }
    adjustSize();
}

void VQX3VerdakLayoutsTableViewController::videoLayoutButtonClicked(VQX3ToggleButton* button) {
    const int layout = m_buttons.key(button, -1);
    if (layout < 0) {
        return;
    }
    m_selected = layout;
    // The buttons are made again; the clicked one goes once its click is over.
    reloadData();
    if (m_delegate) {
        m_delegate->videoLayoutSelected(layout);
    }
}

void VQX3VerdakLayoutsTableViewController::paintEvent(QPaintEvent*) {
    // Solid horizontal grid lines under every row.
    QPainter painter(this);
    const QColor grid = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack"));
    for (int row = 0; row < m_filtered.size(); ++row) {
        painter.fillRect(QRect(0, (row + 1) * RowHeight - 1, width(), 1), grid);
    }
}
