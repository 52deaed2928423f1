#include "VQX3NexboardSettingsViewController.h"

#include "VQX3MainWindowImages.h"
#include "VQX3MainWindowServices.h"
#include "VQX3MainWindowSession.h"
#include "VQX3NexboardSettingsCalendarSectionView.h"
#include "VQX3NexboardSettingsSectionRowView.h"
#include "VQX3NexboardSettingsStore.h"
#include "VQX3NexboardSettingsTableView.h"
#include "VQX3WindowManager.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItem.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3ElidedLabel.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int RowHeight = 32;
// The camera check box under the camera settings, while video is provisioned.
constexpr int CameraCheckBoxTopMargin = 28;
constexpr int CameraCheckBoxHeight = 40;

void setBackground(QWidget* view, const QString& colorKey) {
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(colorKey));
    view->setPalette(palette);
}

void setTextColor(QWidget* view, const QString& colorKey) {
    QPalette palette = view->palette();
    const QColor color = VQX3ColorExtension::colorForKeyPath(colorKey);
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    view->setPalette(palette);
}

// The provisioned item that shows the meeting-room panel on the dashboard.
std::shared_ptr<VQXLXSDConfigItem> meetingPanelItem(VQX3MainWindowSession& session) {
    auto client = session.client();
    auto manager = client ? client->configurationManager() : nullptr;
    auto data = manager ? manager->configurationData() : nullptr;
    return data ? data->itemForKeyPath(QStringLiteral("conferenceConfiguration.showLorimelMeetingPanelInNxb"))
                : nullptr;
}
} // namespace

// --- VQX3NexboardSettingsSectionView ---------------------------------------------------

VQX3NexboardSettingsSectionView::VQX3NexboardSettingsSectionView(QWidget* parent) : QWidget(parent) {
    setObjectName(RowIdentifier);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_headerContainerView = new QWidget(this);
    m_headerContainerView->setObjectName(VQX3AutomationNexboardMenuSettingSectionHeaderContainerViewIdentifier);
    m_headerContainerView->setFixedHeight(RowHeight);
    auto* header = new QHBoxLayout(m_headerContainerView);
    header->setContentsMargins(6, 0, 10, 0);
    header->setSpacing(6);
    m_dragImageView = new QToolButton(m_headerContainerView);
    m_dragImageView->setObjectName(VQX3AutomationNexboardMenuSettingSectionDragImageViewIdentifier);
    m_dragImageView->setAutoRaise(true);
    m_dragImageView->setFocusPolicy(Qt::StrongFocus);
    m_dragImageView->setIcon(
        QIcon(QPixmap::fromImage(VQX3MainWindowImages::imageNamed(QStringLiteral("nexboard-drag-active")))));
    m_dragImageView->setFixedSize(20, 20);
    m_dragImageView->setCursor(Qt::OpenHandCursor);
    m_dragImageView->installEventFilter(this);
    m_titleTextField = new VQX3ElidedLabel(m_headerContainerView);
    m_titleTextField->setObjectName(VQX3AutomationNexboardMenuSettingSectionTitleTextFieldIdentifier);
    m_titleTextField->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
    setTextColor(m_titleTextField, QStringLiteral("VQX3White"));
    // The title asks for its whole width (the list grows to the widest row) and takes all
    // the row has before the handle and the toggle give any; a row narrower than that
    // cuts it at the tail.
    m_titleTextField->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_titleTextField->setMinimumWidth(1);
    m_titleTextField->installEventFilter(this);
    m_visibilityToggleButton = new QPushButton(m_headerContainerView);
    m_visibilityToggleButton->setObjectName(VQX3AutomationNexboardMenuSettingSectionVisibilityToggleButtonIdentifier);
    m_visibilityToggleButton->setCheckable(true);
    m_visibilityToggleButton->setFlat(true);
    m_visibilityToggleButton->setCursor(Qt::PointingHandCursor);
    connect(m_visibilityToggleButton, &QPushButton::toggled, this, [this] { toggleVisibility(); });
    header->addWidget(m_dragImageView);
    header->addWidget(m_titleTextField, 1);
    header->addWidget(m_visibilityToggleButton);
    m_column->addWidget(m_headerContainerView);
}

