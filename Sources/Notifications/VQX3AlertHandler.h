#pragma once

#include "VQX3Alert.h"
#include "VQX3ReadyMadeAlerts.h"
#include "Sources/Core/VQX3AlertService.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Error;
class QWidget;
class ScheduledTimer;

// The handle of an open progress alert. Closing through the handle reports 999, which
// the alert's completion handler never receives. A handle of an alert without Cancel
// closes the alert when it is released.
class VQX3ProgressAlertHandle : public VQX3ProgressAlert {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ProgressAlertHandle");
    VQX3ProgressAlertHandle() = default;
    VQX3ProgressAlertHandle(std::shared_ptr<VQX3Alert> alert, bool alertHasCancelButton);
    ~VQX3ProgressAlertHandle() override;
    VQX3ProgressAlertHandle(const VQX3ProgressAlertHandle&) = delete;
    VQX3ProgressAlertHandle& operator=(const VQX3ProgressAlertHandle&) = delete;

    // False when no alert is held or it had already closed.
    bool closeAlert() override;
    std::shared_ptr<VQX3Alert> alert() const { return m_alert; }
    bool alertHasCancelButton() const { return m_hasCancel; }

private:
    std::shared_ptr<VQX3Alert> m_alert;
    bool m_hasCancel = false;
};

// What the host search knows of one window, in the platform's order.
struct VQX3AlertHostCandidate {
    QString identifier;
    bool visible = false;
    double alpha = 1.0;
    // Set for conference windows only.
    std::optional<qint64> conferenceCallId;
};

