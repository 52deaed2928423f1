#pragma once

#include "VQX3AlertView.h"

#include "Platform/Foundation/Error.h"

#include <optional>

class VQX3CredentialAlertCustomView;

// The proxy sign-in panel: the message follows the error and the proxy server, the
// model marked as main button is drawn apart above the others, and its press puts the
// panel into its progress state and goes to the main-button handler without ending
// the alert. The other buttons behave as in the plain panel.
class VQX3ProxyCredentialsAlertView : public VQX3AlertView {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ProxyCredentialsAlertView");

    VQX3ProxyCredentialsAlertView(const std::optional<Error>& error, const QString& server, const QImage& emblemImage,
                                  const QList<VQX3AlertButtonModel>& buttonModels,
                                  VQX3CredentialAlertCustomView* customView, ButtonHandler buttonHandler,
                                  ButtonHandler mainButtonHandler, QWidget* parent = nullptr);

    // The message for an error (none: credentials are asked for the first time).
    static QString messageForError(const std::optional<Error>& error, const QString& server);
    // Takes the new error: new message, error colours for code 1, progress ended.
    void updateWithError(const std::optional<Error>& error);
    bool isInProgress() const { return m_inProgress; }
    void buttonClicked(int tag) override;

protected:
    void setupButtonsViewWithButtons(const QList<VQX3AlertButtonModel>& models) override;

private:
    std::optional<Error> m_error;
    QString m_server;
    QList<VQX3AlertButtonModel> m_models;
    VQX3CredentialAlertCustomView* m_fields = nullptr;
    ButtonHandler m_mainButtonHandler;
    bool m_inProgress = false;
};
