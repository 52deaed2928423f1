#include "VQX3ProxyCredentialsAlertView.h"

#include "VQX3AlertImages.h"

#include "Sources/ConfigurationUI/VQX3CredentialAlertCustomView.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3PlainButton.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>

namespace {

QColor proxyTheme(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(alpha);
    return color;
}

// The desktop's settings tool for the proxy, and its arguments; empty when none is installed.
QPair<QString, QStringList> proxySettingsCommand() {
    if (const QString gnome = QStandardPaths::findExecutable(QStringLiteral("gnome-control-center"));
        !gnome.isEmpty()) {
        return {gnome, {QStringLiteral("network")}};
    }
    if (const QString kde = QStandardPaths::findExecutable(QStringLiteral("systemsettings")); !kde.isEmpty()) {
        return {kde, {QStringLiteral("kcm_proxy")}};
    }
    return {};
}

} // namespace

VQX3ProxyCredentialsAlertView::VQX3ProxyCredentialsAlertView(const std::optional<Error>& error, const QString& server,
                                                             const QImage& emblemImage,
                                                             const QList<VQX3AlertButtonModel>& buttonModels,
                                                             VQX3CredentialAlertCustomView* customView,
                                                             ButtonHandler buttonHandler,
                                                             ButtonHandler mainButtonHandler, QWidget* parent)
    : VQX3AlertView(parent), m_error(error), m_server(server), m_models(buttonModels), m_emblemImage(emblemImage) {
    Content content;
    content.message = messageForError(error, server);
    if (!customView && error && (error->code() < 0 || error->code() > 3)) {
        // The error form without fields reports what went wrong.
        content.message = error->localizedDescription();
    }
    if (!emblemImage.isNull()) {
        content.animationImages = {emblemImage};
    }
    content.buttonModels = buttonModels;
    content.customView = customView;
    buildMainForm(content, std::move(buttonHandler));
    m_mainButtonHandler = std::move(mainButtonHandler);
}

VQX3ProxyCredentialsAlertView::~VQX3ProxyCredentialsAlertView() = default;

QString VQX3ProxyCredentialsAlertView::messageForError(const std::optional<Error>& error, const QString& server) {
    QString message =
        server.isEmpty()
            ? VQX3LocalizedString("VQX3ProxyCredentialMessage", "Please enter your proxy server credentials")
            : cocoaFormat(VQX3LocalizedString("VQX3ProxyCredentialForServerMessage",
                                              "Please enter your proxy server credentials for %@"),
                          server);
    if (!error) {
        return message;
    }
    switch (error->code()) {
    case 0:
        return VQX3LocalizedString("VQX3ProxyErrorUnknown", "An unknown proxy error occured");
    case 1:
        return VQX3LocalizedString("VQX3ProxyErrorInvalidCredentials",
                                   "Incorrect username or password for the proxy server.");
    case 2:
        return VQX3LocalizedString("VQX3ProxyErrorConnectionFailure",
                                   "Proxy server is not currently available. If the problem persists, please contact "
                                   "your support team.");
    case 3:
        return VQX3LocalizedString("VQX3ProxyErrorAuthenticationMethodNotSupported",
                                   "The proxy server sign in method is not supported. Please contact your support "
                                   "team.");
    default:
        return message;
    }
}

void VQX3ProxyCredentialsAlertView::setupMessageViewWithMessage(const QString& message, double /*topMargin*/) {
    auto* row = new QWidget(this);
    auto* stack = new QHBoxLayout(row);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_errorImageView = new VQX3ImageView(row);
    m_errorImageView->setScalesDown(false);
    m_errorImageView->setImage(VQX3AlertImages::imageNamed(QStringLiteral("alert-error-emblem")));
    stack->addWidget(m_errorImageView, 0, Qt::AlignTop);
    m_messageLabel = new QLabel(row);
    m_messageLabel->setObjectName(VQX3AutomationProxyCredentialsAlertMessageLabelIdentifier);
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setMaximumWidth(static_cast<int>(MessageMaximumWidth));
    m_messageLabel->setAccessibleDescription(
        VQX3LocalizedString("VQX3AlertView.message.accessibility", "Message Alert"));
    stack->addWidget(m_messageLabel, 1, Qt::AlignTop);
    m_infoButton = new VQX3HoverButton(row);
    m_infoButton->setObjectName(VQX3AutomationProxyCredentialsAlertInfoButtonIdentifier);
    const QImage info = VQX3ToolkitImages::imageNamed(QStringLiteral("login-info"));
    m_infoButton->setNormalImage(info);
    m_infoButton->setHoverImage(info);
    m_infoButton->setFixedSize(info.size().expandedTo(QSize(16, 16)));
    m_infoButton->setAccessibleName(
        VQX3LocalizedString("VQX3ProxyCredentialsAlertView.proxySettings", "Open the proxy settings"));
    connect(m_infoButton, &QAbstractButton::clicked, this, [] { openProxiesPreferencesPage(); });
    stack->addWidget(m_infoButton, 0, Qt::AlignTop);
    setPreviousView(appendCustomView(row, previousView(), RowMargin, RowMargin));
    setMessageLabel(m_messageLabel);
    updateMessageViewWithMessage(message);
}

