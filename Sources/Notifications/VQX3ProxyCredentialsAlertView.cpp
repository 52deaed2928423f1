#include "VQX3ProxyCredentialsAlertView.h"

#include "Sources/ConfigurationUI/VQX3CredentialAlertCustomView.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3PlainButton.h"

#include <QLabel>

VQX3ProxyCredentialsAlertView::VQX3ProxyCredentialsAlertView(const std::optional<Error>& error, const QString& server,
                                                             const QImage& emblemImage,
                                                             const QList<VQX3AlertButtonModel>& buttonModels,
                                                             VQX3CredentialAlertCustomView* customView,
                                                             ButtonHandler buttonHandler,
                                                             ButtonHandler mainButtonHandler, QWidget* parent)
    : VQX3AlertView(parent), m_error(error), m_server(server), m_models(buttonModels), m_fields(customView),
      m_mainButtonHandler(std::move(mainButtonHandler)) {
    Content content;
    content.message = messageForError(error, server);
    if (!emblemImage.isNull()) {
        content.animationImages = {emblemImage};
    }
    content.buttonModels = buttonModels;
    content.customView = customView;
    buildMainForm(content, std::move(buttonHandler));
    if (m_fields) {
        m_fields->setShowsError(error && error->code() == 1);
    }
}

QString VQX3ProxyCredentialsAlertView::messageForError(const std::optional<Error>& error, const QString& server) {
    const bool named = !server.isEmpty();
    if (!error) {
        return named ? cocoaFormat(VQX3LocalizedString("VQX3ProxyCredentialsAlertView.credentialsRequiredMessage",
                                                       "The proxy server %@ requires a username and password."),
                                   server)
                     : VQX3LocalizedString("VQX3ProxyCredentialsAlertView.credentialsRequiredNoServerMessage",
                                           "The proxy server requires a username and password.");
    }
    if (error->code() == 1) {
        return named ? cocoaFormat(VQX3LocalizedString("VQX3ProxyCredentialsAlertView.invalidCredentialsMessage",
                                                       "Invalid username or password for the proxy server %@."),
                                   server)
                     : VQX3LocalizedString("VQX3ProxyCredentialsAlertView.invalidCredentialsNoServerMessage",
                                           "Invalid username or password for the proxy server.");
    }
    if (error->code() == 2) {
        return named ? cocoaFormat(VQX3LocalizedString("VQX3ProxyCredentialsAlertView.connectionFailedMessage",
                                                       "Could not sign in to the proxy server %@."),
                                   server)
                     : VQX3LocalizedString("VQX3ProxyCredentialsAlertView.connectionFailedNoServerMessage",
                                           "Could not sign in to the proxy server.");
    }
    return error->localizedDescription();
}

void VQX3ProxyCredentialsAlertView::setupButtonsViewWithButtons(const QList<VQX3AlertButtonModel>& models) {
    // The main button stands apart, filled, under the fields.
    for (int i = 0; i < models.size(); ++i) {
        if (!models[i].mainButton) {
            continue;
        }
        VQX3PlainButton* main = appendButtonAfterView(previousView(), SideMargin, TopMargin);
        styleButton(main, models[i], i);
        main->setNormalBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
        main->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
        m_buttons.append(main);
        setPreviousView(main);
    }
    bool line = false;
    for (int i = 0; i < models.size(); ++i) {
        if (models[i].mainButton) {
            continue;
        }
        if (!line) {
            setPreviousView(appendLineViewAfterView(previousView(), 0, TopMargin));
            line = true;
        }
        VQX3PlainButton* button = appendButtonAfterView(previousView(), 0, 0);
        styleButton(button, models[i], i);
        m_buttons.append(button);
        setPreviousView(button);
    }
    finishColumn(line ? 0 : TopMargin);
}

void VQX3ProxyCredentialsAlertView::buttonClicked(int tag) {
    if (tag >= 0 && tag < m_models.size() && m_models[tag].mainButton) {
        m_inProgress = true;
        if (messageLabel()) {
            messageLabel()->setText(
                VQX3LocalizedString("VQX3ProxyCredentialsAlertView.signingInMessage", "Signing in..."));
        }
        if (auto handler = m_mainButtonHandler) {
            handler(tag);
        }
        return;
    }
    VQX3AlertView::buttonClicked(tag);
}

void VQX3ProxyCredentialsAlertView::updateWithError(const std::optional<Error>& error) {
    m_error = error;
    m_inProgress = false;
    if (messageLabel()) {
        messageLabel()->setText(messageForError(error, m_server));
    }
    if (m_fields) {
        m_fields->setShowsError(error && error->code() == 1);
    }
}
