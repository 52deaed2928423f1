#include "VQX3SharedControlReminderNotificationView.h"

#include "VQX3NotificationImages.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3OtherPhoneManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3NSString.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

VQX3SharedControlReminderNotificationView::VQX3SharedControlReminderNotificationView(
    std::shared_ptr<VQX3CallsSession> session, QWidget* parent)
    : VQX3AbstractNotificationView(parent), m_session(std::move(session)) {
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationSharedControlReminderNotificationViewIdentifier);
    const QFont font = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                      QStringLiteral("VQX3DefaultMediumFontSize"));
    m_image = new QLabel(this);
    m_image->setFixedSize(32, 32);
    m_title = makeTextLabel(VQX3AutomationReminderTitleIdentifier, QStringLiteral("VQX3BlueGray"));
    QFont bold = font;
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setWordWrap(false);
    m_subtitle = makeTextLabel(VQX3AutomationReminderSubtitleIdentifier, QStringLiteral("VQX3BlueGray"));
    m_subtitle->setFont(bold);
    m_subtitle->setWordWrap(false);
    m_footer = makeTextLabel(VQX3AutomationReminderFooterIdentifier, QStringLiteral("VQX3BlueGray"));
    m_footer->setFont(font);
    m_ignore = new QCheckBox(this);
    m_ignore->setObjectName(VQX3AutomationReminderIgnoreCheckboxIdentifier);
    m_ignore->setFont(font);
    m_switch = makeButton(VQX3AutomationReminderSwitchButtonIdentifier, QString(), QString());
    m_dismiss = makeButton(VQX3AutomationReminderDismissButtonIdentifier, QString(), QString());
    const QFont small = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"),
                                                       QStringLiteral("VQX3DefaultSmallFontSize"));
    for (QWidget* control :
         {static_cast<QWidget*>(m_ignore), static_cast<QWidget*>(m_switch), static_cast<QWidget*>(m_dismiss)}) {
        control->setFont(small);
        control->setFixedHeight(22);
    }

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    texts->addWidget(m_footer);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(m_image, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_ignore, 1);
    bottom->addWidget(m_dismiss);
    bottom->addWidget(m_switch);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 6, 10, 10);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addLayout(bottom);

    connect(m_ignore, &QCheckBox::clicked, this, [this] { ignoreCheckboxClicked(); });
    connect(m_switch, &QPushButton::clicked, this, [this] { switchModeButtonClicked(); });
    connect(m_dismiss, &QPushButton::clicked, this, [this] { dismissButtonClicked(); });
    refill();
}

void VQX3SharedControlReminderNotificationView::configureWithUserNotification(
    const VQX3UserNotificationPtr& notification) {
    VQX3AbstractNotificationView::configureWithUserNotification(notification);
    refill();
}

QString VQX3SharedControlReminderNotificationView::subtitleText(const QString& label, const QString& phone,
                                                                const QFont& font, double fieldWidth) {
    return QStringLiteral("(%1:%2)").arg(VQX3NSString::ellipsizeIfNeeded(label, font, fieldWidth - 98),
                                         VQX3NSString::ellipsizeIfNeeded(phone, font, 68));
}

void VQX3SharedControlReminderNotificationView::refill() {
    const QVariantMap info = userNotification() ? userNotification()->userInfo() : QVariantMap();
    auto text = [&](const char* key) { return info.value(QString::fromLatin1(key)).toString(); };
    m_title->setText(info.contains(QStringLiteral("title"))
                         ? text("title")
                         : VQX3LocalizedString("VQX3SharedControlReminderNotificationView.sharedControlReminderTitle",
                                               "Desk phone mode is active."));
    m_footer->setText(
        info.contains(QStringLiteral("description"))
            ? text("description")
            : VQX3LocalizedString("VQX3SharedControlReminderNotificationView.sharedControlReminderDescription",
                                  "Do you want to switch to computer mode?"));
    m_imageName =
        info.contains(QStringLiteral("image")) ? text("image") : QStringLiteral("notifications-deskphone-mode");
    m_image->setPixmap(VQX3NotificationImages::imageNamed(m_imageName, 32));
    if (info.contains(QStringLiteral("itemLabel"))) {
        const double fieldWidth = qMax(0, width() - 64);
        m_subtitle->setText(
            subtitleText(text("itemLabel"), text("itemPhone"), m_subtitle->font(), fieldWidth > 0 ? fieldWidth : 270));
        m_subtitle->show();
        m_footer->setWordWrap(false);
    } else {
        m_subtitle->clear();
        m_subtitle->hide();
        m_footer->setWordWrap(true);
    }
    m_ignore->setText(VQX3LocalizedString(
        "VQX3SharedControlReminderNotificationView.sharedControlReminderIgnoreCheckbox", "Don't show me this again"));
    m_switch->setText(
        VQX3LocalizedString("VQX3SharedControlReminderNotificationView.sharedControlReminderSwitch", "Switch"));
    m_switch->setAccessibleName(m_switch->text());
    m_dismiss->setText(
        VQX3LocalizedString("VQX3SharedControlReminderNotificationView.sharedControlReminderNotNow", "Not Now"));
    m_dismiss->setAccessibleName(m_dismiss->text());
}

bool VQX3SharedControlReminderNotificationView::otherPhoneActive() const {
    auto connection = m_session->connectionManager();
    auto otherPhone = connection ? connection->otherPhoneManager() : nullptr;
    return otherPhone && otherPhone->isOtherPhoneActivated();
}

void VQX3SharedControlReminderNotificationView::ignoreCheckboxClicked() {
    VQX3Log::debug("[%@] Shared control notification ignore checkbox set to: %lu", ClassName,
                   quint64(m_ignore->isChecked()));
    auto factory = m_session->configFactory();
    auto config = factory ? factory->currentConfig() : nullptr;
    if (!config) {
        return;
    }
    if (otherPhoneActive()) {
        config->calls().setOtherPhoneTCModeReminderNotificationEnabled(!m_ignore->isChecked());
    } else {
        config->calls().setSharedControlReminderNotificationEnabled(!m_ignore->isChecked());
    }
    if (!config->save()) {
        VQX3Log::error("[%@] The local preferences could not be saved. { Called from: %@ }", ClassName,
                       QStringLiteral("ignoreCheckboxClicked:"));
    }
}

void VQX3SharedControlReminderNotificationView::switchModeButtonClicked() {
    if (otherPhoneActive()) {
        VQX3Log::debug("[%@] Other phone notification switch button clicked", ClassName);
        NotificationCenter::defaultCenter().post(VQX3OtherPhoneManagerReminderSwitchClickedNotification);
    } else {
        VQX3Log::debug("[%@] Shared control notification switch to computer button clicked", ClassName);
        auto connection = m_session->connectionManager();
        if (auto sharedControl = connection ? connection->sharedControlManager() : nullptr) {
            sharedControl->enableSharedControl(false);
        }
    }
    closeAction();
}