void VQX3ProxyCredentialsAlertView::setupCustomViewWithView(QWidget* customView) {
    if (!customView) {
        return;
    }
    setPreviousView(appendCustomView(customView, previousView(), RowMargin, RowMargin));
    if (auto* credentials = qobject_cast<VQX3CredentialAlertCustomView*>(customView)) {
        m_credentialsView = credentials;
        credentials->updateTextFieldMinWidth(FieldMinimumWidth);
        updateCredentialInputFields();
    }
}

void VQX3ProxyCredentialsAlertView::setupButtonsViewWithButtons(const QList<VQX3AlertButtonModel>& models) {
    for (int i = 0; i < models.size(); ++i) {
        VQX3PlainButton* button = nullptr;
        if (models[i].mainButton) {
            button = appendMainButtonAfterView(previousView(), MainButtonTopMargin, models[i], i);
        } else {
            button = appendButtonAfterView(previousView(), 0, 0);
            styleButton(button, models[i], i);
            button->setNormalTitleColor(proxyTheme("VQX3BlueGray"));
            button->setHoverTitleColor(proxyTheme("VQX3BlueGray"));
            button->setHoverBackgroundColor(QColor(Qt::transparent));
            setPreviousView(button);
        }
        button->setTitleFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                            QStringLiteral("VQX3DefaultFontSize")));
        auto* opacity = new QGraphicsOpacityEffect(button);
        opacity->setOpacity(0.85);
        button->setGraphicsEffect(opacity);
        m_buttons.append(button);
    }
    finishColumn(models.isEmpty() ? 15 : 5);
}

VQX3PlainButton* VQX3ProxyCredentialsAlertView::appendMainButtonAfterView(QWidget* view, double topMargin,
                                                                          const VQX3AlertButtonModel& model,
                                                                          int index) {
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    auto* button = new VQX3PlainButton(row);
    styleButton(button, model, index);
    button->setFixedSize(MainButtonWidth, MainButtonHeight);
    button->setNormalBackgroundColor(proxyTheme("VQX3MidOrange"));
    button->setHoverBackgroundColor(withAlpha(proxyTheme("VQX3MidOrange"), 0.7));
    button->setDisabledBackgroundColor(proxyTheme("VQX3MidGray"));
    button->setNormalTitleColor(proxyTheme("VQX3White"));
    button->setHoverTitleColor(proxyTheme("VQX3White"));
    button->setDisabledTitleColor(proxyTheme("VQX3White"));
    button->setCornerRadius(MainButtonCornerRadius);
    QPointer<VQX3ProxyCredentialsAlertView> weak(this);
    button->setAction([weak, index](VQX3PlainButton*) {
        if (weak) {
            weak->buttonClicked(index);
        }
    });
    m_progressAnimationButton = button;
    setupProgressWithButton(button, row);
    appendCustomView(row, view, topMargin, 0);
    setPreviousView(row);
    return button;
}

QList<QImage> VQX3ProxyCredentialsAlertView::progressAnimationImages() {
    QList<QImage> images;
    for (const char* name : {"login-spin", "login-spin1", "login-spin2", "login-spin3", "login-spin4", "login-spin5",
                             "login-spin6", "login-spin7"}) {
        images.append(VQX3ToolkitImages::imageNamed(QString::fromLatin1(name)));
    }
    return images;
}

void VQX3ProxyCredentialsAlertView::setupProgressWithButton(VQX3PlainButton* button, QWidget* row) {
    const QList<QImage> images = progressAnimationImages();
    m_progressAnimationView = new VQX3ImageView(row);
    m_progressAnimationView->setObjectName(VQX3AutomationProxyCredentialsAlertProgressViewIdentifier);
    m_progressAnimationView->setScalesDown(false);
    m_progressAnimationView->setImage(images.value(0));
    const QSize spinner = images.value(0).size().expandedTo(QSize(16, 16));
    m_progressAnimationView->setFixedSize(spinner);
    m_progressAnimationView->setVisible(false);
    // The spinner stands 5 points before the button, which stays centred: the same room
    // is kept free on the other side.
    auto* line = static_cast<QHBoxLayout*>(row->layout());
    line->addStretch(1);
    line->addWidget(m_progressAnimationView, 0, Qt::AlignVCenter);
    line->addSpacing(5);
    line->addWidget(button, 0, Qt::AlignVCenter);
    line->addSpacing(5 + spinner.width());
    line->addStretch(1);
    QPointer<VQX3ProxyCredentialsAlertView> weak(this);
    m_rotationTimer = VQX3Timer::scheduledTimerWithTimeInterval(SpinnerInterval, true, [weak, images] {
        if (!weak || !weak->m_progressAnimationView) {
            return;
        }
        weak->m_progressFrame = (weak->m_progressFrame + 1) % images.size();
        weak->m_progressAnimationView->setImage(images.value(weak->m_progressFrame));
    });
}

