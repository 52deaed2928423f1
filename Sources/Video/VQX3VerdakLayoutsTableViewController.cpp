#include "VQX3VerdakLayoutsTableViewController.h"

#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Video/VQX3LayoutsPanel.h"

#include <QGridLayout>
#include <QLabel>

namespace {

QString imageBase(int layout) {
    static const QMap<int, QString> bases = {
        {2, QStringLiteral("one_window_option_one_")},
        {3, QStringLiteral("one_window_option_two_with_presentation_")},
        {4, QStringLiteral("two_windows_option_one_")},
        {5, QStringLiteral("two_windows_option_two_")},
        {6, QStringLiteral("two_windows_option_three_")},
        {7, QStringLiteral("two_windows_option_four_")},
        {8, QStringLiteral("three_windows_option_one_")},
        {9, QStringLiteral("three_windows_option_two_")},
        {10, QStringLiteral("two_windows_option_four_")},
        {11, QStringLiteral("three_windows_option_four_")},
        {12, QStringLiteral("four_windows_option_one_")},
        {13, QStringLiteral("four_windows_option_two_")},
        {14, QStringLiteral("four_windows_option_three_")},
        {15, QStringLiteral("four_windows_option_four_")},
        {16, QStringLiteral("five_windows_option_one_")},
        {17, QStringLiteral("five_windows_option_two_")},
        {18, QStringLiteral("five_windows_option_three_with_presentation_")},
        {19, QStringLiteral("five_windows_option_four_with_presentation_")},
        {20, QStringLiteral("six_windows_option_one_")},
        {21, QStringLiteral("six_windows_option_two_")},
        {22, QStringLiteral("seven_windows_option_one_")},
        {23, QStringLiteral("seven_windows_option_two_with_presentation_")},
        {24, QStringLiteral("seven_windows_option_three_with_presentation_")},
        {25, QStringLiteral("eight_windows_option_one_")},
        {26, QStringLiteral("eight_windows_option_two_")},
        {27, QStringLiteral("nine_windows_option_one_")},
        {28, QStringLiteral("nine_windows_option_two_")},
        {29, QStringLiteral("ten_windows_option_one_")},
        {30, QStringLiteral("twelve_windows_option_one_")},
        {31, QStringLiteral("thirteen_windows_option_one_")},
        {32, QStringLiteral("thirteen_windows_option_two_")},
        {33, QStringLiteral("sixteen_windows_option_one_")},
        {34, QStringLiteral("twenty_one_windows_option_one_")},
        {35, QStringLiteral("twenty_one_windows_option_two_")},
        {36, QStringLiteral("twenty_eight_windows_option_one_")},
    };
    return QStringLiteral("conference_verdak_layouts_") + bases.value(layout, QStringLiteral("fixed_button_"));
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
        return base + QStringLiteral("on");
    }
    return base + (hover ? QStringLiteral("off_hover") : QStringLiteral("off_normal"));
}

QImage VQX3VerdakLayoutsTableViewController::imageForVideoLayout(int layout, bool on, bool hover) {
    return VQX3ToolkitImages::imageNamed(imageNameForVideoLayout(layout, on, hover));
}

VQX3VerdakLayoutsTableViewController::VQX3VerdakLayoutsTableViewController(int selectedVideoLayout, QWidget* parent)
    : QWidget(parent), m_selected(selectedVideoLayout) {
    setObjectName(VQX3AutomationVerdakLayoutsTableViewControllerIdentifier);
    VQX3LayoutsPanel::applyPanelLook(this, false);
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(19, 20, 4, 20);
    m_grid->setHorizontalSpacing(6);
    m_grid->setVerticalSpacing(0);
    m_grid->setColumnMinimumWidth(0, 38);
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
            widget->deleteLater();
        }
        delete item;
    }
    m_buttons.clear();
    // Every layout of a row gets a column (four at most), so each supported one can be chosen.
    for (int row = 0; row < m_filtered.size(); ++row) {
        auto* title = new QLabel(m_filtered[row].title, this);
        title->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueBold"), QString()));
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
        title->setPalette(palette);
        title->setFixedHeight(RowHeight);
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
            button->setFixedSize(48, RowHeight - 8);
            button->setState(layout == m_selected);
            connect(button, &QAbstractButton::clicked, this, [this, layout] {
                m_selected = layout;
                reloadData();
                if (m_selectedHandler) {
                    m_selectedHandler(layout);
                }
            });
            m_buttons.insert(layout, button);
            m_grid->addWidget(button, row, column++);
        }
    }
    adjustSize();
}