QString VQX3NexboardSettingsSectionView::titleForSectionType(qint64 type) {
    switch (type) {
    case VQX3NexboardSectionModel::MeetingsSection:
        return VQX3LocalizedString("VQX3NexboardNextMeetings", "Next Meetings");
    case VQX3NexboardSectionModel::MessagesSection:
        return VQX3LocalizedString("VQX3NexboardMessages", "Messages");
    case VQX3NexboardSectionModel::HistorySection:
        return VQX3LocalizedString("VQX3NexboardHistory", "History");
    case VQX3NexboardSectionModel::MyMeetingRoomSection:
        return VQX3LocalizedString("VQX3NexboardMyMeetingRoom", "Lorimel Meetings");
    default:
        return QString();
    }
}

void VQX3NexboardSettingsSectionView::configureWithSectionModel(const VQX3NexboardSectionModelPtr& section, int index,
                                                                VQX3NexboardSettingsSectionViewDelegate* delegate) {
    m_section = section;
    m_index = index;
    m_delegate = delegate;
    const QString title = titleForSectionType(section->sectionType());
    m_titleTextField->setText(title);
    updateTitleToolTip();
    setAccessibleName(title);
    m_dragImageView->setAccessibleName(VQX3LocalizedString("VQX3NexboardMoveSection", "Move %@").replace("%@", title));
    m_dragImageView->setToolTip(
        VQX3LocalizedString("VQX3NexboardMoveSectionTooltip", "Drag, or press the up and down arrow keys, to move"));
    {
        const QSignalBlocker block(m_visibilityToggleButton);
        m_visibilityToggleButton->setChecked(!section->enabled());
    }
    updateVisibilityToggleButtonVisibility();
    markEnabled(section->enabled());
    updateVisibilityButtonAppearance();
}

void VQX3NexboardSettingsSectionView::updateTitleToolTip() {
    m_titleTextField->setToolTip(m_titleTextField->isTruncated() ? m_titleTextField->text() : QString());
}

void VQX3NexboardSettingsSectionView::setExtensionView(QWidget* view) {
    if (view) {
        view->setParent(this);
        m_column->addWidget(view);
    }
}

void VQX3NexboardSettingsSectionView::markEnabled(bool enabled) {
    setBackground(m_headerContainerView, enabled ? QStringLiteral("VQX3MidGray") : QStringLiteral("VQX3LightGray"));
}

void VQX3NexboardSettingsSectionView::updateVisibilityButtonAppearance() {
    const bool hidden = m_visibilityToggleButton->isChecked();
    const QString title =
        hidden ? VQX3LocalizedString("VQX3NexboardShow", "Show") : VQX3LocalizedString("VQX3NexboardHide", "Hide");
    m_visibilityToggleButton->setText(title);
    m_visibilityToggleButton->setAccessibleName(title);
    m_visibilityToggleButton->setAccessibleDescription(m_titleTextField->text());
    setTextColor(m_visibilityToggleButton, hidden ? QStringLiteral("VQX3MidBlue") : QStringLiteral("VQX3White"));
    m_visibilityToggleButton->setFixedWidth(m_visibilityToggleButton->fontMetrics().horizontalAdvance(title) + 16);
}

void VQX3NexboardSettingsSectionView::updateVisibilityToggleButtonVisibility() {
    if (!m_delegate) {
        return;
    }
    m_visibilityToggleButton->setEnabled(m_delegate->isVisibilityToggleButtonEnabledForRow(m_index));
    m_visibilityToggleButton->setHidden(m_delegate->isVisibilityToggleButtonHiddenForRow(m_index));
}

void VQX3NexboardSettingsSectionView::toggleVisibility() {
    const bool shown = !m_visibilityToggleButton->isChecked();
    markEnabled(shown);
    updateVisibilityButtonAppearance();
    if (m_delegate) {
        m_delegate->sectionDidChangeEnable(shown, m_index);
    }
}

