#include "VQX3LogoutWindowController.h"

#include "VQX3LoginConfigurationUtils.h"
#include "VQX3LoginURLNotifications.h"
#include "VQX3LoginViews.h"

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/Configuration/VQX3ConfigurationURLParser.h"
#include "Sources/Core/VQX3ErrorTranslator.h"
#include "Sources/Core/VQX3RichObjectsDescriptions.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

VQX3LogoutWindowController::VQX3LogoutWindowController(std::shared_ptr<VQXLClient> client,
                                                       std::shared_ptr<Delegate> delegate, QWidget* parent)
    : QWidget(parent, Qt::Window), m_client(std::move(client)), m_delegate(std::move(delegate)) {
    setObjectName(WindowIdentifier);
    setWindowTitle(VQX3LocalizedString("VQX3Common.AppName", "Vornu Lorimel"));
    setAccessibleName(VQX3LocalizedString("VQX3LogoutWindowController.accessibility", "Signed out"));
    setFixedSize(WindowWidth, WindowHeight);
    // The window has no menu bar: the quit keys ask to quit as closing it does.
    auto* quit = new QShortcut(this);
    // The desktop's quit keys, and Ctrl+Q where its key scheme has none.
    QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (!quitKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Q))) {
        quitKeys.append(QKeySequence(Qt::CTRL | Qt::Key_Q));
    }
    quit->setKeys(quitKeys);
    quit->setContext(Qt::WindowShortcut);
    connect(quit, &QShortcut::activated, this, [this] {
        if (m_delegate) {
            m_delegate->shutdownRequestedByLogoutWindowController();
        }
    });
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    setPalette(palette);

    m_settingsButton = new QPushButton(this);
    m_settingsButton->setObjectName(VQX3AutomationLogoutSettingsButtonIdentifier);
    m_settingsButton->setIcon(QPixmap::fromImage(VQX3LoginImages::imageNamed(QStringLiteral("window-settings-n"), 40)));
    m_settingsButton->setIconSize(QSize(20, 20));
    m_settingsButton->setGeometry(WindowWidth - 6 - 26, 4, 26, 26);
    m_settingsButton->setToolTip(VQX3LocalizedString("VQX3LogoutWindowController.settings.tooltip", "Settings"));
    m_settingsButton->setAccessibleName(m_settingsButton->toolTip());
    m_settingsButton->setCursor(Qt::PointingHandCursor);
    m_settingsButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(m_settingsButton, &QPushButton::clicked, this, [this] {
        VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("openSettings:"));
        if (m_delegate) {
            m_delegate->settingsOpenRequestedByLogoutWindowController();
        }
    });

    m_avatar = new VQX3RoundImageView(this);
    m_avatar->setObjectName(VQX3AutomationLogoutAvatarImageViewIdentifier);
    m_avatar->setGeometry((WindowWidth - 96) / 2, 44, 96, 96);
    m_avatar->setAllowWindowDragging(true);
    m_name = new QLabel(this);
    m_name->setObjectName(VQX3AutomationLogoutNameTextFieldIdentifier);
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setGeometry(20, 152, WindowWidth - 40, 26);
    m_name->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                   QStringLiteral("VQX3MainWindowTitleFontSize")));
    QPalette namePalette = m_name->palette();
    namePalette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    m_name->setPalette(namePalette);

    m_header = new VQX3LoginHeaderView(this);
    m_header->setGeometry(20, 196, WindowWidth - 40, 50);

    m_loginButton = new VQX3LoginConfigurationButton(this);
    m_loginButton->setObjectName(VQX3AutomationLogoutLoginButtonIdentifier);
    m_loginButton->setButtonType(VQX3LoginConfigurationButton::ButtonType::SignIn);
    m_loginButton->setGeometry((WindowWidth - 220) / 2, WindowHeight - 80, 220, 34);
    connect(m_loginButton, &QAbstractButton::clicked, this, &VQX3LogoutWindowController::performLogin);

    QPointer<VQX3LogoutWindowController> guard(this);
    m_userObserver = NotificationCenter::defaultCenter().addObserver(
        VQX3UserDetailsDidChangeNotification, [guard](const Notification&) {
            if (guard) {
                VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("userDetailsDidChange:"));
                guard->updateUserDetails();
            }
        });
    m_urlObserver = NotificationCenter::defaultCenter().addObserver(
        VQX3ProtocolHandlerDidAddURLToBufferNotification,
        guardedObserver(guard, &VQX3LogoutWindowController::protocolHandlerDidAddURLToBufferNotification));
    updateUserDetails();
}

