#include "VQX3NexboardViewController.h"

#include "VQX3NexboardSettingsStore.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

VQX3NexboardSectionFooterButton::VQX3NexboardSectionFooterButton(VQX3NexboardSectionModelPtr section,
                                                                 VQX3NexboardSectionHost* host, QWidget* parent)
    : QWidget(parent), m_section(std::move(section)), m_host(host),
      m_transformer(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")),
                    VQX3LocalizedString("VQX3NexboardFooterFormat", "%lu more"),
                    VQX3LocalizedString("VQX3NexboardFooterLessFormat", "%lu less")) {
    setFixedHeight(Height);
    m_button = new VQX3HoverButton(this);
    m_button->setObjectName(Identifier);
    m_button->setNormalTitleColor(m_transformer.textColor());
    m_button->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
    m_button->setFont(VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3FontSize10")));
    m_button->setFocusPolicy(Qt::StrongFocus);
    connect(m_button, &QAbstractButton::clicked, this, [this] { toggleCalendarScope(); });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(m_button);
    row->addStretch(1);
    setFooterCount(0);
}

void VQX3NexboardSectionFooterButton::setFooterCount(qint64 count) {
    m_footerCount = count;
    m_button->setButtonTitle(title());
    m_button->setAccessibleName(title());
    m_button->setFixedWidth(m_button->fontMetrics().horizontalAdvance(title()) + 12);
}

QString VQX3NexboardSectionFooterButton::title() const { return m_transformer.transformedValue(m_footerCount); }

void VQX3NexboardSectionFooterButton::toggleCalendarScope() {
    if (m_section) {
        m_section->setCalendarScope(m_section->calendarScope() == VQX3NexboardSectionModel::CalendarScopeAuto
                                        ? VQX3NexboardSectionModel::CalendarScopeFullDay
                                        : VQX3NexboardSectionModel::CalendarScopeAuto);
    }
    QPointer<VQX3NexboardSectionFooterButton> self(this);
    if (m_host) {
        m_host->calendarScopeDidChange();
    }
    if (self) {
        setFooterCount(-m_footerCount);
    }
}

VQX3NexboardViewController::VQX3NexboardViewController(VQX3NexboardViewControllerDelegate* delegate, void*,
                                                       QWidget* parent)
    : VQX3NavigatingViewController(parent), m_delegate(delegate) {
    setObjectName(VQX3AutomationNexboardViewIdentifier);
    setWindowTitle(VQX3LocalizedString("VQX3MainMenuNexboardItemTitle", "Nexboard"));
    setAccessibleName(windowTitle());
    m_scrollView = new QScrollArea(this);
    m_scrollView->setObjectName(VQX3AutomationNexboardScrollViewIdentifier);
    // The sections' rows and buttons take the keyboard focus; the area around them none.
    m_scrollView->setFocusPolicy(Qt::NoFocus);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setWidgetResizable(true);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column = new QWidget;
    m_column->setObjectName(VQX3AutomationNexboardColumnIdentifier);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(0);
    m_columnLayout->addStretch(1);
    m_scrollView->setWidget(m_column);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollView);

    auto& center = NotificationCenter::defaultCenter();
    auto rebuild = [this](const Notification& notification) { nexboardSettingsDidChangeNotification(notification); };
    for (const QString& name :
         {VQX3NexboardSettingsDidChangeNotification, VQXLClientReceivedNewConfigurationNotification,
          VQX3CloudManagerDidChangeConnectionStatusNotification}) {
        m_observers.push_back(center.addObserver(name, rebuild, this));
    }
    updateModelAndTableView();
}

VQX3NexboardViewController::~VQX3NexboardViewController() { *m_alive = false; }

void VQX3NexboardViewController::nexboardSettingsDidChangeNotification(const Notification& notification) {
    if (notification.userInfo.contains(VQX3NexboardViewControllerNotificationIndetifier)) {
        return;
    }
    updateModelAndTableView();
}

void VQX3NexboardViewController::updateModelAndTableView() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("updateModelAndTableView"),
                   ClassName);
    m_settingsModel = VQX3NexboardSettingsStore::settingsModelOfSignedInUser();
    for (const auto& view : std::as_const(m_sectionViews)) {
        if (view) {
            view->hide();
            view->deleteLater();
        }
    }
    m_sectionViews.clear();
    m_shownSections.clear();
    for (const auto& section : m_settingsModel->sectionModels()) {
        if (!section->enabled()) {
            continue;
        }
        QWidget* view = nullptr;
        const qint64 type = section->sectionType();
        if (type < VQX3NexboardSectionModel::MeetingsSection || type > VQX3NexboardSectionModel::MyMeetingRoomSection) {
            view = makeEmptySection(m_column);
        } else {
            view = VQX3NexboardSections::makeSection(section, this, m_column);
        }
        m_shownSections.append(section);
        m_sectionViews.append(view);
        if (view) {
            m_columnLayout->insertWidget(m_columnLayout->count() - 1, view);
        }
    }
    ++m_buildCount;
}

QList<VQX3NexboardSectionModelPtr> VQX3NexboardViewController::shownSections() const { return m_shownSections; }

QList<QWidget*> VQX3NexboardViewController::sectionViews() const {
    QList<QWidget*> views;
    for (const auto& view : m_sectionViews) {
        views.append(view.data());
    }
    return views;
}

QWidget* VQX3NexboardViewController::makeEmptySection(QWidget* parent) {
    auto* section = new QWidget(parent);
    section->setObjectName(VQX3AutomationNexboardEmptySectionIdentifier);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(section);
    header->setObjectName(VQX3AutomationNexboardSectionHeaderViewIdentifier);
    header->setFixedHeight(VQX3FontExtension::scaledLength(HeaderHeight));
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    header->setPalette(palette);
    auto* row = new QWidget(section);
    row->setFixedHeight(ContentRowHeight);
    column->addWidget(header);
    column->addWidget(row);
    return section;
}

void VQX3NexboardViewController::calendarScopeDidChange() {
    if (!m_settingsModel || m_settingsModel->userExtension().isEmpty()) {
        VQX3Log::error("[%@] can't save calendar scope change, because userExtension is nil.", ClassName);
        return;
    }
    VQX3NexboardSettingsStore::saveSettingsModel(*m_settingsModel, VQX3NexboardViewControllerNotificationIndetifier);
}

void VQX3NexboardViewController::shouldSwitchToTabForSectionType(qint64 sectionType) {
    std::weak_ptr<bool> alive = m_alive;
    auto* delegate = m_delegate;
    dispatchAfter(0.1, this, [alive, delegate, sectionType] {
        if (alive.expired() || !delegate) {
            return;
        }
        switch (sectionType) {
        case VQX3NexboardSectionModel::MeetingsSection:
            delegate->switchToCalendarTab();
            break;
        case VQX3NexboardSectionModel::MessagesSection:
            delegate->switchToMessagingTab();
            break;
        case VQX3NexboardSectionModel::HistorySection:
            delegate->switchToCallLogsTab();
            break;
        default:
            break;
        }
    });
}

void VQX3NexboardViewController::shouldPushViewController(QWidget* screen) {
    if (auto* navigation = navigationController(); navigation && screen) {
        navigation->pushViewController(screen);
    }
}

void VQX3NexboardViewController::shouldOpenCalendarFilter() {
    if (m_delegate) {
        m_delegate->showNexboardCalendarFilter();
    }
}

void VQX3NexboardViewController::sectionDidOpenCallLogDetails() {
    if (m_delegate) {
        m_delegate->nexboardViewControllerDidOpenCallLogDetails();
    }
}