bool VQX3NexboardSettingsSectionView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_titleTextField) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange) {
            updateTitleToolTip();
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched != m_dragImageView || !m_delegate) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            m_delegate->sectionShouldMove(m_index, key == Qt::Key_Up ? -1 : 1);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
        m_pressPosition = static_cast<QMouseEvent*>(event)->pos();
        m_pressOnHandle = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        return true;
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        if (m_pressOnHandle && (move->pos() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
            m_pressOnHandle = false;
            for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
                if (auto* list = qobject_cast<VQX3NexboardSettingsViewController*>(ancestor)) {
                    VQX3NexboardSettingsTableView* table = list->tableView();
                    list->startDragOfRow(m_index, table->mapFromGlobal(m_dragImageView->mapToGlobal(m_pressPosition)));
                    break;
                }
            }
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressOnHandle = false;
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// --- VQX3NexboardSettingsViewController ------------------------------------------------

VQX3NexboardSettingsViewController::VQX3NexboardSettingsViewController(
    std::shared_ptr<VQX3MainWindowSession> session, VQX3NexboardSettingsViewControllerDelegate* delegate,
    QWidget* parent)
    : QWidget(parent), m_session(std::move(session)), m_settingsDelegate(delegate) {
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationNexboardSettingsViewIdentifier);
    setAcceptDrops(true);
    setBackground(this, QStringLiteral("VQX3White"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 14);
    column->setSpacing(8);
    m_nexboardOptionTextField =
        new QLabel(VQX3LocalizedString("VQX3MainWindowController.tabBar.nexboardOptions", "Nexboard options"), this);
    m_nexboardOptionTextField->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueBold"), QStringLiteral("VQX3DefaultFontSize")));
    setTextColor(m_nexboardOptionTextField, QStringLiteral("VQX3NavyBlue"));
    m_titleTextField = new QLabel(VQX3LocalizedString("VQX3NexboardLayout", "Layout"), this);
    m_titleTextField->setObjectName(VQX3AutomationNexboardMenuTitleTextFieldIdentifier);
    setTextColor(m_titleTextField, QStringLiteral("VQX3MidGray"));
    m_tableView = new VQX3NexboardSettingsTableView(this);
    m_tableView->setObjectName(VQX3AutomationNexboardMenuTableViewIdentifier);
    m_tableView->setAccessibleName(m_titleTextField->text());
    m_tableView->setMinimumWidth(260);
    m_tableLayout = new QVBoxLayout(m_tableView);
    m_tableLayout->setContentsMargins(0, 0, 0, 0);
    m_tableLayout->setSpacing(0);
    m_resetToDefaultsButton =
        new QPushButton(VQX3LocalizedString("VQX3NexboardResetLayout", "Reset Layout to Default"), this);
    m_resetToDefaultsButton->setObjectName(VQX3AutomationNexboardMenuResetToDefaultsButtonIdentifier);
    m_resetToDefaultsButton->setFlat(true);
    m_resetToDefaultsButton->setCursor(Qt::PointingHandCursor);
    setTextColor(m_resetToDefaultsButton, QStringLiteral("VQX3PresenceRed"));
    connect(m_resetToDefaultsButton, &QPushButton::clicked, this, [this] { resetLayout(); });
    m_cameraSettingsButton = new VQX3HoverButton(this);
    m_cameraSettingsButton->setObjectName(VQX3AutomationNexboardMenuCameraSettingsButtonIdentifier);
    const QString cameraTitle = VQX3LocalizedString("VQX3NexboardCameraSettingsTitle",
                                                    "Default camera and microphone\nsettings when joining a meeting");
    m_cameraSettingsButton->setButtonTitle(cameraTitle);
    m_cameraSettingsButton->setAccessibleName(QString(cameraTitle).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    m_cameraSettingsButton->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
    m_cameraSettingsButton->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlue")));
    m_cameraSettingsButton->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Two lines at most, the last one cut at its tail; disabled, it dims as any button.
    m_cameraSettingsButton->setLineBreakMode(Qt::ElideRight);
    m_cameraSettingsButton->setMaximumNumberOfLines(2);
    m_cameraSettingsButton->setAlternateDisabledMode(false);
    m_cameraSettingsButton->setFixedHeight(34);
    m_cameraSettingsButton->setFocusPolicy(Qt::StrongFocus);
    connect(m_cameraSettingsButton, &QAbstractButton::clicked, this, [this] { cameraSettingsButtonClicked(); });
    m_startWithCameraCheckBox = new QCheckBox(
        VQX3LocalizedString("VQX3NexboardStartWithCameraOff", "Turn off my camera when joining a meeting"), this);
    m_startWithCameraCheckBox->setObjectName(VQX3AutomationNexboardMenuStartWithCameraCheckBoxIdentifier);
    m_startWithCameraCheckBox->setFixedHeight(CameraCheckBoxHeight);
    connect(m_startWithCameraCheckBox, &QCheckBox::clicked, this, [this] { startWithCameraButtonClicked(); });
    // The camera settings and the check box under them, its top margin and its height
    // following the provisioning of video.
    m_cameraColumn = new QVBoxLayout;
    m_cameraColumn->setContentsMargins(0, 0, 0, 0);
    m_cameraColumn->setSpacing(0);
    m_startWithCameraCheckBoxTopMargin =
        new QSpacerItem(0, CameraCheckBoxTopMargin, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_cameraColumn->addWidget(m_cameraSettingsButton);
    m_cameraColumn->addItem(m_startWithCameraCheckBoxTopMargin);
    m_cameraColumn->addWidget(m_startWithCameraCheckBox);
    column->addWidget(m_nexboardOptionTextField);
    column->addWidget(m_titleTextField);
    column->addWidget(m_tableView);
    column->addWidget(m_resetToDefaultsButton, 0, Qt::AlignHCenter);
    column->addLayout(m_cameraColumn);

    initializeModelWithDefaults(false);
    observeNotifications();
    reloadData();
}

void VQX3NexboardSettingsViewController::observeNotifications() {
    auto& center = NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(
        VQX3NexboardSettingsDidChangeNotification,
        [this](const Notification& notification) {
            if (!notification.userInfo.contains(VQX3NexboardSettingsViewControllerNotificationIndetifier)) {
                initializeModelWithDefaults(false);
                reloadData();
            }
        },
        this));
    m_observers.push_back(center.addObserver(
        VQX3NexboardSettingsDidChangeVideoCallingNotification,
        [this](const Notification&) {
            initializeModelWithDefaults(false);
            reloadData();
        },
        this));
    m_observers.push_back(center.addObserver(
        VQXLClientReceivedNewConfigurationNotification,
        [this](const Notification&) {
            for (const auto& row : std::as_const(m_rows)) {
                if (row && row->sectionModel() &&
                    row->sectionModel()->sectionType() == VQX3NexboardSectionModel::MyMeetingRoomSection) {
                    row->updateVisibilityToggleButtonVisibility();
                }
            }
        },
        this));
    m_session->videoFeatureManager().addObserver(
        this, [this](const Notification&) { updateCameraCheckBoxVisibility(); }, VQX3NotificationVideoCallCanBeStarted);
}

VQX3NexboardSettingsViewController::~VQX3NexboardSettingsViewController() {
    m_session->videoFeatureManager().removeObserver(this);
}

void VQX3NexboardSettingsViewController::initializeModelWithDefaults(bool reset) {
    const QString extension = VQX3NexboardSettingsStore::currentUserExtension(*m_session);
    auto defaults = VQX3NexboardSettingsStore::defaultSettingsModelWithUserExtension(*m_session, extension);
    auto stored = reset ? nullptr : VQX3NexboardSettingsStore::storedSettingsModel(*m_session, extension);
    if (!stored) {
        m_settingsModel = defaults;
        return;
    }
    stored->reconcileWithDefault(*defaults);
    m_settingsModel = stored;
}

void VQX3NexboardSettingsViewController::saveNexboardSettings() {
    if (!m_settingsModel || m_settingsModel->userExtension().isEmpty()) {
        VQX3Log::error("[%@] cannot save nexboard settings, because user extension is nil!", ClassName);
        return;
    }
    VQX3NexboardSettingsStore::saveSettingsModel(*m_session, m_settingsModel,
                                                 VQX3NexboardSettingsViewControllerNotificationIndetifier);
}

void VQX3NexboardSettingsViewController::reloadData() {
    showDropGap(-1);
    for (const auto& row : std::as_const(m_rows)) {
        if (QWidget* rowView = row ? row->parentWidget() : nullptr) {
            rowView->hide();
            rowView->deleteLater();
        }
    }
    m_rows.clear();
    const auto& sections = m_settingsModel->sectionModels();
    for (int index = 0; index < sections.size(); ++index) {
        const auto& section = sections.at(index);
        auto* calendarRow = section->sectionType() == VQX3NexboardSectionModel::MeetingsSection
                                ? new VQX3NexboardSettingsCalendarSectionView(m_tableView)
                                : nullptr;
        VQX3NexboardSettingsSectionView* row =
            calendarRow ? calendarRow : new VQX3NexboardSettingsSectionView(m_tableView);
        row->configureWithSectionModel(section, index, this);
        auto* rowView = new VQX3NexboardSettingsSectionRowView(row, m_tableView);
        rowView->setDrawSeparator(index + 1 < sections.size());
        m_tableLayout->addWidget(rowView);
        m_rows.append(row);
        // The list never narrows; the calendar row tells the width it needs.
        const int width = calendarRow ? int(std::ceil(calendarRow->preferredWidth())) : row->sizeHint().width();
        m_tableView->setMinimumWidth(std::max(m_tableView->minimumWidth(), width));
    }
    updateCameraCheckBoxVisibility();
    adjustSize();
}

QList<VQX3NexboardSettingsSectionView*> VQX3NexboardSettingsViewController::rows() const {
    QList<VQX3NexboardSettingsSectionView*> rows;
    for (const auto& row : m_rows) {
        if (row) {
            rows.append(row.data());
        }
    }
    return rows;
}

void VQX3NexboardSettingsViewController::resetLayout() {
    initializeModelWithDefaults(true);
    reloadData();
    saveNexboardSettings();
}

void VQX3NexboardSettingsViewController::cameraSettingsButtonClicked() {
    if (auto windows = m_session->windowManager()) {
        windows->showConfigurationWindowWithSelectedCategoryKey(QStringLiteral("userPreferencesCategoryTitleKey"),
                                                                QStringLiteral("audioVideoCategoryTitleKey"),
                                                                std::nullopt, nullptr);
    }
}

void VQX3NexboardSettingsViewController::startWithCameraButtonClicked() {
    setNexboardVideoCalling(!m_startWithCameraCheckBox->isChecked());
}

void VQX3NexboardSettingsViewController::setNexboardVideoCalling(bool videoCalling) {
    if (auto config = VQX3NexboardSettingsStore::currentConfig(*m_session)) {
        config->setBlockCameraWhenJoiningMeeting(!videoCalling);
        config->save();
    }
    NotificationCenter::defaultCenter().post(VQX3NexboardSettingsDidChangeVideoCallingNotification);
}

void VQX3NexboardSettingsViewController::updateCameraCheckBoxVisibility() {
    const bool provisioned = m_session->videoFeatureManager().isVideoProvisioned();
    // Without video the check box takes no room (hidden, it takes no focus either).
    m_startWithCameraCheckBoxTopMargin->changeSize(0, provisioned ? CameraCheckBoxTopMargin : 0, QSizePolicy::Minimum,
                                                   QSizePolicy::Fixed);
    m_cameraColumn->invalidate();
    m_startWithCameraCheckBox->setVisible(provisioned);
    if (auto config = VQX3NexboardSettingsStore::currentConfig(*m_session)) {
        m_startWithCameraCheckBox->setChecked(config->blockCameraWhenJoiningMeeting());
    }
}

int VQX3NexboardSettingsViewController::startWithCameraCheckBoxTopMargin() const {
    return m_startWithCameraCheckBoxTopMargin->sizeHint().height();
}

int VQX3NexboardSettingsViewController::startWithCameraCheckboxHeight() const {
    return m_startWithCameraCheckBox->isHidden() ? 0 : m_startWithCameraCheckBox->height();
}

void VQX3NexboardSettingsViewController::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // A line of one pixel around the list.
    QPainter painter(this);
    painter.setPen(QPen(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void VQX3NexboardSettingsViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateCameraCheckBoxVisibility();
}

int VQX3NexboardSettingsViewController::insertionIndexForDrop(int draggedIndex, int dropRow) {
    return draggedIndex < dropRow ? dropRow - 1 : dropRow;
}

bool VQX3NexboardSettingsViewController::acceptDrop(int draggedIndex, int dropRow) {
    auto& sections = m_settingsModel->sectionModels();
    if (draggedIndex < 0 || draggedIndex >= sections.size()) {
        return false;
    }
    dropRow = std::clamp(dropRow, 0, int(sections.size()));
    const auto section = sections.takeAt(draggedIndex);
    sections.insert(insertionIndexForDrop(draggedIndex, dropRow), section);
    reloadData();
    saveNexboardSettings();
    return true;
}

bool VQX3NexboardSettingsViewController::canDragRowAtPoint(const QPoint& point) const {
    const QPoint inTable = m_tableView->mapFrom(this, point);
    const VQX3NexboardSettingsSectionView* row = m_tableView->sectionViewAtPoint(inTable);
    return row && m_tableView->canDragRowsWithIndexes({row->index()}, inTable);
}

int VQX3NexboardSettingsViewController::dropRowForPoint(const QPoint& point) const {
    int y = point.y();
    int gapTop = 0;
    int gapHeight = 0;
    if (m_dropGap && m_dropGapRow >= 0) {
        gapTop = m_dropGap->mapTo(this, QPoint(0, 0)).y();
        gapHeight = m_dropGap->height();
        if (y >= gapTop && y < gapTop + gapHeight) {
            return m_dropGapRow;
        }
        if (y >= gapTop + gapHeight) {
            y -= gapHeight;
        }
    }
    // The rows where they stood before the gap opened; the dragged one, out of its
    // place, is passed over.
    for (int index = 0; index < m_rows.size(); ++index) {
        const auto& row = m_rows.at(index);
        if (!row || !row->parentWidget() || row->parentWidget()->isHidden()) {
            continue;
        }
        QRect frame(row->mapTo(this, QPoint(0, 0)), row->size());
        if (gapHeight > 0 && index >= m_dropGapRow) {
            frame.translate(0, -gapHeight);
        }
        if (y < frame.center().y()) {
            return index;
        }
    }
    return int(m_rows.size());
}

void VQX3NexboardSettingsViewController::showDropGap(int dropRow) {
    if (dropRow < 0) {
        if (m_dropGap) {
            m_tableLayout->removeWidget(m_dropGap);
            delete m_dropGap.data();
        }
        m_dropGapRow = -1;
        return;
    }
    dropRow = std::clamp(dropRow, 0, int(m_rows.size()));
    if (dropRow == m_dropGapRow && m_dropGap) {
        return;
    }
    if (!m_dropGap) {
        // As high as the dragged row with its gap to the next: the list keeps its height.
        QWidget* frame = nullptr;
        if (m_draggedIndex >= 0 && m_draggedIndex < m_rows.size() && m_rows.at(m_draggedIndex)) {
            frame = m_rows.at(m_draggedIndex)->parentWidget();
        }
        m_dropGap = new QWidget(m_tableView);
        m_dropGap->setFixedHeight(frame ? frame->height() : RowHeight);
    } else {
        m_tableLayout->removeWidget(m_dropGap);
    }
    // The table's layout holds the rows' frames in order: the gap goes before the frame
    // of the drop row.
    m_tableLayout->insertWidget(dropRow, m_dropGap);
    m_dropGap->show();
    m_dropGapRow = dropRow;
    m_tableLayout->activate();
}

void VQX3NexboardSettingsViewController::beginRowDrag(int index) {
    m_draggedIndex = index;
    if (index < 0 || index >= m_rows.size() || !m_rows.at(index)) {
        return;
    }
    // Out of its place first, so that the list never holds both the row and its gap.
    m_rows.at(index)->parentWidget()->hide();
    showDropGap(index);
}

void VQX3NexboardSettingsViewController::dragMovedToPoint(const QPoint& point) {
    if (m_draggedIndex >= 0) {
        showDropGap(dropRowForPoint(point));
    }
}

void VQX3NexboardSettingsViewController::dropDraggedRowAtPoint(const QPoint& point) {
    const int from = m_draggedIndex;
    const int to = dropRowForPoint(point);
    endRowDrag();
    // The rows go at the reload: not inside their own drag.
    QMetaObject::invokeMethod(
        this, [this, from, to] { acceptDrop(from, to); }, Qt::QueuedConnection);
}

void VQX3NexboardSettingsViewController::endRowDrag() {
    showDropGap(-1);
    for (const auto& row : std::as_const(m_rows)) {
        if (row && row->parentWidget()) {
            row->parentWidget()->show();
        }
    }
    m_draggedIndex = -1;
    m_tableLayout->activate();
}

bool VQX3NexboardSettingsViewController::startDragOfRow(int index, const QPoint& pointInTable) {
    if (!m_tableView->canDragRowsWithIndexes({index}, pointInTable)) {
        return false;
    }
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(SectionPasteboardType, QByteArray());
    drag->setMimeData(data);
    if (index >= 0 && index < m_rows.size() && m_rows.at(index)) {
        drag->setPixmap(m_rows.at(index)->grab());
    }
    beginRowDrag(index);
    drag->exec(Qt::MoveAction);
    // Dropped elsewhere or cancelled: the row goes back to its place.
    if (m_draggedIndex >= 0) {
        endRowDrag();
    }
    return true;
}

void VQX3NexboardSettingsViewController::dragEnterEvent(QDragEnterEvent* event) {
    // Only a row of this list, dragged in this process.
    if (event->mimeData()->hasFormat(SectionPasteboardType) && event->source() == this) {
        event->acceptProposedAction();
        dragMovedToPoint(event->position().toPoint());
    }
}

void VQX3NexboardSettingsViewController::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasFormat(SectionPasteboardType) && event->source() == this) {
        event->acceptProposedAction();
        dragMovedToPoint(event->position().toPoint());
    }
}

void VQX3NexboardSettingsViewController::dragLeaveEvent(QDragLeaveEvent* event) {
    QWidget::dragLeaveEvent(event);
    // Outside the list the row would land nowhere else: the gap goes back to its place.
    if (m_draggedIndex >= 0) {
        showDropGap(m_draggedIndex);
    }
}

void VQX3NexboardSettingsViewController::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasFormat(SectionPasteboardType) || event->source() != this) {
        return;
    }
    event->acceptProposedAction();
    dropDraggedRowAtPoint(event->position().toPoint());
}