void VQX3ProxyCredentialsAlertView::updateMessageViewWithMessage(const QString& message) {
    const bool hasError = m_error.has_value();
    if (m_errorImageView) {
        m_errorImageView->setVisible(hasError && m_error->code() != 3);
    }
    if (m_messageLabel) {
        m_messageLabel->setText(message.isNull() ? QStringLiteral("") : message);
        QPalette palette = m_messageLabel->palette();
        palette.setColor(QPalette::WindowText, proxyTheme(hasError ? "VQX3PresenceRed" : "VQX3BlueGray"));
        m_messageLabel->setPalette(palette);
    }
    if (m_infoButton) {
        m_infoButton->setVisible(hasError && m_error->code() == 2 && canOpenProxiesPreferencesPage());
    }
}

void VQX3ProxyCredentialsAlertView::updateCredentialInputFields() {
    if (!m_credentialsView) {
        return;
    }
    const bool invalid = m_error && m_error->code() == 1;
    const QColor fill = proxyTheme(invalid ? "VQX3ProxyCredentialsErrorFill" : "VQX3White");
    const QColor border = proxyTheme(invalid ? "VQX3ProxyCredentialsErrorBorder" : "VQX3LightGray");
    for (QLineEdit* field : {m_credentialsView->usernameTextField(), m_credentialsView->passwordTextField()}) {
        if (field) {
            field->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; border: none; }").arg(fill.name()));
        }
    }
    for (QWidget* container :
         {m_credentialsView->usernameContainerView(), m_credentialsView->passwordContainerView()}) {
        if (container) {
            container->setAttribute(Qt::WA_StyledBackground, true);
            // The field and its clear button set their own borders.
            container->setStyleSheet(
                QStringLiteral("background-color: %1; border: 1px solid %2;").arg(fill.name(), border.name()));
        }
    }
}

void VQX3ProxyCredentialsAlertView::updateWithError(const std::optional<Error>& error) {
    m_error = error;
    updateMessageViewWithMessage(messageForError(error, m_server));
    updateCredentialInputFields();
    setProgressState(false);
}

void VQX3ProxyCredentialsAlertView::setProgressState(bool on) {
    m_inProgress = on;
    if (m_progressAnimationView) {
        m_progressAnimationView->setVisible(on);
    }
    if (m_progressAnimationButton) {
        m_progressAnimationButton->setDisabledBackgroundColor(on ? withAlpha(proxyTheme("VQX3MidOrange"), 0.7)
                                                                 : proxyTheme("VQX3MidGray"));
        m_progressAnimationButton->setTitle(on ? VQX3LocalizedString("VQX3SigningIn", "Signing in...")
                                               : VQX3LocalizedString("VQX3SignIn", "Sign in").toUpper());
    }
    for (VQX3PlainButton* button : m_buttons) {
        button->setEnabled(!on);
    }
    if (m_credentialsView) {
        for (QLineEdit* field : {m_credentialsView->usernameTextField(), m_credentialsView->passwordTextField()}) {
            if (field) {
                field->setEnabled(!on);
            }
        }
    }
}

void VQX3ProxyCredentialsAlertView::buttonClicked(int tag) {
    if (tag >= 0 && tag < m_models.size() && m_models[tag].mainButton) {
        mainButtonClicked(tag);
        return;
    }
    VQX3AlertView::buttonClicked(tag);
}

void VQX3ProxyCredentialsAlertView::mainButtonClicked(int tag) {
    if (!m_mainButtonHandler) {
        VQX3AlertView::buttonClicked(tag);
        return;
    }
    setProgressState(true);
    auto handler = m_mainButtonHandler;
    handler(tag);
}

bool VQX3ProxyCredentialsAlertView::canOpenProxiesPreferencesPage() { return !proxySettingsCommand().first.isEmpty(); }

bool VQX3ProxyCredentialsAlertView::openProxiesPreferencesPage() {
    const auto [program, arguments] = proxySettingsCommand();
    return !program.isEmpty() && QProcess::startDetached(program, arguments);
}
