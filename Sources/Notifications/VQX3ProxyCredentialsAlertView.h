#pragma once

#include "VQX3AlertView.h"

#include "Platform/Foundation/Error.h"

#include <QImage>
#include <QPointer>

#include <memory>
#include <optional>

inline const QString VQX3AutomationProxyCredentialsAlertMessageLabelIdentifier =
    QStringLiteral("VQX3AutomationProxyCredentialsAlertMessageLabelIdentifier");
inline const QString VQX3AutomationProxyCredentialsAlertInfoButtonIdentifier =
    QStringLiteral("VQX3AutomationProxyCredentialsAlertInfoButtonIdentifier");
inline const QString VQX3AutomationProxyCredentialsAlertProgressViewIdentifier =
    QStringLiteral("VQX3AutomationProxyCredentialsAlertProgressViewIdentifier");

class QLabel;
class VQX3CredentialAlertCustomView;
class VQX3HoverButton;
class VQX3ImageView;
class VQX3PlainButton;
class VQX3Timer;

// The proxy sign-in panel: a message row (error emblem, the message for the error and
// the proxy server, and a link to the system's proxy settings for a connection
// failure), the credential fields coloured for the error, a main button with a spinner
// beside it and the other buttons below. The main button puts the panel into its
// progress state and goes to the main-button handler without ending the alert.
class VQX3ProxyCredentialsAlertView : public VQX3AlertView {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ProxyCredentialsAlertView");
    static constexpr double RowMargin = 15.0;
    static constexpr double MessageMaximumWidth = 170.0;
    static constexpr double FieldMinimumWidth = 148.0;
    static constexpr double MainButtonTopMargin = 10.0;
    static constexpr int MainButtonWidth = 108;
    static constexpr int MainButtonHeight = 24;
    static constexpr double MainButtonCornerRadius = 12;
    static constexpr double SpinnerInterval = 0.18;

    VQX3ProxyCredentialsAlertView(const std::optional<Error>& error, const QString& server, const QImage& emblemImage,
                                  const QList<VQX3AlertButtonModel>& buttonModels,
                                  VQX3CredentialAlertCustomView* customView, ButtonHandler buttonHandler,
                                  ButtonHandler mainButtonHandler, QWidget* parent = nullptr);
    ~VQX3ProxyCredentialsAlertView() override;

    // The prompt (with the server when it has one), replaced by the text of error codes 0 to 3.
    static QString messageForError(const std::optional<Error>& error, const QString& server);
    // Takes the new error: new message, field colours, progress ended.
    void updateWithError(const std::optional<Error>& error);
    void setProgressState(bool on);
    bool isInProgress() const { return m_inProgress; }
    // The system's proxy settings; false when this desktop has no settings tool for them.
    static bool openProxiesPreferencesPage();
    static bool canOpenProxiesPreferencesPage();
    static QList<QImage> progressAnimationImages();
    // The main button's tag goes through mainButtonClicked, the others as in the plain panel.
    void buttonClicked(int tag) override;

    VQX3ImageView* errorImageView() const { return m_errorImageView; }
    QLabel* proxyMessageLabel() const { return m_messageLabel; }
    VQX3HoverButton* infoButton() const { return m_infoButton; }
    VQX3CredentialAlertCustomView* credentialsView() const { return m_credentialsView; }
    VQX3PlainButton* progressAnimationButton() const { return m_progressAnimationButton; }
    VQX3ImageView* progressAnimationView() const { return m_progressAnimationView; }

protected:
    void setupMessageViewWithMessage(const QString& message, double topMargin) override;
    void setupCustomViewWithView(QWidget* customView) override;
    void setupButtonsViewWithButtons(const QList<VQX3AlertButtonModel>& models) override;

private:
    VQX3PlainButton* appendMainButtonAfterView(QWidget* view, double topMargin, const VQX3AlertButtonModel& model,
                                               int index);
    void setupProgressWithButton(VQX3PlainButton* button, QWidget* row);
    void updateMessageViewWithMessage(const QString& message);
    void updateCredentialInputFields();
    void mainButtonClicked(int tag);

    std::optional<Error> m_error;
    QString m_server;
    QList<VQX3AlertButtonModel> m_models;
    QImage m_emblemImage;
    ButtonHandler m_mainButtonHandler;
    QPointer<VQX3ImageView> m_errorImageView;
    QPointer<QLabel> m_messageLabel;
    QPointer<VQX3HoverButton> m_infoButton;
    QPointer<VQX3CredentialAlertCustomView> m_credentialsView;
    QPointer<VQX3PlainButton> m_progressAnimationButton;
    QPointer<VQX3ImageView> m_progressAnimationView;
    std::unique_ptr<VQX3Timer> m_rotationTimer;
    int m_progressFrame = 0;
    bool m_inProgress = false;
};