// The process-wide service for in-window alerts: picks the host window, lays the
// alert over it, dims it, and hands the pressed button's index to the caller's
// handler. An alert for which no host window can be found waits for one (tried
// again 0.5 s apart); when none turns up it is closed with 2147483647, so its caller
// always hears back. Main thread only.
class VQX3AlertHandler : public VQX3AlertDelegate, public std::enable_shared_from_this<VQX3AlertHandler> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3AlertHandler");
    using ButtonHandler = VQX3Alert::ButtonHandler;
    using AlertPtr = std::shared_ptr<VQX3Alert>;
    using HandlePtr = std::shared_ptr<VQX3ProgressAlertHandle>;
    static constexpr int MaximumRetryAttempts = 2;
    static constexpr double RetryDelay = 0.5;

    VQX3AlertHandler();
    ~VQX3AlertHandler() override;

    static VQX3AlertHandler& sharedInstance();

    QStringList alertWindowsIdentifiers() const { return m_alertWindowsIdentifiers; }

    void handleError(const Error& error, ButtonHandler buttonHandler = {});
    void handleError(const Error& error, const QString& preferredWindowIdentifier, ButtonHandler buttonHandler);

    AlertPtr showAlertWithTitle(const QString& title, const QString& message = QString(),
                                const QString& preferredWindowIdentifier = QString(), ButtonHandler buttonHandler = {});
    AlertPtr showAlertWithTitle(const QString& title, const QString& message, const QStringList& buttonNames,
                                const QString& preferredWindowIdentifier, const QString& emblemImage,
                                ButtonHandler buttonHandler);
    AlertPtr showAlertWithTitle(const QString& title, const QString& message, const QStringList& buttonNames,
                                const QString& preferredWindowIdentifier, const QString& emblemImage,
                                VQX3Alert::DontShowAgainHandler dontShowAgainCheckboxHandler,
                                ButtonHandler buttonHandler);
    AlertPtr showAlertWithTitle(const QString& title, const QString& message,
                                const QList<VQX3AlertButtonModel>& buttonModels,
                                const QString& preferredWindowIdentifier, const QString& emblemImage,
                                ButtonHandler buttonHandler);
    AlertPtr showAlertWithTitle(const QString& title, const QString& message, const QStringList& buttonNames,
                                const QString& preferredWindowIdentifier, const QString& emblemImage,
                                double cornerRadius, ButtonHandler buttonHandler);
    AlertPtr showAlertWithTitle(const QString& title, const QString& message,
                                const QList<VQX3AlertButtonModel>& buttonModels,
                                const QString& preferredWindowIdentifier, const QString& emblemImage,
                                VQX3Alert::DontShowAgainHandler dontShowAgainCheckboxHandler,
                                ButtonHandler buttonHandler);
    AlertPtr showAlertWithTitle(const QString& title, const QString& message,
                                const QList<VQX3AlertButtonModel>& buttonModels,
                                const QString& preferredWindowIdentifier, const QString& emblemImage,
                                double cornerRadius, ButtonHandler buttonHandler);
    AlertPtr showAlertWithTitle(const QString& title, const QString& message, qint64 forConferenceWithId);
    // The width form: the alert window is at least that wide; an absent message is empty.
    AlertPtr showAlertWithTitle(const QString& title, const QString& message, VQX3AlertImageType alertImageType,
                                const QList<VQX3AlertButtonModel>& buttonModels,
                                const QString& preferredWindowIdentifier, double width, const QString& alertIdentifier,
                                ButtonHandler buttonHandler);
    // The frame form: the alert window takes the frame (global coordinates).
    AlertPtr showAlertWithMessage(const QString& message, VQX3AlertImageType alertImageType,
                                  const QStringList& buttonNames, const QString& preferredWindowIdentifier,
                                  const QRect& frame, const QString& alertIdentifier, ButtonHandler buttonHandler);
    AlertPtr showAlertWithMessage(const QString& message, VQX3AlertImageType alertImageType,
                                  const QList<VQX3AlertButtonModel>& buttonModels,
                                  const QString& preferredWindowIdentifier, const QRect& frame,
                                  const QString& alertIdentifier, ButtonHandler buttonHandler);
    AlertPtr showAlertWithMessage(const QString& message, VQX3AlertImageType alertImageType,
                                  VQX3AlertButtonType alertButtonType, ButtonHandler buttonHandler = {});
    AlertPtr showAlertWithMessage(const QString& message, VQX3AlertImageType alertImageType,
                                  const QList<VQX3AlertButtonType>& buttonTypeList,
                                  const QString& preferredWindowIdentifier, ButtonHandler buttonHandler);
    AlertPtr showAlertWithMessage(const QString& message, VQX3AlertImageType alertImageType,
                                  const QStringList& buttonNames, const QString& preferredWindowIdentifier,
                                  ButtonHandler buttonHandler);

    HandlePtr showProgressAlertWithShadeOnWindow(const QString& identifier);
    HandlePtr showProgressAlertWithTitle(const QString& title, const QString& message, bool showCancelButton,
                                         const QString& preferredWindowIdentifier = QString(),
                                         ButtonHandler completionHandler = {});
    // The full form; an empty colour key leaves the panel clear.
    HandlePtr showProgressAlertWithTitle(const QString& title, const QString& message, bool showCancelButton,
                                         const QString& preferredWindowIdentifier,
                                         const QString& alertBackgroundColorKey,
                                         const QStringList& progressAnimationImages,
                                         double progressAnimationTickInterval, ButtonHandler completionHandler);
    static QString progressAlertDefaultBackgroundColorKey() { return QStringLiteral("VQX3AlertBackgroundColor"); }
    static QStringList progressAlertDefaultAnimationImages();
    static double progressAlertDefaultAnimationTickInterval() { return 0.18; }

    // The host search. True when the alert is on screen now; false when it waits
    // for a host (or was closed because none turned up).
    bool showAlert(const AlertPtr& alert, const QString& preferredWindowIdentifier);
    bool showAlert(const AlertPtr& alert, const QString& preferredWindowIdentifier, bool changeParentWindow,
                   std::optional<qint64> conferenceId);
    static bool windowMatchesIdentifier(const QWidget* window, const QString& identifier,
                                        std::optional<qint64> conferenceId);
    // The host among the candidates (their index), or -1: the preferred identifier,
    // then the window with main status, then the fallback order. oldHost is the
    // closing host of a restore (never chosen again), -1 otherwise.
    static int hostWindowIndex(const QList<VQX3AlertHostCandidate>& windows, int mainWindow,
                               const QString& preferredIdentifier, std::optional<qint64> conferenceId, int oldHost,
                               const QStringList& fallbackOrder);

    void closeAllAlerts();
    void closeAlertForMessage(const QString& message);
    void closeAlertsForPreferredIdentifier(const QString& identifier);
    // Alerts shown and not yet released or forgotten.
    QList<AlertPtr> openAlerts() const;
    // Alerts that wait for a host window.
    int pendingAlertCount() const;

    // Glued alerts: the headset alert over the device popover's anchor window.
    // The popover of the first glued alert shown on the window, or none.
    QWidget* windowGluedToWindowByHIDAlert(const QWidget* window) const;
    void addGluedAlert(const AlertPtr& alert);
    void removeGluedAlert(const AlertPtr& alert);
    void notifyWindow(QWidget* window, bool lockedStatusChanged);
    QList<AlertPtr> gluedAlerts() const { return m_gluedAlerts; }

    static QString titleForButtonType(VQX3AlertButtonType type);
    static QString buttonTitleForButtonType(VQX3AlertButtonType type) { return titleForButtonType(type); }
    static QString emblemForImageType(VQX3AlertImageType type);
    static QImage imageForAlertType(VQX3AlertImageType type);
    static QColor progressAlertDefaultBackgroundColor();

    // The ready-made alerts (texts and handling in VQX3ReadyMadeAlerts).
    AlertPtr showCredentialAlertWithTitle(const QString& title, const QString& message, bool retrying,
                                          const QString& completeButtonTitle, const QString& cancelButtonTitle,
                                          const QString& username, const QString& password,
                                          const QString& preferredWindowIdentifier,
                                          VQX3Alert::DontShowAgainHandler dontShowAgainCheckboxHandler,
                                          VQX3ReadyMadeAlerts::CredentialCompletionHandler completionHandler);
    AlertPtr showProxyCredentialAlertWithUsername(const QString& username, const QString& password,
                                                  const QString& server, const std::optional<Error>& error,
                                                  const QString& preferredWindowIdentifier,
                                                  VQX3ReadyMadeAlerts::CredentialCompletionHandler completionHandler);
    AlertPtr showProxyCredentialError(const Error& error, const QString& preferredWindowIdentifier,
                                      ButtonHandler buttonHandler);
    static QString buttonTitleForProxyError(const std::optional<Error>& error);
    // The dial-in button is shown only with a dial-in handler; the switch button runs
    // switchToComputer.
    void showAlertVerdakSeeDialinInfoHandler(std::function<void()> dialInHandler);
    // What switching back to computer mode asks of the call engine, which installs it.
    class CallingMode {
    public:
        virtual ~CallingMode() = default;
        // Calls being set up included.
        virtual int numberOfCallsIncludingPreparativeCalls() = 0;
        virtual QString tooltipForActiveCalls() = 0;
        virtual bool isOtherPhoneActivated() = 0;
        virtual void deactivateOtherPhoneMode() = 0;
        virtual bool isSharedControlEnabled() = 0;
        virtual void disableSharedControl() = 0;
    };
    void setCallingMode(std::shared_ptr<CallingMode> mode) { m_callingMode = std::move(mode); }
    // With calls only tells the user why not; otherwise leaves other-phone mode, or else
    // desk-phone control.
    void switchToComputer();
    void showEndConferenceAlertWithPreferredWindowIdentifier(const QString& preferredWindowIdentifier,
                                                             const QString& remoteDisplayName,
                                                             ButtonHandler buttonHandler);
    void showEndCallWithOptionsWithPreferredWindowIdentifier(const QString& preferredWindowIdentifier,
                                                             ButtonHandler buttonHandler);
    void showSignoutAlertWithPreferredWindowIdentifier(const QString& preferredWindowIdentifier, bool signoutRequired,
                                                       bool resetRequired, bool hasActiveCalls,
                                                       ButtonHandler buttonHandler);
    static QString titleForSignoutAlertSignoutRequired(bool signoutRequired, bool resetRequired);
    static QString messageForSignoutAlertSignoutRequired(bool signoutRequired, bool resetRequired, bool hasActiveCalls);
    AlertPtr showStagingViewAlertWithTitle(const QString& title, const QString& topMessage,
                                           const QString& bottomMessage, const QString& scrollViewText,
                                           ButtonHandler buttonHandler);
    void showAlertForConvertingUsers(const QList<VQX3ReadyMadeAlerts::ContactName>& contacts, const QString& message,
                                     bool firstNameFirst, ButtonHandler buttonHandler);
    AlertPtr showHIDDeviceLockedAlert();

    void alertWillAppear(VQX3Alert& alert) override;
    void alertDidDisappear(VQX3Alert& alert) override;
    void alertParentWindowWillClose(const AlertPtr& alert) override;
    void requestShadeViewForAlert(VQX3Alert& alert);
    void discardShadeViewForAlert(VQX3Alert& alert);

