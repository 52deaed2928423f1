#include "VQX3NotificationsInstall.h"

#include "VQX3AlertHandler.h"

#include "Sources/Core/VQX3AlertService.h"

#include <memory>
#include <utility>

namespace {

// The engines' alerts, shown by the alert handler of the moment.
class VQX3AlertHandlerService : public VQX3AlertService {
public:
    void handleError(const Error& error, const QString& preferredWindowIdentifier,
                     ButtonHandler buttonHandler) override {
        handler().handleError(error, preferredWindowIdentifier, std::move(buttonHandler));
    }
    void showAlertWithTitle(const QString& title, const QString& message, const QString& preferredWindowIdentifier,
                            ButtonHandler buttonHandler) override {
        handler().showAlertWithTitle(title, message, preferredWindowIdentifier, std::move(buttonHandler));
    }
    void showAlertWithTitle(const QString& title, const QString& message, const QStringList& buttonNames,
                            const QString& preferredWindowIdentifier, const QString& emblemImage,
                            ButtonHandler buttonHandler) override {
        handler().showAlertWithTitle(title, message, buttonNames, preferredWindowIdentifier, emblemImage,
                                     std::move(buttonHandler));
    }
    void showAlertWithTitle(const QString& title, const QString& message, const QStringList& buttonNames,
                            const QString& preferredWindowIdentifier, const QString& emblemImage,
                            DontShowAgainHandler dontShowAgainCheckboxHandler, ButtonHandler buttonHandler) override {
        handler().showAlertWithTitle(title, message, buttonNames, preferredWindowIdentifier, emblemImage,
                                     std::move(dontShowAgainCheckboxHandler), std::move(buttonHandler));
    }
    void showAlertWithTitle(const QString& title, const QString& message,
                            const QList<VQX3AlertButtonModel>& buttonModels, const QString& preferredWindowIdentifier,
                            const QString& emblemImage, ButtonHandler buttonHandler) override {
        handler().showAlertWithTitle(title, message, buttonModels, preferredWindowIdentifier, emblemImage,
                                     std::move(buttonHandler));
    }
    void showAlertWithTitle(const QString& title, const QString& message, qint64 forConferenceWithId) override {
        handler().showAlertWithTitle(title, message, forConferenceWithId);
    }
    void showAlertWithMessage(const QString& message, VQX3AlertImageType alertImageType, const QStringList& buttonNames,
                              const QString& preferredWindowIdentifier, ButtonHandler buttonHandler) override {
        handler().showAlertWithMessage(message, alertImageType, buttonNames, preferredWindowIdentifier,
                                       std::move(buttonHandler));
    }
    void showAlertWithMessage(const QString& message, VQX3AlertImageType alertImageType, const QStringList& buttonNames,
                              const QString& preferredWindowIdentifier, const QRect& frame,
                              const QString& alertIdentifier, ButtonHandler buttonHandler) override {
        handler().showAlertWithMessage(message, alertImageType, buttonNames, preferredWindowIdentifier, frame,
                                       alertIdentifier, std::move(buttonHandler));
    }
    std::shared_ptr<VQX3ProgressAlert> showProgressAlertWithTitle(const QString& title, const QString& message,
                                                                  bool showCancelButton,
                                                                  const QString& preferredWindowIdentifier,
                                                                  ButtonHandler completionHandler) override {
        return handler().showProgressAlertWithTitle(title, message, showCancelButton, preferredWindowIdentifier,
                                                    std::move(completionHandler));
    }
    void showEndCallWithOptionsWithPreferredWindowIdentifier(const QString& preferredWindowIdentifier,
                                                             ButtonHandler buttonHandler) override {
        handler().showEndCallWithOptionsWithPreferredWindowIdentifier(preferredWindowIdentifier,
                                                                      std::move(buttonHandler));
    }
    void showHIDDeviceLockedAlert() override { handler().showHIDDeviceLockedAlert(); }
    void closeAlertForMessage(const QString& message) override { handler().closeAlertForMessage(message); }

private:
    static VQX3AlertHandler& handler() { return VQX3AlertHandler::sharedInstance(); }
};

} // namespace

void VQX3NotificationsInstall::install() {
    if (!VQX3AlertService::isInstalled()) {
        VQX3AlertService::setShared(std::make_shared<VQX3AlertHandlerService>());
    }
}
