#pragma once

#include "Sources/Core/VQX3AlertButtonModel.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Error;

// The emblem of an alert: Error and Caution show the error emblem, None (and any
// other number) shows none.
enum class VQX3AlertImageType : int { Error = 0, Caution = 1, None = 999 };

// An open progress alert. Closing it reports 999, which the alert's completion handler
// never receives; one without Cancel also closes when it is released.
class VQX3ProgressAlert {
public:
    virtual ~VQX3ProgressAlert() = default;
    // False when no alert is held or it had already closed.
    virtual bool closeAlert() = 0;
};

// The in-window alerts as the engines ask for them: texts and buttons, the window
// they prefer, and the pressed button's index through the handler. The alerts'
// library installs the one that shows them (VQX3NotificationsInstall); until then an
// alert shows nothing and its handler hears 2147483647, as for an alert that found no
// window. Main thread only.
class VQX3AlertService {
public:
    using ButtonHandler = std::function<void(qint64 index)>;
    // With a "Don't show again" box: the pressed button and whether the box was ticked.
    using DontShowAgainHandler = std::function<void(qint64 index, bool dontShowAgain)>;
    // The answer of an alert that never showed.
    static constexpr qint64 NotShownIndex = 2147483647;

    virtual ~VQX3AlertService() = default;

    // The installed service, or the one that shows nothing.
    static VQX3AlertService& shared();
    // Held until the shared instances are reset.
    static void setShared(std::shared_ptr<VQX3AlertService> service);
    static bool isInstalled();

    // "OK", "Dismiss" and "Cancel" in the user's language.
    static QString titleForButtonType(VQX3AlertButtonType type);

    virtual void handleError(const Error& error, const QString& preferredWindowIdentifier,
                             ButtonHandler buttonHandler) = 0;
    void handleError(const Error& error, ButtonHandler buttonHandler = {}) {
        handleError(error, QString(), std::move(buttonHandler));
    }

    // One button ("OK") and no emblem.
    virtual void showAlertWithTitle(const QString& title, const QString& message = QString(),
                                    const QString& preferredWindowIdentifier = QString(),
                                    ButtonHandler buttonHandler = {}) = 0;
    virtual void showAlertWithTitle(const QString& title, const QString& message, const QStringList& buttonNames,
                                    const QString& preferredWindowIdentifier, const QString& emblemImage,
                                    ButtonHandler buttonHandler) = 0;
    virtual void showAlertWithTitle(const QString& title, const QString& message, const QStringList& buttonNames,
                                    const QString& preferredWindowIdentifier, const QString& emblemImage,
                                    DontShowAgainHandler dontShowAgainCheckboxHandler, ButtonHandler buttonHandler) = 0;
    virtual void showAlertWithTitle(const QString& title, const QString& message,
                                    const QList<VQX3AlertButtonModel>& buttonModels,
                                    const QString& preferredWindowIdentifier, const QString& emblemImage,
                                    ButtonHandler buttonHandler) = 0;
    // Over the conference window of the call.
    virtual void showAlertWithTitle(const QString& title, const QString& message, qint64 forConferenceWithId) = 0;
    virtual void showAlertWithMessage(const QString& message, VQX3AlertImageType alertImageType,
                                      const QStringList& buttonNames, const QString& preferredWindowIdentifier,
                                      ButtonHandler buttonHandler) = 0;
    // The alert window takes the frame (global coordinates); an empty alert identifier
    // keeps the alert's own.
    virtual void showAlertWithMessage(const QString& message, VQX3AlertImageType alertImageType,
                                      const QStringList& buttonNames, const QString& preferredWindowIdentifier,
                                      const QRect& frame, const QString& alertIdentifier,
                                      ButtonHandler buttonHandler) = 0;

    // Null when nothing shows it.
    virtual std::shared_ptr<VQX3ProgressAlert> showProgressAlertWithTitle(const QString& title, const QString& message,
                                                                          bool showCancelButton,
                                                                          const QString& preferredWindowIdentifier,
                                                                          ButtonHandler completionHandler) = 0;
    std::shared_ptr<VQX3ProgressAlert>
    showProgressAlertWithTitle(const QString& title, const QString& message, bool showCancelButton,
                               const QString& preferredWindowIdentifier = QString()) {
        return showProgressAlertWithTitle(title, message, showCancelButton, preferredWindowIdentifier, {});
    }

    // The ready-made alerts the engines raise.
    virtual void showEndCallWithOptionsWithPreferredWindowIdentifier(const QString& preferredWindowIdentifier,
                                                                     ButtonHandler buttonHandler) = 0;
    virtual void showHIDDeviceLockedAlert() = 0;
    // Closes the open alert that shows this message, if there is one.
    virtual void closeAlertForMessage(const QString&) {}
};

// Shows nothing: every handler hears that its alert never showed. The service in use
// while none is installed; a test derives to see what would be shown.
class VQX3NoAlertService : public VQX3AlertService {
public:
    inline static const QString ClassName = QStringLiteral("VQX3AlertService");

    using VQX3AlertService::handleError;
    using VQX3AlertService::showAlertWithMessage;
    using VQX3AlertService::showAlertWithTitle;
    using VQX3AlertService::showProgressAlertWithTitle;

    void handleError(const Error& error, const QString& preferredWindowIdentifier,
                     ButtonHandler buttonHandler) override;
    void showAlertWithTitle(const QString& title, const QString& message, const QString& preferredWindowIdentifier,
                            ButtonHandler buttonHandler) override;
    void showAlertWithTitle(const QString& title, const QString& message, const QStringList& buttonNames,
                            const QString& preferredWindowIdentifier, const QString& emblemImage,
                            ButtonHandler buttonHandler) override;
    void showAlertWithTitle(const QString& title, const QString& message, const QStringList& buttonNames,
                            const QString& preferredWindowIdentifier, const QString& emblemImage,
                            DontShowAgainHandler dontShowAgainCheckboxHandler, ButtonHandler buttonHandler) override;
    void showAlertWithTitle(const QString& title, const QString& message,
                            const QList<VQX3AlertButtonModel>& buttonModels, const QString& preferredWindowIdentifier,
                            const QString& emblemImage, ButtonHandler buttonHandler) override;
    void showAlertWithTitle(const QString& title, const QString& message, qint64 forConferenceWithId) override;
    void showAlertWithMessage(const QString& message, VQX3AlertImageType alertImageType, const QStringList& buttonNames,
                              const QString& preferredWindowIdentifier, ButtonHandler buttonHandler) override;
    void showAlertWithMessage(const QString& message, VQX3AlertImageType alertImageType, const QStringList& buttonNames,
                              const QString& preferredWindowIdentifier, const QRect& frame,
                              const QString& alertIdentifier, ButtonHandler buttonHandler) override;
    std::shared_ptr<VQX3ProgressAlert> showProgressAlertWithTitle(const QString& title, const QString& message,
                                                                  bool showCancelButton,
                                                                  const QString& preferredWindowIdentifier,
                                                                  ButtonHandler completionHandler) override;
    void showEndCallWithOptionsWithPreferredWindowIdentifier(const QString& preferredWindowIdentifier,
                                                             ButtonHandler buttonHandler) override;
    void showHIDDeviceLockedAlert() override;

private:
    static void notShown(ButtonHandler buttonHandler);
};
