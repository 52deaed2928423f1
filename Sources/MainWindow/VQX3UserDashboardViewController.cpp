#include "VQX3UserDashboardViewController.h"

#include "VQX3MainWindowImages.h"
#include "VQX3UserDashboardCallFeatures.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Notifications/VQX3ErrorCenterViewController.h"
#include "Sources/Notifications/VQX3ErrorCenterWindow.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Toolkit/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3FontExtension.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QVBoxLayout>

// Tells the strip how many entries the error-center list shows.
class VQX3UserDashboardViewController::ErrorCenterDelegate : public VQX3ErrorCenterViewControllerDelegate {
public:
    explicit ErrorCenterDelegate(VQX3UserDashboardViewController* strip) : m_strip(strip) {}
    void numberOfErrorNotificationsDidChange(int count) override {
        if (m_strip) {
            m_strip->numberOfErrorNotificationsDidChange(count);
        }
    }

private:
    QPointer<VQX3UserDashboardViewController> m_strip;
};

VQX3UserDashboardViewController::VQX3UserDashboardViewController(const QString& nibName, QWidget* parent)
    : QWidget(parent), m_nibName(nibName) {
    setObjectName(nibName);
    setFixedHeight(StripHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(62, 6, 12, 6);
    row->setSpacing(8);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    row->addLayout(column, 1);
    const bool guest = nibName == GuestNibName;
    QString name =
        guest ? VQX3LocalizedString("VQX3UserDashboard.guestName", "Guest") : VQX3CallEngineSettings::sipUserName();
    if (name.isEmpty()) {
        name = VQX3LocalizedString("VQX3Common.AppName", "Vornu Lorimel");
    }
    m_nameLabel = new VQX3TextLabel(name, this);
    m_nameLabel->setObjectName(QStringLiteral("userNameLabel"));
    m_nameLabel->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueBold"),
                                                        QStringLiteral("VQX3DefaultMediumFontSize")));
    m_nameLabel->setTextColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    m_nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QString detail = nibName == FullModeNibName
                               ? VQX3LocalizedString("VQX3UserDashboard.fullMode", "Available")
                               : (guest ? VQX3LocalizedString("VQX3UserDashboard.guestMode", "Meeting guest")
                                        : VQX3LocalizedString("VQX3UserDashboard.namedMode", "Meetings"));
    m_detailLabel = new VQX3TextLabel(detail, this);
    m_detailLabel->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                          QStringLiteral("VQX3DefaultSmallFontSize")));
    m_detailLabel->setTextColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    m_detailLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->addWidget(m_nameLabel);
    column->addWidget(m_detailLabel);
    if (nibName == FullModeNibName) {
        // A registration refused before the main window came is told at once.
        if (auto connection = VQX3Container::defaultContainer()->component<VQX3ConnectionManager>()) {
            const auto errors = connection->serverConnectionErrors();
            m_detailLabel->setText(
                connectionDetail(connection->connectionState(),
                                 errors.isEmpty() ? std::nullopt : std::optional<Error>(*errors.cbegin())));
        }
        QPointer<VQX3TextLabel> detailLabel = m_detailLabel;
        m_connectionObserver = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
            VQX3ConnectionStateChangeNotification, [detailLabel](const Notification& notification) {
                if (!detailLabel) {
                    return;
                }
                const QVariant error = notification.userInfo.value(QStringLiteral("VQXNotificationUserInfoErrorKey"));
                detailLabel->setText(connectionDetail(
                    static_cast<VQX3ConnectionState>(notification.object.toInt()),
                    error.canConvert<Error>() ? std::optional<Error>(error.value<Error>()) : std::nullopt));
            }));
        m_callFeatures = std::make_shared<VQX3UserDashboardCallFeatures>(this);
        m_detailLabel->setObjectName(QStringLiteral("VQX3AutomationDashboardCallFeatures"));
        m_detailLabel->setAccessibleName(VQX3LocalizedString("VQX3UserDashboard.callFeatures", "Call Features"));
        m_detailLabel->setCursor(Qt::PointingHandCursor);
        m_detailLabel->installEventFilter(this);
    }

    m_errorTriangleButton = new VQX3HoverButton(this);
    m_errorTriangleButton->setObjectName(QStringLiteral("errorTriangleButton"));
    m_errorTriangleButton->setAccessibleName(
        VQX3LocalizedString("VQX3UserDashboard.errorCenter", "Errors and notices"));
    m_errorTriangleButton->setToolTip(m_errorTriangleButton->accessibleName());
    m_errorTriangleButton->setFixedSize(24, 24);
    m_errorTriangleButton->setCursor(Qt::PointingHandCursor);
    m_errorTriangleButton->hide();
    row->addWidget(m_errorTriangleButton, 0, Qt::AlignVCenter);
    connect(m_errorTriangleButton, &QAbstractButton::clicked, this, [this] { errorTriangleClicked(); });
    m_errorCenterDelegate = std::make_shared<ErrorCenterDelegate>(this);
    m_errorCenterViewController = new VQX3ErrorCenterViewController;
    m_errorCenterViewController->setViewControllerDelegate(m_errorCenterDelegate);
    // The center may list entries already: the triangle shows them from the start.
    m_errorCenterViewController->reloadData();
    numberOfErrorNotificationsDidChange(m_errorCenterViewController->numberOfRows());
}