private:
    // What the show forms ask for: the alert's content and looks, and where it goes.
    // The forms give the content and add the looks they take.
    struct Presentation {
        Presentation(QString title, QString message, QString emblem, QList<VQX3AlertButtonModel> buttonModels,
                     ButtonHandler buttonHandler, QString preferredWindowIdentifier)
            : title(std::move(title)), message(std::move(message)), emblem(std::move(emblem)),
              buttonModels(std::move(buttonModels)), buttonHandler(std::move(buttonHandler)),
              preferredWindowIdentifier(std::move(preferredWindowIdentifier)) {}
        QString title;
        QString message;
        QString emblem;
        QList<VQX3AlertButtonModel> buttonModels;
        ButtonHandler buttonHandler;
        QString preferredWindowIdentifier;
        VQX3Alert::DontShowAgainHandler dontShowAgain;
        std::optional<qint64> conferenceId;
        // Empty leaves the panel clear.
        QString backgroundColorKey = progressAlertDefaultBackgroundColorKey();
        std::optional<double> cornerRadius;
        std::optional<double> minimumWidth;
        std::optional<QRect> frame;
        // Empty keeps the alert's own identifier.
        QString alertIdentifier;
        QList<QImage> animationImages;
        double animationTickInterval = 0;
    };
    // Every show form ends here: builds the alert, hands it to the host search (which
    // presents it or lets it wait for a host) and returns it.
    AlertPtr present(Presentation presentation);
    void scheduleRetry(const AlertPtr& alert, const QString& preferredIdentifier);

    QStringList m_alertWindowsIdentifiers;
    QList<std::weak_ptr<VQX3Alert>> m_alertCollection;
    std::shared_ptr<CallingMode> m_callingMode;
    QList<AlertPtr> m_gluedAlerts;
    QList<QPointer<QWidget>> m_gluedAlertsShadedViews;
    struct Pending;
    QList<std::shared_ptr<Pending>> m_pending;
};
