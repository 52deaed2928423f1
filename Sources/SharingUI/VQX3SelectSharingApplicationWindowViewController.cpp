#include "VQX3SelectSharingApplicationWindowViewController.h"

#include "Sources/Collaboration/VQX3ContentSharing.h"
#include "Sources/SharingUI/VQX3SelectSharingApplicationRowView.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/Collaboration/KXSharingTypes.h"

#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QString pickerColour(const QString& key) { return VQX3ColorExtension::colorForKeyPath(key).name(QColor::HexArgb); }
} // namespace

namespace {
class ConsumingRelay : public VQX3MouseEventConsumingViewDelegate {
public:
    explicit ConsumingRelay(std::function<void()> onPress) : m_onPress(std::move(onPress)) {}
    void consumingViewDidHandleMouseDown(VQX3MouseEventConsumingView*, QMouseEvent*) override { m_onPress(); }

private:
    std::function<void()> m_onPress;
};
} // namespace

VQX3SelectSharingApplicationWindowViewController::VQX3SelectSharingApplicationWindowViewController(
    std::shared_ptr<VQX3ContentSharing> contentSharing, QList<std::shared_ptr<KXSharingApplicationWindow>> windows,
    VQX3SelectSharingApplicationWindowViewControllerDelegate* delegate, QWidget* parent)
    : VQX3MouseEventConsumingView(parent), m_contentSharing(std::move(contentSharing)),
      m_windowsList(std::move(windows)), m_delegate(delegate), m_delegateObject(dynamic_cast<QObject*>(delegate)),
      m_delegateIsObject(!m_delegateObject.isNull()) {
    // The picker's own area swallows the pointer; a press that no control inside took
    // leaves the picker, like CANCEL.
    m_consumingRelay = std::make_shared<ConsumingRelay>([this] { cancel(); });
    setEventConsumingDelegate(m_consumingRelay);
    setObjectName(VQX3AutomationCollaborationSharingApplicationPickerIdentifier);
    const QString title = VQX3LocalizedString("VQX3ApplicationSharing.header", "Choose application");
    setAccessibleName(title);
    setWindowTitle(title);
    setFixedSize(313, 363);
    setAttribute(Qt::WA_StyledBackground);
    QColor background = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack"));
    background.setAlphaF(0.85);
    setStyleSheet(QStringLiteral("VQX3SelectSharingApplicationWindowViewController { background: %1; }")
                      .arg(background.name(QColor::HexArgb)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(VQX3AutomationCollaborationSharingTitleLabelIdentifier);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setFixedHeight(43);
    titleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(pickerColour(QStringLiteral("VQX3White"))));
    titleLabel->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                       QStringLiteral("VQX3TitleApplicationSelection")));
    layout->addWidget(titleLabel);
    m_tableView = new QListWidget(this);
    m_tableView->setObjectName(VQX3AutomationCollaborationSharingApplicationListIdentifier);
    m_tableView->setAccessibleName(VQX3LocalizedString("VQX3ApplicationSharing.list", "Application windows"));
    m_tableView->setIconSize(QSize(20, 20));
    // Each row draws itself (VQX3SelectSharingApplicationRowView): the list keeps the
    // selection and the titles a screen reader reads, and paints neither.
    m_tableView->setStyleSheet(
        QStringLiteral("QListWidget { background: %1; border: none; } QListWidget::item { color: transparent; "
                       "background: transparent; } QListWidget::item:selected { background: transparent; } "
                       "QListWidget::item:hover { background: transparent; }")
            .arg(pickerColour(QStringLiteral("VQX3NavyBlack"))));
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_tableView, 1);
    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(pickerColour(QStringLiteral("VQX3MidGray"))));
    layout->addWidget(line);
    // SHARE above CANCEL, each half of the 66-point band: orange titles, white under the
    // pointer, on a clear background.
    const auto makeButton = [this](const QString& title, const QString& identifier) {
        auto* button = new VQX3HoverButton(this);
        button->setObjectName(identifier);
        button->setButtonTitle(title);
        button->setAccessibleName(title);
        button->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueBold"),
                                                       QStringLiteral("VQX3ApplicationSharingButtonTitleSize")));
        button->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
        button->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
        button->setNormalBackgroundColor(Qt::transparent);
        button->setHoverBackgroundColor(Qt::transparent);
        button->setFixedHeight(33);
        button->setFocusPolicy(Qt::StrongFocus);
        return button;
    };
    m_shareButton = makeButton(VQX3LocalizedString("VQX3ApplicationSharing.button.share", "SHARE"),
                               VQX3AutomationCollaborationSharingShareButtonIdentifier);
    m_cancelButton = makeButton(VQX3LocalizedString("VQX3ApplicationSharing.button.cancel", "CANCEL"),
                                VQX3AutomationCollaborationSharingCancelButtonIdentifier);
    layout->addWidget(m_shareButton);
    layout->addWidget(m_cancelButton);
    connect(m_shareButton, &QAbstractButton::clicked, this, &VQX3SelectSharingApplicationWindowViewController::share);
    connect(m_cancelButton, &QAbstractButton::clicked, this, &VQX3SelectSharingApplicationWindowViewController::cancel);
    // A chosen row, not merely the current one (focus makes the first row current).
    connect(m_tableView, &QListWidget::itemSelectionChanged, this, [this] {
        const auto selected = m_tableView->selectedItems();
        const int row = selected.isEmpty() ? -1 : m_tableView->row(selected.first());
        if (row >= 0 && row < m_windowsList.size()) {
            m_selectedWindow = m_windowsList.at(row);
        }
        updateClickedRowView(row);
    });
    fillTable();
    // X11 tells no one of other applications' windows coming and going: look again
    // while the panel is open.
    m_refresh = new QTimer(this);
    m_refresh->setInterval(RefreshIntervalMs);
    connect(m_refresh, &QTimer::timeout, this, &VQX3SelectSharingApplicationWindowViewController::reloadData);
    m_refresh->start();
}