void VQX3NexboardSettingsViewController::sectionDidChangeEnable(bool enabled, int index) {
    auto& sections = m_settingsModel->sectionModels();
    if (index < 0 || index >= sections.size() || sections.at(index)->enabled() == enabled) {
        return;
    }
    sections.at(index)->setEnabled(enabled);
    saveNexboardSettings();
}

void VQX3NexboardSettingsViewController::sectionDidChangeCalendarScope(qint64 scope, int index) {
    auto& sections = m_settingsModel->sectionModels();
    if (index < 0 || index >= sections.size() || sections.at(index)->calendarScope() == scope) {
        return;
    }
    sections.at(index)->setCalendarScope(scope);
    saveNexboardSettings();
}

void VQX3NexboardSettingsViewController::shouldShowCalendarDetails() {
    if (m_settingsDelegate) {
        m_settingsDelegate->shouldShowCalendarFiltersView();
    }
}

bool VQX3NexboardSettingsViewController::isVisibilityToggleButtonEnabledForRow(int row) {
    const auto& sections = m_settingsModel->sectionModels();
    if (row < 0 || row >= sections.size()) {
        return false;
    }
    if (sections.at(row)->sectionType() == VQX3NexboardSectionModel::MyMeetingRoomSection) {
        auto item = meetingPanelItem(*m_session);
        return !(item && item->locked());
    }
    return true;
}

bool VQX3NexboardSettingsViewController::isVisibilityToggleButtonHiddenForRow(int row) {
    const auto& sections = m_settingsModel->sectionModels();
    if (row >= 0 && row < sections.size() &&
        sections.at(row)->sectionType() == VQX3NexboardSectionModel::MyMeetingRoomSection) {
        auto item = meetingPanelItem(*m_session);
        if (item && item->obscured()) {
            return true;
        }
    }
    return !VQX3NexboardSettingsModel::isVisibilityChangeAllowed(VQX3MainWindowServices::applicationMode(*m_session));
}

void VQX3NexboardSettingsViewController::sectionShouldMove(int index, int offset) {
    const int count = int(m_settingsModel->sectionModels().size());
    const int target = index + offset;
    if (index < 0 || index >= count || target < 0 || target >= count) {
        return;
    }
    // A move down lands after the next row: the drop row past it.
    acceptDrop(index, offset > 0 ? target + 1 : target);
    if (target < m_rows.size() && m_rows.at(target)) {
        m_rows.at(target)->dragImageView()->setFocus(Qt::OtherFocusReason);
    }
}