VQX3LogoutWindowController::~VQX3LogoutWindowController() = default;

void VQX3LogoutWindowController::showWindow() {
    m_header->showMessage(QString());
    enableControls(true);
    if (!m_appeared) {
        m_appeared = true;
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            move(screen->availableGeometry().center() - rect().center());
        }
        if (m_delegate) {
            m_delegate->logoutWindowWillAppear();
        }
        setWindowOpacity(0.0);
        auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
        fade->setDuration(200);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    show();
    raise();
}

void VQX3LogoutWindowController::performLogin() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("performLogin"));
    if (!m_loginButtonHandler) {
        return;
    }
    enableControls(false);
    m_header->showLoadingMessage(
        VQX3LocalizedString("VQX3LoginConfigurationUtils.logoutWindowLoggingIn", "SIGNING IN"));
    const Handler handler = m_loginButtonHandler;
    handler();
}

void VQX3LogoutWindowController::showLogoutError(const Error& error) {
    m_header->showError(VQX3ErrorTranslator::descriptionForError(error));
}

void VQX3LogoutWindowController::showLoggingOutMessage() {
    enableControls(false);
    m_header->showLoadingMessage(
        VQX3LocalizedString("VQX3LoginConfigurationUtils.logoutWindowLoggingOut", "SIGNING OUT"));
}

void VQX3LogoutWindowController::showClearingDataMessage() {
    enableControls(false);
    m_header->showLoadingMessage(
        VQX3LocalizedString("VQX3LoginConfigurationUtils.logoutWindowClearingAllData", "CLEARING ALL DATA"));
}

void VQX3LogoutWindowController::enableControls(bool enable) {
    m_settingsButton->setEnabled(enable);
    m_loginButton->setEnabled(enable);
}

void VQX3LogoutWindowController::updateUserDetails() {
    const UserDetails details = m_delegate ? m_delegate->userDetails() : UserDetails();
    // No picture of the user leaves the round view empty.
    m_avatar->setImage(details.avatarImage);
    const QFontMetrics metrics(m_name->font());
    m_name->setText(metrics.elidedText(details.displayName, Qt::ElideRight, m_name->width()));
    m_name->setAccessibleName(details.displayName);
}

void VQX3LogoutWindowController::protocolHandlerDidAddURLToBufferNotification(const Notification& notification) {
    if (isMinimized()) {
        showNormal();
    }
    const QUrl url = notification.userInfo.value(VQX3ProtocolHandlerDidAddURLToBufferNotificationURLKKey).toUrl();
    const auto configuration = VQX3ConfigurationURLParser::parse(url);
    if (configuration && !configuration->configurationFileURL.isEmpty()) {
        const QString address = configuration->configurationFileURL;
        const bool reset = configuration->shouldReset;
        if (!VQX3LoginConfigurationUtils::isSecureLinkAddress(address)) {
            // Refused without a question; the controls keep their state.
            VQX3Log::error("[%@] Configuration link refused: its settings address is not https: %@", ClassName,
                           VQX3RichObjectsDescriptions::maskedURLString(QUrl(address)));
            m_header->showError(VQX3LoginConfigurationUtils::insecureLinkAddressMessage(address));
            return;
        }
        auto& environment = VQX3LoginConfigurationUtils::environment();
        environment.confirmLink(
            this,
            VQX3LocalizedString("VQX3LoginConfigurationUtils.link.configuration.title", "Use settings from a link?"),
            VQX3LocalizedString("VQX3LoginConfigurationUtils.link.configuration.message",
                                "A link asks to configure Vornu Lorimel with the settings from %@.")
                .replace(QStringLiteral("%@"), VQX3LoginConfigurationUtils::linkAddressForDisplay(address)),
            [address, reset](bool yes) {
                if (yes) {
                    VQX3LoginConfigurationUtils::environment().configureWithWebAddress(address, reset);
                }
            });
        return;
    }
    if (m_client && m_client->state() == VQXLClientState::Initial) {
        performLogin();
    }
}

void VQX3LogoutWindowController::closeEvent(QCloseEvent* event) {
    if (event->spontaneous() && m_delegate) {
        m_delegate->shutdownRequestedByLogoutWindowController();
    }
    QWidget::closeEvent(event);
}