VQX3SelectSharingApplicationWindowViewController::~VQX3SelectSharingApplicationWindowViewController() = default;

void VQX3SelectSharingApplicationWindowViewController::fillTable() {
    QSignalBlocker blocker(m_tableView);
    m_tableView->clear();
    for (const auto& window : m_windowsList) {
        auto* item = new QListWidgetItem(window->fullTitle());
        item->setSizeHint(QSize(0, VQX3SelectSharingApplicationRowView::RowHeight));
        m_tableView->addItem(item);
        // A new row starts unmarked.
        m_tableView->setItemWidget(item,
                                   new VQX3SelectSharingApplicationRowView(window->windowIcon(), window->fullTitle()));
    }
}

VQX3SelectSharingApplicationRowView* VQX3SelectSharingApplicationWindowViewController::rowView(int row) const {
    QListWidgetItem* item = m_tableView->item(row);
    return item ? qobject_cast<VQX3SelectSharingApplicationRowView*>(m_tableView->itemWidget(item)) : nullptr;
}

void VQX3SelectSharingApplicationWindowViewController::updateClickedRowView(int row) {
    // No selection leaves the mark where it is.
    if (row < 0) {
        return;
    }
    changeAllRowsVisibleStateToNormal();
    if (auto* view = rowView(row)) {
        view->setChosen(true);
    }
}

void VQX3SelectSharingApplicationWindowViewController::changeAllRowsVisibleStateToNormal() {
    for (int row = 0; row < m_tableView->count(); ++row) {
        if (auto* view = rowView(row)) {
            view->setChosen(false);
        }
    }
}

void VQX3SelectSharingApplicationWindowViewController::reloadData() {
    const auto windows = m_contentSharing->availableAppWindows();
    // Compared by window, not by count, so that a window replaced by another is noticed.
    QList<quint32> now;
    QList<quint32> shown;
    for (const auto& window : windows) {
        now << window->winId();
    }
    for (const auto& window : m_windowsList) {
        shown << window->winId();
    }
    if (now == shown) {
        return;
    }
    m_windowsList = windows;
    fillTable();
    // The first window of the chosen one's full title is chosen again, and marked.
    if (m_selectedWindow) {
        for (int row = 0; row < m_windowsList.size(); ++row) {
            if (m_windowsList.at(row)->fullTitle() == m_selectedWindow->fullTitle()) {
                m_tableView->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
                break;
            }
        }
    }
}

void VQX3SelectSharingApplicationWindowViewController::share() {
    if (!m_selectedWindow) {
        return;
    }
    m_contentSharing->startShraingApplicationWindow(m_selectedWindow);
    close();
}

void VQX3SelectSharingApplicationWindowViewController::cancel() { close(); }

void VQX3SelectSharingApplicationWindowViewController::close() {
    // The picker never closes itself: whoever shows it takes it away.
    m_refresh->stop();
    if (auto* current = delegate()) {
        current->closeSelectSharingApplicationWindowView();
    }
}

VQX3SelectSharingApplicationWindowViewControllerDelegate*
VQX3SelectSharingApplicationWindowViewController::delegate() const {
    // A delegate that is an object is watched; any other is trusted to outlive the picker.
    if (!m_delegateIsObject) {
        return m_delegate;
    }
    return m_delegateObject ? m_delegate : nullptr;
}

void VQX3SelectSharingApplicationWindowViewController::setConsumingView(QWidget* view) {
    if (m_consumingView) {
        m_consumingView->removeEventFilter(this);
    }
    m_consumingView = view;
    if (view) {
        view->installEventFilter(this);
    }
}

bool VQX3SelectSharingApplicationWindowViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_consumingView && event->type() == QEvent::MouseButtonPress) {
        event->accept();
        cancel();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