VQX3UserDashboardViewController::~VQX3UserDashboardViewController() {
    // The popover owns the list once it shows it.
    delete m_errorCenterPopoverWindow.data();
    delete m_errorCenterViewController.data();
}

VQX3ErrorCenterViewController* VQX3UserDashboardViewController::errorCenterViewController() const {
    return m_errorCenterViewController.data();
}

VQX3ErrorCenterWindow* VQX3UserDashboardViewController::errorCenterPopoverWindow() const {
    return m_errorCenterPopoverWindow.data();
}

void VQX3UserDashboardViewController::numberOfErrorNotificationsDidChange(int count) {
    VQX3Log::debug("[%@] numberOfErrorNotificationsDidChange: %ld", ClassName, qint64(count));
    if (count <= 0) {
        m_errorTriangleButton->hide();
        if (m_errorCenterPopoverWindow && m_errorCenterPopoverWindow->isVisible()) {
            m_errorCenterPopoverWindow->close();
        }
        return;
    }
    const bool errors = m_errorCenterViewController && m_errorCenterViewController->numberOfErrors() > 0;
    const QString base = errors ? QStringLiteral("error") : QStringLiteral("error-info");
    m_errorTriangleButton->setNormalImage(VQX3MainWindowImages::imageNamed(base + QStringLiteral("-normal")));
    m_errorTriangleButton->setHoverImage(VQX3MainWindowImages::imageNamed(base + QStringLiteral("-hover")));
    m_errorTriangleButton->show();
}

void VQX3UserDashboardViewController::errorTriangleClicked() {
    if (!m_errorCenterViewController) {
        return;
    }
    if (!m_errorCenterPopoverWindow) {
        m_errorCenterPopoverWindow = new VQX3ErrorCenterWindow;
        m_errorCenterPopoverWindow->setSubViewController(m_errorCenterViewController);
    }
    if (m_errorCenterPopoverWindow->isVisible()) {
        m_errorCenterPopoverWindow->close();
        return;
    }
    m_errorCenterPopoverWindow->showRelativeToRect(QRectF(m_errorTriangleButton->rect()), m_errorTriangleButton);
    m_errorCenterViewController->fitWindowHeightToContent();
}

QString VQX3UserDashboardViewController::connectionDetail(VQX3ConnectionState state,
                                                          const std::optional<Error>& error) {
    switch (state) {
    case VQX3ConnectionState::Connecting:
        return VQX3LocalizedString("VQX3UserDashboard.connecting", "Connecting\u2026");
    case VQX3ConnectionState::Disconnecting:
        return VQX3LocalizedString("VQX3UserDashboard.disconnecting", "Signing out of phone service\u2026");
    case VQX3ConnectionState::Disconnected:
        if (error && error->domain() == KXErrorDomain && error->code() == KXErrorAuthenticationFailure) {
            return VQX3LocalizedString("VQX3UserDashboard.credentialsRefused",
                                       "Phone service refused your user name or password");
        }
        return VQX3LocalizedString("VQX3UserDashboard.disconnected", "Phone service unavailable");
    case VQX3ConnectionState::Connected:
    case VQX3ConnectionState::None:
        break;
    }
    return VQX3LocalizedString("VQX3UserDashboard.fullMode", "Available");
}

QString VQX3UserDashboardViewController::detailText() const {
    return m_detailLabel ? m_detailLabel->text() : QString();
}

bool VQX3UserDashboardViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_detailLabel && m_callFeatures && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        m_callFeatures->showCallFeaturesMenu();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void VQX3UserDashboardViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3Fiord")));
    // The user's avatar circle, level with the tab icons.
    painter.setPen(Qt::NoPen);
    painter.setBrush(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
    painter.drawEllipse(QRectF(14, (height() - 30) / 2.0, 30, 30));
    painter.setPen(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    painter.setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueBold"), QStringLiteral("VQX3DefaultFontSize")));
    painter.drawText(QRectF(14, (height() - 30) / 2.0, 30, 30), Qt::AlignCenter, m_nameLabel->text().left(1).toUpper());
}
